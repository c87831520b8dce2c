// The DGT driver on a scripted serial port and a hand-moved clock: the
// receive machine as tables of byte streams, the request schedule, opening
// and probing.
#include "DgtBytes.h"
#include "peripherals/dgt/DgtBoard.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using namespace qm;
using namespace qm::dgttest;

namespace {

// Records every event code in order, and only the texts that are not empty. take hands back the
// codes so far and empties the list, so each poll's events are checked on their own.
struct Recorder final : IDgtListener {
    std::vector<int> codes;
    std::vector<std::string> texts;
    void onDgtEvent(int code, std::string_view text) override
    {
        codes.push_back(code);
        if (!text.empty())
            texts.emplace_back(text);
    }
    std::vector<int> take()
    {
        std::vector<int> c;
        c.swap(codes);
        return c;
    }
};

// The board takes the port and clock by reference, so they are declared before it. The constructor
// opens COM1: in mode 8 with the recorder as listener and expects 0.
struct Driver {
    CFakeSerialPort port;
    CManualClock clock;
    Recorder events;
    CDgtBoard board{port, clock};

    Driver() { EXPECT_EQ(board.openPort("COM1:", 8, &events), 0); }
    // One poll 150 ms after the last, with `bytes` arrived since.
    void poll(const Bytes& bytes = {})
    {
        port.feed(bytes);
        // 150 ms per poll sets the time scale of the tests below: 4 polls are 600 ms and 40 polls
        // are 6 s.
        clock.advance(150);
        board.poll();
    }
};

// The expected boards are built through fieldsOf, just as the byte streams are.
const DgtFields Start = fieldsOf(StartFen);
const DgtFields AfterE4 = fieldsOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");

// Field e4 of the normal orientation.
constexpr int E4 = 36;
constexpr int E2 = 52;

// A case whose board is left all empty has its final board unchecked.
struct StreamCase {
    const char* name;
    std::vector<Bytes> polls; // bytes arriving before each poll
    std::vector<std::vector<int>> codes; // codes reported by each poll
    DgtFields board; // the board afterwards
};

// A board message, each of its data bytes 0..12, of `size` data bytes.
Bytes longDump(int dataBytes)
{
    Bytes data(std::size_t(dataBytes), 0);
    for (int i = 0; i < dataBytes; ++i)
        data[std::size_t(i)] = i < 64 ? Start[std::size_t(i)] : std::uint8_t(i % 13);
    return messageBytes(dgt::message::BoardDump, data);
}

TEST(DgtReceive, StreamsOfBytes)
{
    const Bytes startDump = dumpBytes(Start);
    // The first 20 bytes of a dump: a header and part of its data, cut off before the message
    // ends.
    Bytes interrupted(startDump.begin(), startDump.begin() + 20);
    DgtFields e4Only = Start;
    e4Only[E4] = dgt::DgtWhitePawn;

    // In these cases each board change is reported as code 1, and an empty list means the poll
    // reported nothing. When one poll brings several changes, they come out over the following
    // polls.
    const StreamCase cases[] = {
        {"a board dump", {startDump}, {{1}}, Start},
        {"the same dump again reports nothing", {startDump, startDump}, {{1}, {}}, Start},
        {"a dump in pieces over three polls",
            {Bytes(startDump.begin(), startDump.begin() + 2), Bytes(startDump.begin() + 2, startDump.begin() + 40),
                Bytes(startDump.begin() + 40, startDump.end())},
            {{}, {}, {1}}, Start},
        {"a move as two field updates", {startDump, fieldBytes(E2, 0), fieldBytes(E4, dgt::DgtWhitePawn)},
            {{1}, {1}, {1}}, AfterE4},
        {"one board change per poll; the rest waits", {startDump + fieldBytes(E2, 0) + fieldBytes(E4, 1), {}, {}},
            {{1}, {1}, {1}}, AfterE4},
        {"a field above 63 is ignored", {startDump, fieldBytes(64, 1) + fieldBytes(127, 5)}, {{1}, {}}, Start},
        {"bytes outside a message are skipped", {Bytes{0x01, 0x7F, 0x00, 0x42} + startDump}, {{1}}, Start},
        {"a header in the middle drops the message being read", {startDump, interrupted + fieldBytes(E4, 1)},
            {{1}, {1}}, e4Only},
        {"a size high part of 63 drops the header",
            {startDump, Bytes{0x8E, 63, 5, E4, 1} + Bytes{0x8E, 0x7F, 5, E2, 0}}, {{1}, {}}, Start},
        {"a size below the header's drops the header", {startDump, Bytes{0x8E, 0, 2, E4, 1}}, {{1}, {}}, Start},
        {"a short field update changes nothing", {startDump, Bytes{0x8E, 0, 4, E4}}, {{1}, {}}, Start},
        {"a short board dump changes nothing", {messageBytes(dgt::message::BoardDump, Bytes(63, 1))}, {{}}, {}},
        {"the longest message, longer than any buffer", {longDump(62 * 128 + 127 - 3)}, {{1}}, Start},
        {"an unknown message id is skipped", {messageBytes(0x33, {1, 2, 3}) + startDump}, {{1}}, Start},
    };
    // A fresh driver for each case, so no state carries over from one case to the next.
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d;
        ASSERT_EQ(c.polls.size(), c.codes.size());
        for (std::size_t i = 0; i < c.polls.size(); ++i) {
            d.poll(c.polls[i]);
            EXPECT_EQ(d.events.take(), c.codes[i]) << "poll " << i;
        }
        // Skips the board check for the short-dump case, whose expected board is left empty.
        if (c.board != DgtFields{}) {
            EXPECT_EQ(d.board.board(), c.board);
        }
    }
}

