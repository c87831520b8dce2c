#pragma once
// Where the program lives, where its files are, and the desktop services it
// pokes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm {

// The folder of the running executable, with a trailing separator dropped;
// the current folder when /proc/self/exe cannot be read.
std::filesystem::path programFolder();
// The running executable's full path ("" when it cannot be read).
std::filesystem::path programPath();
// The physical memory free for a new user (MemAvailable of /proc/meminfo) in
// bytes; 0 when it cannot be read.
std::uint64_t availableMemoryBytes();

// The physical memory free for a new allocation, in kilobytes; 0 when
// it cannot be read.
std::int64_t freeMemoryKb();

// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is set.
std::filesystem::path userDataFolder();

// The folders the program's files are in. Installed, the executable is in
// PREFIX/bin and its files in PREFIX/share/quillmarsh and
// PREFIX/lib/quillmarsh (the same relative places as the install rules
// give them); run from the build folder, everything is in the program
// folder. Which one holds is decided by the program's own location alone,
// so an installed copy and a build run side by side without a setting.
struct CProgramFiles {
    std::filesystem::path program; // the executable's folder
    // bitmaps/, sounds/, announce/, book/, tactics/ and the help file
    std::filesystem::path resources;
    // the engine plug-ins that come with the program, and uci/UciBridge.qme
    std::filesystem::path engines;
    // engines the user adds ("qmtool engine add-uci"): $XDG_DATA_HOME/quillmarsh/engines,
    // "" without a home folder
    std::filesystem::path userEngines;
    // the desktop entry the package installs; "" when not installed
    std::filesystem::path desktopEntry;
    bool installed = false;

    // Where engines are listed from: the shipped ones first, then the user's.
    std::vector<std::string> engineFolders() const;
};

// The layout for a program in `folder` with the user data folder `userData`.
CProgramFiles programFilesAt(const std::filesystem::path& folder, const std::filesystem::path& userData);
// The running program's layout.
CProgramFiles programFiles();

// Keeps the desktop awake: called every 15 s while "Keep alive" is on.
class IKeepAlive {
public:
    virtual ~IKeepAlive() = default;
    virtual void poke() = 0;
};

class CCountingKeepAlive final : public IKeepAlive {
public:
    void poke() override { ++m_pokes; }
    int pokes() const { return m_pokes; }

private:
    int m_pokes = 0;
};

} // namespace qm
