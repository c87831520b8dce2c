// The program's sound output: a move's words after its click, the words of
// a move cut off when the next move is shown, and what the script prints.
#include "peripherals/sound/MoveSoundOutput.h"
#include "rules/Notation.h"
#include "tests/common/TempDir.h"
#include "tests/peripherals/sound/GatedSink.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

// Every announcement word as a file (contents do not matter to these sinks).
class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& w : allAnnouncementWords())
            std::ofstream(dir.path() / (w + ".wav")) << "x";
        position.setFromFen("8/p2k4/8/4p3/8/5N2/8/4K3 w - - 0 1");
        move = readSan(position, "Nxe5+");
        san = writeSan(position, move);
        position.makeMove(move);
    }

    test::CTempDir dir{"qm-words"};
    CPosition position;
    CMove move = NoMove;
    std::string san;
    const CMoveSoundOutput::Settings brief{true, AnnounceMode::Brief, true};
};

} // namespace

TEST_F(SoundOutput, TheWordsFollowTheClickOfTheirMove)
{
    CRecordingSoundSink sink;
    CMoveSoundOutput output(sink, CWordFolder(dir.path()));
    output.announceMove(move, san, position, brief);
    output.moveShown(move, true);
    EXPECT_EQ(output.takePlayed(10s), (std::vector<std::string>{"MOVE7", "Knight", "Takes", "Efrom", "5to", "Check"}));
    // Without sound effects there is no click to wait for.
    output.announceMove(move, san, position, {false, AnnounceMode::Verbose, false});
    EXPECT_EQ(output.takePlayed(10s),
        (std::vector<std::string>{"Knight", "Ffrom", "3from", "Takes", "Pawn", "Efrom", "5to"}));
    // An illegal drag: the alert; the mode Off says nothing.
    output.announceMove(move, san, position, {true, AnnounceMode::Off, true});
    output.moveShown(NoMove, true);
    EXPECT_EQ(output.takePlayed(10s), std::vector<std::string>{"default"});
}

TEST_F(SoundOutput, TheNextMoveCutsWhatIsLeftToSay)
{
    CGatedSink sink;
    {
        CMoveSoundOutput output(sink, CWordFolder(dir.path()));
        output.announceMove(move, san, position, brief);
        output.moveShown(move, true);
        ASSERT_TRUE(sink.waitBegun(1)); // "Knight"
        CPosition next = position;
        const CMove reply = readSan(next, "Ke6");
        output.moveShown(reply, true); // the user answers: its click, no more words of Nxe5
        sink.release(1);
        ASSERT_TRUE(output.announcer().waitIdle(10s));
        EXPECT_EQ(output.takePlayed(0ms), (std::vector<std::string>{"MOVE7", "Knight", "MOVE6"}));
    }
    EXPECT_EQ(sink.files(), std::vector<std::string>{"Knight.wav"});
}