TEST(DgtReceive, IdentificationAndStoredMoves)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int code;
    };
    // Each identification message reports its own change code once, and the same bytes sent again
    // report nothing.
    const Case cases[] = {
        {"version", messageBytes(dgt::message::Version, {1, 3}), dgt::VersionChanged},
        {"trademark", messageBytes(dgt::message::Trademark, {'D', 'G', 'T'}), dgt::TrademarkChanged},
        {"serial number", messageBytes(dgt::message::SerialNumber, {'1', '2', '3', '4', '5'}),
            dgt::SerialNumberChanged},
        {"bus address", messageBytes(dgt::message::BusAddress, {0x01, 0x02}), dgt::BusAddressChanged},
        {"stored moves", messageBytes(dgt::message::StoredMoves, {0x10, 0x20}), dgt::StoredMovesChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d;
        d.poll(c.bytes);
        EXPECT_EQ(d.events.take(), std::vector<int>{c.code});
        d.poll(c.bytes);
        EXPECT_TRUE(d.events.take().empty()) << "the same values again change nothing";
    }
    Driver d;
    d.poll(messageBytes(dgt::message::Version, {1, 3}) + messageBytes(dgt::message::Trademark, {'D', 'G', 'T'})
        + messageBytes(dgt::message::SerialNumber, {'1', '2', '3', '4', '5'})
        + messageBytes(dgt::message::BusAddress, {0x01, 0x02}));
    // The four codes come out in the order their messages arrived.
    EXPECT_EQ(d.events.take(), (std::vector<int>{5, 6, 7, 8})) << "several messages in one poll";
    EXPECT_EQ(d.board.versionMajor(), 1);
    EXPECT_EQ(d.board.versionMinor(), 3);
    EXPECT_EQ(d.board.trademark(), "DGT");
    EXPECT_EQ(d.board.serialNumber(), "12345");
    // The two bus address bytes combine as 7-bit halves: 1 * 128 + 2 = 130.
    EXPECT_EQ(d.board.busAddress(), 1 * 128 + 2);
}

TEST(DgtReceive, ClockTextAndFlags)
{
    struct Case {
        const char* name;
        Bytes clock;
        const char* text;
        int flags;
    };
    // Each byte holds two digits. Bytes 3 to 5 give the first time, 1:23:45, and bytes 0 to 2 the
    // second, 0:05:09. The status byte ends up in the high byte of the flags, as in 0x1B * 256,
    // and 0x20 * 256 = 0x2000.
    const Case cases[] = {
        {"two times", {0x00, 0x05, 0x09, 0x01, 0x23, 0x45, 0x00}, "1:23:45 0:05:09", 0},
        {"flags from the hours bytes and the status", {0x10, 0x00, 0x00, 0x20, 0x00, 0x00, 0x1B}, "0:00:00 0:00:00",
            2 * 8 + 1 + 0x1B * 256},
        {"digits out of range are folded", {0x0F, 0x7F, 0x6A, 0x0C, 0x5A, 0x70, 0x00}, "2:50:10 5:15:00", 0},
        {"no clock", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x20}, CDgtBoard::NoClockText, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d;
        d.poll(messageBytes(dgt::message::Clock, c.clock));
        EXPECT_EQ(d.events.take(), std::vector<int>{dgt::ClockChanged});
        EXPECT_EQ(d.board.clockText(), c.text);
        EXPECT_EQ(d.board.clockFlags(), c.flags);
    }
}

