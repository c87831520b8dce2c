// The DGT board as a feature: starting on a port setting, each event's
// action reaching the program, and the link ending when the port goes.
#include "DgtBytes.h"
#include "peripherals/dgt/DgtController.h"
#include "rules/Notation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using namespace qm::dgttest;

namespace {

// Records each host callback as one line of text in calls. The move, take-back and new-game
// callbacks also change position, so the controller's next decision is made against the game as
// the host now holds it.
struct Host final : IDgtHost {
    CPosition position;
    CDgtContext context;
    std::vector<std::string> calls;

    const CPosition& dgtPosition() override { return position; }
    CDgtContext dgtContext() override { return context; }
    // The coordinate is written before makeMove, while the move still belongs to the position it
    // was generated for.
    void dgtPlayMove(CMove m) override
    {
        calls.push_back("move " + writeCoordinate(m));
        position.makeMove(m);
    }
    // Each take-back undoes exactly one ply, so the "take back" lines in calls equal the plies
    // removed.
    void dgtTakeBack() override
    {
        calls.push_back("take back");
        position.unmakeMove();
    }
    void dgtNewGame() override
    {
        calls.push_back("new game");
        position.setStartPosition();
    }
    void dgtMoveNow() override { calls.push_back("move now"); }
    void dgtEnterEditor() override { calls.push_back("editor"); }
    void dgtEditorNewPosition(Colour side) override
    {
        calls.push_back(side == White ? "editor white" : "editor black");
    }
    void dgtClockChanged(std::string_view white, std::string_view black) override
    {
        calls.push_back("clock " + std::string(white) + " " + std::string(black));
    }
    void dgtLinkLost() override { calls.push_back("link lost"); }
    void dgtStartTimer() override { calls.push_back("timer on"); }
    void dgtStopTimer() override { calls.push_back("timer off"); }
    // Swapping with an empty vector returns the calls and clears them in one step, so each check
    // sees only what happened since the previous take.
    std::vector<std::string> take()
    {
        std::vector<std::string> c;
        c.swap(calls);
        return c;
    }
};

// The controller is built over a fake port, a manual clock and the recording host. The clock moves
// only when arrive advances it, so any time the controller measures comes from the polls below.
struct Fixture {
    CFakeSerialPort port;
    CManualClock clock;
    Host host;
    CDgtController dgt{port, clock, host};

