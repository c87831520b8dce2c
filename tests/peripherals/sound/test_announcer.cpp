// The announcer: word files found without regard to case, missing words
// skipped, a new announcement replacing the words not yet spoken.
#include "peripherals/sound/Announcer.h"
#include "peripherals/sound/WordFolder.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace qm;
using namespace std::chrono_literals;

namespace {

void touch(const std::filesystem::path& file)
{
    std::ofstream(file) << "x";
}

// A sink whose synchronous files wait until the test lets each one end, so
// the test decides what is playing when.
class CGatedSink final : public ISoundSink {
public:
    void playClip(std::string_view) override { }
    void playDefault() override { }
    bool playFileSync(const std::filesystem::path& file) override
    {
        std::unique_lock lock(m_mutex);
        m_files.push_back(file.filename().string());
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released > 0; });
        --m_released;
        return true;
    }
    // Waits until `n` files have begun.
    bool waitBegun(std::size_t n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_files.size() >= n; });
    }
    void release(int n)
    {
        std::lock_guard lock(m_mutex);
        m_released += n;
        m_changed.notify_all();
    }
    std::vector<std::string> files()
    {
        std::lock_guard lock(m_mutex);
        return m_files;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_files;
    int m_released = 0;
};

} // namespace

TEST(WordFolder, FindsFilesWithoutRegardToCase)
{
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
    announcer.announce({"Knight", "Takes", "Efrom", "5to", "Check"});
    ASSERT_TRUE(announcer.waitIdle(10s));
    const std::string d = "file:" + dir.path().string() + "/";
    EXPECT_EQ(
        sink.played(), (std::vector<std::string>{d + "Knight.wav", d + "Takes.wav", d + "efrom.wav", d + "5TO.wav"}));
    EXPECT_EQ(announcer.takeSpoken(), (Words{"Knight", "Takes", "Efrom", "5to", "Check"}));
    EXPECT_TRUE(announcer.takeSpoken().empty());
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
        announcer.announce({"Knight", "Ffrom", "6to"});
        sink.release(1); // "Pawn" ends; the rest of the first announcement is gone
        ASSERT_TRUE(sink.waitBegun(2)); // "Knight" is playing
        announcer.cancel(); // "Ffrom" and "6to" never begin
        sink.release(1);
        ASSERT_TRUE(announcer.waitIdle(10s));
        EXPECT_EQ(announcer.takeSpoken(), (Words{"Pawn", "Knight"}));
    }
    EXPECT_EQ(sink.files(), (std::vector<std::string>{"Pawn.wav", "Knight.wav"}));
}