TEST(DgtReceive, BoardStableAndSilence)
{
    Driver d;
    d.poll(dumpBytes(Start));
    EXPECT_EQ(d.events.take(), std::vector<int>{1});
    // Four polls are 600 ms, past the 500 ms named below, so BoardStable is reported once within
    // that span.
    for (int i = 0; i < 4; ++i)
        d.poll();
    EXPECT_EQ(d.events.take(), std::vector<int>{dgt::BoardStable}) << "once, 500 ms after the change";
    d.poll(messageBytes(dgt::message::Version, {1, 3}));
    EXPECT_EQ(d.events.take(), std::vector<int>{dgt::VersionChanged});
    // Forty polls are 6 s with no message, so Silence is reported once rather than on every poll
    // after 5 s.
    for (int i = 0; i < 40; ++i)
        d.poll();
    EXPECT_EQ(d.events.take(), std::vector<int>{dgt::Silence}) << "once, after 5 s without a message";
    // A new message re-arms both BoardStable and Silence.
    d.poll(dumpBytes(AfterE4));
    EXPECT_EQ(d.events.take(), std::vector<int>{1});
    for (int i = 0; i < 4; ++i)
        d.poll();
    EXPECT_EQ(d.events.take(), (std::vector<int>{dgt::BoardStable}));
    for (int i = 0; i < 40; ++i)
        d.poll();
    EXPECT_EQ(d.events.take(), std::vector<int>{dgt::Silence}) << "re-armed by the message";
}

TEST(DgtReceive, RandomBytesNeverStopTheNextValidMessage)
{
    // A fixed seed, so every run sees the same noise.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Driver d;
        // Up to 599 random bytes, followed by five empty polls so the driver can work through
        // whatever it took from them.
        Bytes noise(std::size_t(random() % 600));
        for (auto& b : noise)
            b = std::uint8_t(random());
        d.poll(noise);
        for (int i = 0; i < 5; ++i)
            d.poll();
        d.events.take();
        // Whatever the noise left half read, a complete message is read whole.
        const DgtFields target = round % 2 ? Start : AfterE4;
        // Up to five dumps are sent until the board matches; the test requires the target to be
        // reached within those tries, whatever state the noise left the reader in.
        for (int i = 0; i < 5 && d.board.board() != target; ++i)
            d.poll(dumpBytes(target));
        ASSERT_EQ(d.board.board(), target) << "round " << round;
    }
}

TEST(DgtReceive, AFloodStopsReadingOnceAndRecovers)
{
    Driver d;
    // Board changes alternate, so each poll handles one and the rest piles up.
    Bytes flood;
    // 300 dumps of 67 bytes each, 20,100 bytes in all. Alternating boards make every dump a
    // change, so each poll handles only one.
    for (int i = 0; i < 300; ++i)
        flood = flood + dumpBytes(i % 2 ? AfterE4 : Start);
    int overflows = 0;
    auto count = [&] {
        for (int c : d.events.take())
            overflows += c == dgt::Overflow;
    };
    d.poll(flood);
    // After one poll the unread bytes are RingStop minus the 67 bytes of the dump that was
    // handled, so reading stopped once the ring filled to its stop.
    EXPECT_TRUE(d.board.overflowed());
    EXPECT_EQ(d.board.unreadBytes(), CDgtBoard::RingStop - 67) << "filled to the stop, one dump handled";
    count();
    // The flood arrives a second time while the first is still unread.
    d.port.feed(flood);
    for (int i = 0; i < 1000; ++i) {
        d.poll();
        // On no poll may the unread count pass RingStop.
        EXPECT_LE(d.board.unreadBytes(), CDgtBoard::RingStop);
        count();
    }
    EXPECT_EQ(overflows, 1) << "reported once";
    EXPECT_EQ(d.board.unreadBytes(), 0);
    EXPECT_FALSE(d.board.overflowed());
    // Dump 299 has an odd number and so shows the board after e4; ending on it shows the last dump
    // was read.
    EXPECT_EQ(d.board.board(), AfterE4) << "every byte was read in the end";
    // A field update sent after the recovery is handled at once.
    d.poll(fieldBytes(0, 0));
    EXPECT_EQ(d.events.take(), std::vector<int>{1});
    EXPECT_EQ(d.board.board()[0], 0);
}

TEST(DgtReceive, APortThatGoesAwayEndsTheLink)
{
    Driver d;
    d.poll(dumpBytes(Start));
    d.events.take();
    // hangUp makes the next read fail: LinkLost is reported once, the board closes, and later
    // polls stay quiet.
    d.port.hangUp();
    d.poll();
    EXPECT_EQ(d.events.take(), std::vector<int>{dgt::LinkLost});
    EXPECT_FALSE(d.board.isOpen());
    d.poll();
    EXPECT_TRUE(d.events.take().empty());
    EXPECT_EQ(d.board.openPort("COM1:", 8, &d.events), 0) << "it opens again";
    EXPECT_TRUE(d.board.isOpen());
}

