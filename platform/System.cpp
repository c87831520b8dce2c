/*
 * Locates the running program, its files and the user's data folder, and reads free memory, from
 * /proc and XDG environment variables. programFiles feeds programFolder and userDataFolder into
 * programFilesAt, which switches to the installed layout only when the shared data folder exists
 * relative to the executable.
 */
#include "platform/System.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

// QM_BIN_TO_DATA, QM_BIN_TO_PLUGINS and QM_BIN_TO_DESKTOP_ENTRY: where the
// install rules put the files, relative to the programs' folder
// (cmake/QmInstall.cmake).

namespace qm {

std::filesystem::path programPath()
{
    std::error_code ec;
    // On any error the result is an empty path, which programFolder takes as the sign to fall
    // back.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path programFolder()
{
    const auto p = programPath();
    // Without the executable's path, the current folder is used, and "." when even that cannot be
    // read.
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
    // Reads name, number and unit in turn until "MemAvailable:" is met; 0 when the file cannot be
    // opened or the key is not reached.
    while (in >> name >> kb >> unit)
        if (name == "MemAvailable:")
            return kb;
    return 0;
}

std::filesystem::path userDataFolder()
{
    // XDG_DATA_HOME counts only when it is an absolute path; an empty or relative value falls
    // through to HOME.
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d == '/')
        return d;
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share";
    return {};
}

std::vector<std::string> CProgramFiles::engineFolders() const
{
    std::vector<std::string> folders{engines.string()};
    // The user's folder is listed only when set and different from the shipped one, so no folder
    // appears twice.
    if (!userEngines.empty() && userEngines != engines)
        folders.push_back(userEngines.string());
    return folders;
}

CProgramFiles programFilesAt(const std::filesystem::path& folder, const std::filesystem::path& userData)
{
    CProgramFiles files;
    files.program = folder;
    files.resources = folder;
    files.engines = folder;
    // Without a user data folder, userEngines stays empty and engineFolders lists the shipped
    // folder alone.
    if (!userData.empty())
        files.userEngines = userData / "quillmarsh" / "engines";
    // The shared data folder marks an installed program; a build folder has none.
    std::error_code ec;
    const auto data = (folder / QM_BIN_TO_DATA).lexically_normal();
    if (std::filesystem::is_directory(data, ec)) {
        files.installed = true;
        files.resources = data;
        files.engines = (folder / QM_BIN_TO_PLUGINS).lexically_normal();
        files.desktopEntry = (folder / QM_BIN_TO_DESKTOP_ENTRY).lexically_normal();
    }
    return files;
}

CProgramFiles programFiles()
{
    return programFilesAt(programFolder(), userDataFolder());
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
