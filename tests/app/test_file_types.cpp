/*
 * Checks how file types are registered with the desktop. registerFileTypes writes a desktop entry
 * and a MIME package under a data folder, while desktopEntryText and mimePackageText build the
 * texts on their own. Each test gets a fresh folder, and TearDown removes it.
 */
#include "ShellFixture.h"
#include "app/shell/FileTypes.h"

#include <fstream>
#include <iterator>
#include <sstream>

using namespace qm;

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // Returns the file's bytes unchanged; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileTypes : public testing::Test {
protected:
    std::filesystem::path dir = qm::test::freshFolder("file-types");
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(FileTypes, WritesDesktopEntryAndMimeTypes)
{
    // The program path contains a space, so the Exec line must quote it.
    ASSERT_TRUE(registerFileTypes(dir, "/opt/quill marsh/bin/quillmarsh"));
    const std::string entry = readAll(dir / "applications" / "quillmarsh.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/quill marsh/bin/quillmarsh\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-chess-pgn;application/x-quillmarsh-openingbook;"
                         "application/x-quillmarsh-chessengine;\n"),
        std::string::npos);
    const std::string mime = readAll(dir / "mime" / "packages" / "quillmarsh.xml");
    for (const char* s : {"<glob pattern=\"*.pgn\"/>", "<glob pattern=\"*.obk\"/>", "<glob pattern=\"*.qme\"/>",
             "Portable Game Notation file", "Quillmarsh Openingbook", "Quillmarsh Chessengine"})
        EXPECT_NE(mime.find(s), std::string::npos) << s;
}

TEST_F(FileTypes, QuotesAwkwardProgramPaths)
{
    // The expectations are C++ literals. In the entry, "$" and a quote each get two backslashes
    // and a backslash becomes four, because the value is escaped once as a quoted argument and
    // once as a desktop-entry string. "%" is doubled, and a newline becomes a space.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "Exec=\"/a/b\" %f"},
        {"/a b/$x", "Exec=\"/a b/\\\\$x\" %f"},
        {"/a\"b", "Exec=\"/a\\\\\"b\" %f"},
        {"/100%/q", "Exec=\"/100%%/q\" %f"},
        {"/back\\slash", "Exec=\"/back\\\\\\\\slash\" %f"},
        {"/line\nbreak", "Exec=\"/line break\" %f"},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_NE(desktopEntryText(path).find(std::string(exec) + "\n"), std::string::npos) << path << "\n"
                                                                                            << desktopEntryText(path);
}

TEST_F(FileTypes, RegistrationIsIdempotentAndReplacesChangedFiles)
{
    ASSERT_TRUE(registerFileTypes(dir, "/p/quillmarsh"));
    const auto entry = dir / "applications" / "quillmarsh.desktop";
    const auto firstTime = std::filesystem::last_write_time(entry);
    // The entry is aged by an hour, so an unneeded rewrite would show as a changed time.
    std::filesystem::last_write_time(entry, firstTime - std::chrono::hours(1));
    const auto aged = std::filesystem::last_write_time(entry);
    ASSERT_TRUE(registerFileTypes(dir, "/p/quillmarsh"));
    EXPECT_EQ(std::filesystem::last_write_time(entry), aged);
    ASSERT_TRUE(registerFileTypes(dir, "/moved/quillmarsh"));
    EXPECT_NE(readAll(entry).find("/moved/quillmarsh"), std::string::npos);
    // No temporary file may be left beside the entry after a rewrite.
    EXPECT_FALSE(std::filesystem::exists(dir / "applications" / "quillmarsh.desktop.tmp"));
}

// The files the package installs say what the program registers itself.
TEST_F(FileTypes, InstalledFilesMatchWhatTheProgramRegisters)
{
    const auto desktop = std::filesystem::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "resources" / "desktop";
    EXPECT_EQ(readAll(desktop / "quillmarsh.xml"), mimePackageText());

    // Every line but the program's own path and icon is the same.
    const std::string installed = readAll(desktop / "com.brindlewick.Quillmarsh.desktop");
    std::istringstream registered(desktopEntryText("/p/quillmarsh"));
    // Exec= and TryExec= lines carry the program's own path, so they are skipped. Every other
    // registered line must appear whole in the installed entry.
    for (std::string line; std::getline(registered, line);) {
        if (line.rfind("Exec=", 0) == 0 || line.rfind("TryExec=", 0) == 0)
            continue;
        EXPECT_NE(installed.find(line + "\n"), std::string::npos) << line;
    }
    EXPECT_NE(installed.find("\nExec=quillmarsh %f\n"), std::string::npos);
    EXPECT_NE(installed.find("\nIcon=com.brindlewick.Quillmarsh\n"), std::string::npos);
}

TEST_F(FileTypes, FailsQuietlyWhereNothingCanBeWritten)
{
    // A file where the folder should be.
    std::ofstream(dir / "blocked") << "x";
    // A file where the folder should be, an empty folder and an empty program path each make
    // registration return false.
    EXPECT_FALSE(registerFileTypes(dir / "blocked", "/p/quillmarsh"));
    EXPECT_FALSE(registerFileTypes({}, "/p/quillmarsh"));
    EXPECT_FALSE(registerFileTypes(dir, {}));
}

} // namespace
