/*
 * Checks the command-line parser, how a document argument is classified as book, PGN, other or
 * none with its resolved path, and the screen-size helpers. Each test is table-driven: a row gives
 * one input and its expected result. The loop adds the input to every failed expectation, so the
 * failing row can be named.
 */
#include "app/shell/CommandLine.h"
#include "app/shell/ScreenLayouts.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;

namespace {

TEST(CommandLine, ParsesOptionsAndOneDocument)
{
    // dgtPort has a default, so only the rows that pass a port give a seventh value. A quoted
    // document is kept here with its quotes. A missing value, an empty script, a malformed,
    // negative or oversized screen, two documents, or a script together with a screenshot each
    // make the parse fail.
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::optional<Size> screen;
        std::string script, screenshot, document, dgtPort = {};
    } cases[] = {
        {{}, true, std::nullopt, "", "", ""},
        {{"--screen", "320x240"}, true, Size{320, 240}, "", "", ""},
        {{"--script", "a.txt", "--screen", "480x640"}, true, Size{480, 640}, "a.txt", "", ""},
        {{"--screenshot", "s.png", "games.pgn"}, true, std::nullopt, "", "s.png", "games.pgn"},
        {{"\"/tmp/my book.obk\""}, true, std::nullopt, "", "", "\"/tmp/my book.obk\""},
        {{"--screen"}, false, std::nullopt, "", "", ""},
        {{"--screen", "320"}, false, std::nullopt, "", "", ""},
        {{"--screen", "x240"}, false, std::nullopt, "", "", ""},
        {{"--screen", "99999x240"}, false, std::nullopt, "", "", ""},
        {{"--screen", "-240x320"}, false, std::nullopt, "", "", ""},
        {{"--script"}, false, std::nullopt, "", "", ""},
        {{"--script", ""}, false, std::nullopt, "", "", ""},
        {{"--bogus"}, false, std::nullopt, "", "", ""},
        {{"a.pgn", "b.pgn"}, false, std::nullopt, "", "", ""},
        {{"--script", "a", "--screenshot", "b"}, false, std::nullopt, "", "", ""},
        {{"--dgt-port", "/dev/pts/7", "g.pgn"}, true, std::nullopt, "", "", "g.pgn", "/dev/pts/7"},
        {{"--dgt-port"}, false, std::nullopt, "", "", ""},
    };
    for (const auto& k : cases) {
        // The joined arguments serve only as a label in failure messages; the trailing space does
        // no harm.
        std::string joined;
        for (const auto& a : k.args)
            joined += a + " ";
        const CCommandLine line = CCommandLine::parse(k.args);
        // An empty error string is the only success signal the test reads.
        EXPECT_EQ(line.error.empty(), k.ok) << joined << ": " << line.error;
        // The fields of a failed parse are not compared, since those rows expect nothing of them.
        if (!k.ok)
            continue;
        EXPECT_EQ(line.screen, k.screen) << joined;
        EXPECT_EQ(line.scriptFile, k.script) << joined;
        EXPECT_EQ(line.screenshotFile, k.screenshot) << joined;
        EXPECT_EQ(line.document, k.document) << joined;
        EXPECT_EQ(line.dgtPort, k.dgtPort) << joined;
    }
    // Only the help flag is checked for "--help"; its error string is left unexamined.
    EXPECT_TRUE(CCommandLine::parse({"--help"}).help);
}

TEST(CommandLine, ClassifiesDocuments)
{
    // Relative arguments are expected to resolve against the current directory, so those
    // expectations are built from it at run time.
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        std::string argument;
        DocumentKind kind;
        std::string path;
    } cases[] = {
        {"\"/books/main.obk\"", DocumentKind::Book, "/books/main.obk"},
        {"/books/main.obk", DocumentKind::Book, "/books/main.obk"},
        {"/books/MAIN.OBK", DocumentKind::Book, "/books/MAIN.OBK"},
        {"book.obk", DocumentKind::Book, cwd + "/book.obk"},
        {"/g/games.pgn", DocumentKind::Pgn, "/g/games.pgn"},
        // The handheld's rule took any last character after ".obk" as the
        // closing quote; here such a name is no book.
        {"/books/main.obkx", DocumentKind::Other, "/books/main.obkx"},
        {"\"\"", DocumentKind::None, ""},
        {"", DocumentKind::None, ""},
        {"\"", DocumentKind::Other, cwd + "/\""},
    };
    for (const auto& k : cases) {
        std::string path;
        // The path comes back through the out-parameter and is compared for every kind; for None
        // it must stay empty.
        EXPECT_EQ(classifyDocument(k.argument, path), k.kind) << k.argument;
        EXPECT_EQ(path, k.path) << k.argument;
    }
}

TEST(Screens, DefaultScaleAndParsing)
{
    // In these rows a desktop at least 480 wide and 640 high gets 480x640. Anything smaller, even
    // 479x640, falls back to 240x320, and so does a desktop smaller than that fallback.
    const std::pair<Size, Size> defaults[] = {
        {{1920, 1080}, {480, 640}},
        {{800, 600}, {240, 320}},
        {{480, 640}, {480, 640}},
        {{479, 640}, {240, 320}},
        {{200, 200}, {240, 320}},
    };
    for (const auto& [desktop, screen] : defaults)
        EXPECT_EQ(defaultScreen(desktop), screen) << desktop.width << "x" << desktop.height;
    // The three rows agree with the largest whole factor whose height fits: 3×320=960 fits in 1080
    // but 4×320=1280 does not, and 2×640=1280 is too tall, so 480x640 stays at 1, as it does even
    // on a 100x100 desktop.
    EXPECT_EQ(scaleFactorFor({240, 320}, {1920, 1080}), 3);
    EXPECT_EQ(scaleFactorFor({480, 640}, {1920, 1080}), 1);
    EXPECT_EQ(scaleFactorFor({480, 640}, {100, 100}), 1);
    EXPECT_EQ(parseScreenSize("240x240"), (Size{240, 240}));
    // Only digits, a lowercase "x" and digits are accepted. Uppercase X, a third part, leading
    // space and sizes that are too small or too large are each rejected.
    for (const char* bad : {"", "x", "240x", "240X320", "240x320x1", " 240x320", "99x320", "240x4097"})
        EXPECT_FALSE(parseScreenSize(bad)) << bad;
}

} // namespace