    // Bytes arrive and the timer polls until they are all handled.
    void arrive(const Bytes& bytes)
    {
        port.feed(bytes);
        // Eight rounds, each one poll period long, are what every test here relies on to drain the
        // bytes fed in and run the controller's timed work.
        for (int i = 0; i < 8; ++i) {
            clock.advance(CDgtController::PollPeriodMs);
            dgt.poll();
        }
    }
    // Turns a FEN placement into a full board dump, as if the board had reported every square at
    // once.
    void board(const char* placement) { arrive(dumpBytes(fieldsOf(placement))); }
};

using Calls = std::vector<std::string>;

// A start succeeds only when the probe is answered. A failed start still reports "timer off", so
// the host's timer is stopped before the outcome is known.
TEST(DgtController, StartsOnlyWhenTheBoardAnswers)
{
    Fixture f;
    EXPECT_FALSE(f.dgt.start("COM2:")) << "no answer to the probe";
    EXPECT_FALSE(f.dgt.running());
    EXPECT_EQ(f.host.take(), Calls{"timer off"});
    // The calls from the empty device name are taken unchecked so the next expectation starts from
    // an empty list.
    EXPECT_FALSE(f.dgt.start("")) << "no device";
    f.host.take();

    // The probe answer is queued before start, so the probe finds it waiting on the port.
    f.port.feed({0x93, 0x00, 0x05, 0x01, 0x03});
    EXPECT_TRUE(f.dgt.start("/dev/pts/9"));
    EXPECT_EQ(f.port.device(), "/dev/pts/9");
    EXPECT_TRUE(f.dgt.running());
    // A successful start also stops the timer first and only then starts it.
    EXPECT_EQ(f.host.take(), (Calls{"timer off", "timer on"}));
    f.dgt.stop();
    EXPECT_FALSE(f.dgt.running());
    EXPECT_FALSE(f.port.isOpen());
}

// Field indexes run from a8 along each rank towards h1; e2 is 6 * 8 + 4 = 52 and e4 is 4 * 8 + 4 =
// 36.
TEST(DgtController, AGamePlayedOnTheBoard)
{
    Fixture f;
    f.port.feed({0x93, 0x00, 0x05, 0x01, 0x03});
    ASSERT_TRUE(f.dgt.start("COM0:"));
    f.host.take();

    // The first dump after start shows the start position, which is reported as a new game rather
    // than as no change.
    f.board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(f.host.take(), Calls{"new game"});
    f.arrive(fieldBytes(52, 0) + fieldBytes(36, dgt::DgtWhitePawn));
    EXPECT_EQ(f.host.take(), Calls{"move e2e4"});
    f.arrive(fieldBytes(12, 0) + fieldBytes(28, dgt::DgtBlackPawn));
    EXPECT_EQ(f.host.take(), Calls{"move e7e5"});
    // The black pawn back: one move taken back.
    f.arrive(fieldBytes(28, 0) + fieldBytes(12, dgt::DgtBlackPawn));
    EXPECT_EQ(f.host.take(), Calls{"take back"});
    f.arrive(fieldBytes(12, 0) + fieldBytes(28, dgt::DgtBlackPawn));
    EXPECT_EQ(f.host.take(), Calls{"move e7e5"});
    // Both moves back at once.
    f.board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(f.host.take(), (Calls{"new game"})) << "the start position is a new game first";
    // Both e-pawns advanced at once is two plies ahead of the start, and a single dump that far
    // ahead produces no move.
    f.board("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR");
    EXPECT_TRUE(f.host.take().empty()) << "two plies ahead is no move";
    // The host's game is moved three plies ahead behind the controller's back, so the next dump is
    // compared against e2e4 e7e5 g1f3.
    f.host.position.setStartPosition();
    for (const char* m : {"e2e4", "e7e5", "g1f3"}) {
        const CMove move = f.host.position.findMove(squareFromText(m[0], m[1]), squareFromText(m[2], m[3]), Empty);
        f.host.position.makeMove(move);
    }
    // Only e2e4 is on the board, which is two plies behind the host's game, so two take-backs
    // follow.
    f.board("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
    EXPECT_EQ(f.host.take(), (Calls{"take back", "take back"}));

    // The white king lifted and put back with white to move.
    f.host.position.setFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    // This dump brings the board in line with the FEN just set, and its calls are discarded.
    f.board("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR");
    f.host.take();
    // Square 60 is e1; lifting the white king and putting it back with white to move asks the
    // program to move now.
    f.arrive(fieldBytes(60, 0));
    f.arrive(fieldBytes(60, dgt::DgtWhiteKing));
    EXPECT_EQ(f.host.take(), Calls{"move now"});
    // Both kings off: the editor.
    f.arrive(fieldBytes(60, 0) + fieldBytes(4, 0));
    EXPECT_EQ(f.host.take(), Calls{"editor"});
    // No moves while a dialog is open.
    f.host.context.modalOpen = true;
    f.host.context.editorOpen = true;
    f.arrive(fieldBytes(4, dgt::DgtBlackKing) + fieldBytes(60, dgt::DgtWhiteKing));
    EXPECT_EQ(f.host.take(), Calls{"editor white"}) << "the white king put down last";
}

TEST(DgtController, ClockAndTheLinkGoingAway)
{
    Fixture f;
    f.port.feed({0x93, 0x00, 0x05, 0x01, 0x03});
    ASSERT_TRUE(f.dgt.start("COM0:"));
    f.host.take();
    // The host is told the clock text twice, the same text both times. The white clock reads
    // "0:05:00" and the black clock "0:04:30".
    f.arrive(messageBytes(dgt::message::Clock, {0x00, 0x04, 0x30, 0x00, 0x05, 0x00, 0x01}));
    EXPECT_EQ(f.host.take(), (Calls{"clock 0:05:00 0:04:30", "clock 0:05:00 0:04:30"}));
    // Polling with nothing fed is enough for the controller to notice the closed line. It stops
    // the timer, reports the lost link and is no longer running.
    f.port.hangUp();
    f.arrive({});
    EXPECT_EQ(f.host.take(), (Calls{"timer off", "link lost"}));
    EXPECT_FALSE(f.dgt.running());
}

} // namespace
