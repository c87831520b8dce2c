// The announcer: word files found without regard to case, missing words
// skipped, a new announcement replacing the words not yet spoken.
#include "peripherals/sound/Announcer.h"
#include "peripherals/sound/WordFolder.h"
#include "tests/common/TempDir.h"
#include "tests/peripherals/sound/GatedSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

// Writes a one-byte file; only names and paths are checked here, never the contents.
void touch(const std::filesystem::path& file)
{
    std::ofstream(file) << "x";
}

} // namespace

TEST(WordFolder, FindsFilesWithoutRegardToCase)
{
    // Lookup ignores case in both the word asked for and the file name, extension included, and
    // returns the path as it is on disk; a directory named like a word, a missing word, an empty
    // name, a name with path parts or a leading dot, and a missing folder all give nothing.
    test::CTempDir dir("qm-words");
    touch(dir.path() / "Knight.wav");
    touch(dir.path() / "efrom.WAV");
    touch(dir.path() / "5TO.wav");
    std::filesystem::create_directory(dir.path() / "Takes.wav");
    const CWordFolder folder(dir.path());
    EXPECT_EQ(folder.fileFor("Knight"), dir.path() / "Knight.wav");
    EXPECT_EQ(folder.fileFor("KNIGHT"), dir.path() / "Knight.wav");
    EXPECT_EQ(folder.fileFor("Efrom"), dir.path() / "efrom.WAV");
    EXPECT_EQ(folder.fileFor("5to"), dir.path() / "5TO.wav");
    EXPECT_FALSE(folder.fileFor("Takes")); // a folder, not a file
    EXPECT_FALSE(folder.fileFor("Queen"));
    for (const char* bad : {"", "../Knight", ".hidden", "a/b"})
        EXPECT_FALSE(folder.fileFor(bad)) << bad;
    // Three words are far fewer than the full list, so the folder is not complete.
    EXPECT_FALSE(folder.complete());
    EXPECT_FALSE(CWordFolder(dir.path() / "missing").fileFor("Knight"));
}

TEST(Announcer, SpeaksWordsInOrderSkippingMissingFiles)
{
    test::CTempDir dir("qm-words");
    for (const char* w : {"Knight", "Takes", "efrom", "5TO"})
        touch(dir.path() / (std::string(w) + ".wav"));
    CRecordingSoundSink sink;
    CAnnouncer announcer(sink, CWordFolder(dir.path()));
    // Check has no file, so it is skipped and the other four play in order.
    announcer.announce({"Knight", "Takes", "Efrom", "5to", "Check"});
    ASSERT_TRUE(announcer.waitIdle(10s));
    // Paths keep the case of the files on disk, e.g. efrom.wav for the word Efrom.
    const std::string d = "file:" + dir.path().string() + "/";
    EXPECT_EQ(
        sink.played(), (std::vector<std::string>{d + "Knight.wav", d + "Takes.wav", d + "efrom.wav", d + "5TO.wav"}));
}

TEST(Announcer, NewAnnouncementDropsTheWordsNotYetBegun)
{
    test::CTempDir dir("qm-words");
    for (const char* w : {"Pawn", "Efrom", "2from", "4to", "Knight", "Ffrom", "6to"})
        touch(dir.path() / (std::string(w) + ".wav"));
    CGatedSink sink;
    {
        CAnnouncer announcer(sink, CWordFolder(dir.path()));
        announcer.announce({"Pawn", "Efrom", "2from", "Efrom", "4to"});
        ASSERT_TRUE(sink.waitBegun(1)); // "Pawn" is playing
        // Queued while Pawn still blocks in the sink, so it replaces the four words of the first
        // announcement not yet begun.
        announcer.announce({"Knight", "Ffrom", "6to"});
        sink.release(1); // "Pawn" ends; the rest of the first announcement is gone
        ASSERT_TRUE(sink.waitBegun(2)); // "Knight" is playing
        announcer.cancel(); // "Ffrom" and "6to" never begin
        sink.release(1);
        ASSERT_TRUE(announcer.waitIdle(10s));
    }
    EXPECT_EQ(sink.files(), (std::vector<std::string>{"Pawn.wav", "Knight.wav"}));
}

TEST(Announcer, HeldWordsWaitForTheirRelease)
{
    test::CTempDir dir("qm-words");
    for (const char* w : {"Knight", "Queen"})
        touch(dir.path() / (std::string(w) + ".wav"));
    CGatedSink sink;
    {
        CAnnouncer announcer(sink, CWordFolder(dir.path()));
        announcer.announceHeld({"Knight"});
        // Held words count as pending: the announcer is not idle though nothing plays.
        EXPECT_FALSE(announcer.waitIdle(0ms));
        announcer.cancel(); // dropped before they began
        EXPECT_TRUE(announcer.waitIdle(10s));
        announcer.announceHeld({"Queen"});
        // Held words do not begin before release is called.
        EXPECT_TRUE(sink.files().empty());
        announcer.release();
        ASSERT_TRUE(sink.waitBegun(1));
        sink.release(1);
        ASSERT_TRUE(announcer.waitIdle(10s));
    }
    EXPECT_EQ(sink.files(), std::vector<std::string>{"Queen.wav"});
}
