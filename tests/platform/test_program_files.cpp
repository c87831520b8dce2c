// Where the program finds its files: beside itself in a build folder, in
// the install rules' folders when installed.
#include "platform/System.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

class ProgramFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent runs apart, and the folder is removed first in case a
        // previous run left it behind.
        m_dir = fs::temp_directory_path() / ("qm_program_files_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        // With only bin present the layout reads as a build folder; installed tests add
        // share/quillmarsh beside it.
        fs::create_directories(m_dir / "bin");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

} // namespace

TEST_F(ProgramFiles, BuildFolderKeepsEverythingBesideTheProgram)
{
    // With no shared folder next to bin, resources and engines both resolve to the program's own
    // folder and no desktop entry is set.
    const CProgramFiles files = programFilesAt(m_dir / "bin", m_dir / "home");
    EXPECT_FALSE(files.installed);
    EXPECT_EQ(files.program, m_dir / "bin");
    EXPECT_EQ(files.resources, m_dir / "bin");
    EXPECT_EQ(files.engines, m_dir / "bin");
    EXPECT_TRUE(files.desktopEntry.empty());
    EXPECT_EQ(files.userEngines, m_dir / "home" / "quillmarsh" / "engines");
    // The program's engine folder comes before the user's.
    EXPECT_EQ(files.engineFolders(),
        (std::vector<std::string>{(m_dir / "bin").string(), (m_dir / "home" / "quillmarsh" / "engines").string()}));
}

TEST_F(ProgramFiles, InstalledProgramUsesTheSharedAndPluginFolders)
{
    // A share/quillmarsh folder next to bin marks an installed layout, and engines then come from
    // the sibling lib/quillmarsh.
    fs::create_directories(m_dir / "share" / "quillmarsh");
    const CProgramFiles files = programFilesAt(m_dir / "bin", m_dir / "home");
    EXPECT_TRUE(files.installed);
    EXPECT_EQ(files.resources, m_dir / "share" / "quillmarsh");
    EXPECT_EQ(files.engines, m_dir / "lib" / "quillmarsh");
    EXPECT_EQ(files.desktopEntry, m_dir / "share" / "applications" / "com.brindlewick.Quillmarsh.desktop");
    // User engines are never in the installed folders.
    EXPECT_EQ(files.engineFolders(),
        (std::vector<std::string>{
            (m_dir / "lib" / "quillmarsh").string(), (m_dir / "home" / "quillmarsh" / "engines").string()}));
}

TEST_F(ProgramFiles, WithoutAHomeThereAreNoUserEngines)
{
    // An empty home path gives no user engine folder, so engineFolders lists only the program's.
    const CProgramFiles files = programFilesAt(m_dir / "bin", {});
    EXPECT_TRUE(files.userEngines.empty());
    EXPECT_EQ(files.engineFolders(), (std::vector<std::string>{(m_dir / "bin").string()}));
}
