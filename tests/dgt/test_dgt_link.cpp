// The driver against the board simulator on a real pseudo-terminal: the
// probe finds it behind a mapped port name, the schedule brings the board,
// a move and the clock arrive, and the line going away ends the link.
#include "DgtBytes.h"
#include "peripherals/dgt/DgtBoard.h"
#include "peripherals/dgt/DgtRecognition.h"
#include "peripherals/dgt/DgtSimulator.h"
#include "platform/PosixSerialPort.h"
#include "rules/Notation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

using namespace qm;
using namespace qm::dgttest;
using namespace std::chrono_literals;

namespace {

// Real time; while the driver waits, the simulator keeps answering.
class SimulatorClock final : public IClock {
public:
    // Passes real time, but sleepMs keeps servicing the simulator every millisecond, so a driver
    // blocked waiting for a reply still gets one.
    explicit SimulatorClock(CDgtSimulator& sim)
        : m_sim(sim)
    {
    }
    std::uint64_t tickMs() override { return m_system.tickMs(); }
    void sleepMs(int ms) override
    {
        // The end time is fixed once. A sleep of zero or less returns at once without servicing
        // the simulator.
        const std::uint64_t until = tickMs() + std::uint64_t(ms);
        while (tickMs() < until) {
            m_sim.service(tickMs(), notes);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Collects whatever the simulator writes while it is serviced.
    std::ostringstream notes;

private:
    CDgtSimulator& m_sim;
    CSystemClock m_system;
};

// Events: On BoardChanged, passes the board's current fields to the recognizer and records the
// events it derives in place of the raw code. Every other code is recorded as it arrives. The
// board pointer must be set before the first event.
struct Events final : IDgtListener {
    CDgtBoard* board = nullptr;
    CDgtRecognizer recognizer;
    std::vector<int> codes;
    void onDgtEvent(int code, std::string_view) override
    {
        if (code == dgt::BoardChanged) {
            for (int c : recognizer.boardChanged(board->board()))
                codes.push_back(c);
        } else {
            codes.push_back(code);
        }
    }
};

struct Link : ::testing::Test {
    CDgtSimulator sim;
    SimulatorClock clock{sim};
    // The "COM2:=" prefix maps the port name COM2: to the simulator's pseudo-terminal. No other
    // name is mapped, so probes of other numbers find nothing.
    CPosixSerialPort port{"COM2:=" + sim.slavePath()};
    CDgtBoard board{port, clock};
    Events events;

    void SetUp() override
    {
        ASSERT_TRUE(sim.ok()) << sim.error();
        events.board = &board;
    }
    // Polls every 10 ms until `done` holds; false after 10 s.
    bool pollUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            board.poll();
            clock.sleepMs(10);
        }
        return true;
    }
    void run(const char* command)
    {
        std::ostringstream out;
        EXPECT_EQ(sim.execute(command, out), "") << command;
    }
};

TEST_F(Link, ProbeOpenMoveClockAndHangUp)
{
    EXPECT_FALSE(board.probePort(4)) << "nothing behind COM4:";
    ASSERT_TRUE(board.probePort(2)) << "the simulator behind COM2:";
    // A second successful probe shows the first probe closed the port again.
    ASSERT_TRUE(board.probePort(2)) << "and again: the port is free after a probe";
    // openPort returns 0 on success. The events go to the listener from here on.
    ASSERT_EQ(board.openPort("COM2:", 8, &events), 0);

    const DgtFields start = fieldsOf(StartFen);
    // Waits for the full board to arrive and for the simulator to have update reports switched on.
    ASSERT_TRUE(pollUntil([&] { return board.board() == start && sim.updatesOn(); }));
    EXPECT_EQ(events.recognizer.orientedBoard(), start);
    EXPECT_EQ(board.trademark(), "Quillmarsh DGT board simulator");
    EXPECT_EQ(board.serialNumber(), "QM001");

    run("move e2e4");
    CPosition position;
    position.setStartPosition();
    CDgtDecision played;
    // The decision is recomputed against a fresh start position on every round, until the
    // recognizer's board shows a playable move.
    ASSERT_TRUE(pollUntil([&] {
        played = decideDgtAction(dgt::BoardChanged, position, events.recognizer, {});
        return played.action == DgtAction::PlayMove;
    }));
    EXPECT_EQ(writeCoordinate(played.move), "e2e4");

    run("clock 0:05:00 4:30");
    // The simulator's "4:30" comes back padded as "0:04:30".
    ASSERT_TRUE(pollUntil([&] { return board.clockText() == "0:05:00 0:04:30"; }));

    // Clearing first means the last recorded code must come from the hang-up.
    events.codes.clear();
    run("hangup");
    ASSERT_TRUE(pollUntil([&] { return !board.isOpen(); }));
    EXPECT_EQ(events.codes.back(), dgt::LinkLost);
    // With the line gone, COM2: no longer answers a probe.
    EXPECT_FALSE(board.probePort(2));
}

TEST_F(Link, TheBoardTurnedAroundAndGarbageOnTheLine)
{
    ASSERT_EQ(board.openPort("COM2:", 8, &events), 0);
    ASSERT_TRUE(pollUntil([&] { return sim.updatesOn(); }));
    // The simulator is turned around before the start is set up, so the start arrives read from
    // the other side.
    run("rotate");
    run("setup start");
    ASSERT_TRUE(pollUntil([&] { return events.recognizer.rotated(); }));
    // After the noise, the board can be correct only once a later board dump has replaced any
    // squares the garbage bytes corrupted.
    run("garbage 5000");
    run("move d2d4");
    // The request cycle's board dump puts right whatever the noise did.
    const DgtFields afterD4 = fieldsOf("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR");
    ASSERT_TRUE(pollUntil([&] { return events.recognizer.orientedBoard() == afterD4; }));
    // The driver's raw board stays turned. Only the recognizer's oriented board reads the normal
    // way round.
    EXPECT_EQ(board.board(), turned(afterD4));
}

} // namespace