// The bytes written at each poll, by poll number (1 = the first poll).
std::map<int, Bytes> schedule(int mode, int polls)
{
    CFakeSerialPort port;
    CManualClock clock;
    CDgtBoard board(port, clock);
    board.openPort("COM0:", mode, nullptr);
    std::map<int, Bytes> sent;
    std::size_t seen = 0;
    for (int i = 1; i <= polls; ++i) {
        clock.advance(150);
        board.poll();
        if (port.written().size() > seen)
            sent[i] = Bytes(port.written().begin() + long(seen), port.written().end());
        seen = port.written().size();
    }
    return sent;
}

// In mode 8 the requests repeat every 21 polls, from 22 to 43, which is 3150 ms at 150 ms a poll.
TEST(DgtRequests, ScheduleByMode)
{
    using S = std::map<int, Bytes>;
    // Mode 8: a cycle after 16 polls, then one each 3 s: trademark and serial
    // number, bus address and clock, updates and a board dump.
    EXPECT_EQ(schedule(8, 60),
        (S{{22, {0x47, 0x45}}, {26, {0x46, 0x41}}, {30, {0x4B, 0x42}}, {43, {0x47, 0x45}}, {47, {0x46, 0x41}},
            {51, {0x4B, 0x42}}}));
    EXPECT_EQ(schedule(2, 30), schedule(8, 30)) << "modes 2, 4, 6 are mode 8";
    // In mode 0 a single request byte goes out at poll 17 and then every 21 polls.
    EXPECT_EQ(schedule(0, 60), (S{{17, {0x4D}}, {38, {0x4D}}, {59, {0x4D}}}));
    // Mode 1 writes one more byte at the very first poll and otherwise keeps the mode 0 timing.
    EXPECT_EQ(schedule(1, 40), (S{{1, {0x40}}, {17, {0x4D}}, {38, {0x4D}}}));
}

TEST(DgtOpen, ErrorsAndAPortAlreadyOpen)
{
    struct Case {
        SerialOpenStep step;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {SerialOpenStep::Open, 1, "ERROR (ComInit: COMINITERROR)"},
        {SerialOpenStep::ReadSettings, 2, "ERROR (ComInit: COMGETCOMMSTATEERROR)"},
        {SerialOpenStep::WriteSettings, 3, "ERROR (ComInit: COMSETCOMMSTATEERROR)"},
        {SerialOpenStep::Timeouts, 4, "ERROR (ComInit: COMSETCOMMTOERROR)"},
    };
    // Each failing open step returns its own result, 1 to 4, leaves the board closed and reports
    // one MessageText event carrying the matching text.
    for (const Case& c : cases) {
        CFakeSerialPort port;
        CManualClock clock;
        CDgtBoard board(port, clock);
        Recorder events;
        port.failOpenAt(c.step);
        EXPECT_EQ(board.openPort("COM2:", 8, &events), c.result);
        EXPECT_FALSE(board.isOpen());
        EXPECT_EQ(events.codes, std::vector<int>{dgt::MessageText});
        EXPECT_EQ(events.texts, std::vector<std::string>{c.text});
    }
    Driver d;
    EXPECT_EQ(d.port.device(), "COM1:");
    EXPECT_EQ(d.port.baud(), 9600);
    // Opening again while already open still returns 0 and keeps the port open, but reports a text
    // saying so.
    EXPECT_EQ(d.board.openPort("COM1:", 8, &d.events), 0);
    EXPECT_EQ(d.events.texts, std::vector<std::string>{"ERROR (ComInit: PortIsOpen)"});
    EXPECT_TRUE(d.board.isOpen());
}

TEST(DgtProbe, AVersionAnswerFindsTheBoard)
{
    struct Case {
        const char* name;
        Bytes answer;
        bool present;
    };
    const Case cases[] = {
        {"version message", {0x93, 0x00, 0x05, 0x01, 0x03}, true},
        {"size high part not 0", {0x93, 0x01, 0x05, 0x01, 0x03}, false},
        {"another message first", {0x86, 0x00, 0x43}, false},
        {"one byte", {0x93}, false},
        {"nothing", {}, false},
    };
    // The board counts as found only when the answer begins with a version message whose size high
    // byte is 0. Each probe opens COM<n>:, writes one request byte and closes the port again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeSerialPort port;
        CManualClock clock;
        CDgtBoard board(port, clock);
        port.feed(c.answer);
        EXPECT_EQ(board.probePort(3), c.present);
        EXPECT_EQ(port.device(), "COM3:");
        EXPECT_EQ(port.written(), Bytes{0x4D});
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(clock.tickMs(), 100u) << "it waits 100 ms for the answer";
    }
    CFakeSerialPort port;
    CManualClock clock;
    CDgtBoard board(port, clock);
    // Ports 5 and -1 are refused without the port ever being opened.
    EXPECT_FALSE(board.probePort(5));
    EXPECT_FALSE(board.probePort(-1));
    EXPECT_EQ(port.opens(), 0);
}

} // namespace
