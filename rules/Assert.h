#pragma once
// QM_ASSERT(condition): checks an invariant a contract states. On in the
// sanitized build (QM_SANITIZE defines QM_ASSERTIONS), where a false
// condition prints its place and text and aborts; off otherwise, where the
// condition is not evaluated, so it costs nothing in the hot code.

#if defined(QM_ASSERTIONS)
#include <cstdio>
#include <cstdlib>

namespace qm::detail {
[[noreturn]] inline void assertionFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::abort();
}
} // namespace qm::detail

#define QM_ASSERT(condition)                                                                                           \
    ((condition) ? static_cast<void>(0) : ::qm::detail::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define QM_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
