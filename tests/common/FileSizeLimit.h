#pragma once
// A full disk, as far as one process sees it: while it lives, no file may
// grow past the given size, so writes fail part way (the signal that would
// end the process is ignored meanwhile).
#include <csignal>
#include <sys/resource.h>

namespace qm::test {

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~CFileSizeLimit() { lift(); }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    bool active() const { return m_ok; }
    void lift()
    {
        if (m_ok)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        m_ok = false;
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit m_old{};
    bool m_ok = false;
};

} // namespace qm::test
