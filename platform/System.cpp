#include "platform/System.h"

#include <fstream>
#include <string>
#include <system_error>

namespace qm {

std::filesystem::path programPath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path programFolder()
{
    const auto p = programPath();
    if (p.empty()) {
        std::error_code ec;
        auto cwd = std::filesystem::current_path(ec);
        return ec ? std::filesystem::path(".") : cwd;
    }
    return p.parent_path();
}

std::int64_t freeMemoryKb()
{
    // MemAvailable counts what can be had without swapping, caches included.
    std::ifstream in("/proc/meminfo");
    std::string name;
    std::int64_t kb = 0;
    std::string unit;
    while (in >> name >> kb >> unit)
        if (name == "MemAvailable:")
            return kb;
    return 0;
}

} // namespace qm
