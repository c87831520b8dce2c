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

std::uint64_t availableMemoryBytes()
{
    std::ifstream in("/proc/meminfo");
    const std::string key = "MemAvailable:";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::stoull(line.substr(key.size())) * 1024; // the value is in kB
    return 0;
}

} // namespace qm
