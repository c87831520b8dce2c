/*
 * Turns the bytes a DGT board sends over a serial port into driver codes for one listener. poll()
 * drives everything in a fixed order: readPort moves what the port has into a ring buffer, then
 * nextMessage parses the ring one byte at a time, applyMessage stores each completed message into
 * the public fields and marks what changed, and poll reports each resulting code. Last,
 * requestCycle sends the requests that are due under the current mode and poll count. The parser
 * state, the ring indices, the change bits and the timestamps all persist between polls, and
 * resetBuffers clears them on each open.
 */
#include "peripherals/dgt/DgtBoard.h"

#include <algorithm>
#include <cstdio>

namespace qm {

using namespace dgt;

namespace {

// The request schedule's modes.
enum Mode : int {
    // ModeReset sends one reset on the next poll and then becomes ModeVersionOnly. The other modes
    // alternate between an asking mode, which sends requests at fixed poll counts, and an asked
    // mode, which waits for the next cycle.
    ModeVersionOnly = 0,
    ModeReset = 1,
    ModeFull = 8, // the program's mode: identification, clock and board
    ModeOther = 9,
    ModeBoardAsked = 10,
    ModeFullAsked = 11,
    ModeBoard = 12,
    ModeFullAsking = 13,
};

// The same limit also holds back the Silence report for a message still being read, which gives
// the board time to answer after an open.
constexpr int StartupPolls = 15; // no request cycle before this many polls
// Caps m_pollCount so it cannot grow without bound. The schedule compares it only with 5, 9 and
// 13, and the startup check only needs values above 15.
constexpr int MaxPollCount = 100;

// Keeps 0 and 1 as they are and maps 2, 4, 6 and 8 to the full schedule. Any other value, for
// example 3, becomes ModeOther, which switches to the full schedule at the first cycle just as
// ModeFull does.
int storedMode(int mode)
{
    switch (mode) {
    case 0:
        return ModeVersionOnly;
    case 1:
        return ModeReset;
    case 2:
    case 4:
    case 6:
    case 8:
        return ModeFull;
    default:
        return ModeOther;
    }
}

// Units digit of a clock byte: the low four bits modulo 10; tens digit:
// bits 4..6 modulo 6.
int units(std::uint8_t b)
{
    // The modulo keeps each digit in 0..9 or 0..5 even for a byte that holds no valid digit. For
    // example, 0x59 gives units 9 and tens 5, and 0x7F gives units 5 and tens 1.
    return (b & 15) % 10;
}
int tens(std::uint8_t b)
{
    return ((b >> 4) & 7) % 6;
}

} // namespace

// Returns a fixed upper-case name for each listed driver code, and an empty string for any other
// code.
const char* dgt::codeName(int code)
{
    switch (code) {
    case BoardChanged:
        return "BOARDPOSITIONCHANGED";
    case ClockChanged:
        return "CLOCKCHANGED";
    case Silence:
        return "SILENCE";
    case LinkLost:
        return "LINKLOST";
    case VersionChanged:
        return "VERSION";
    case TrademarkChanged:
        return "TRADEMARK";
    case SerialNumberChanged:
        return "SERIALNUMBER";
    case BusAddressChanged:
        return "BUSADDRESS";
    case StoredMovesChanged:
        return "STOREDMOVES";
    case BoardStable:
        return "BOARDSTABLE";
    case Overflow:
        return "OVERFLOW";
    case ResultWhiteWins:
        return "RESULTWHITEWINS";
    case ResultBlackWins:
        return "RESULTBLACKWINS";
    case ResultDraw:
        return "RESULTDRAW";
    case StartingPosition:
        return "STARTINGPOSITION";
    case SetupRotated:
        return "SETUPROTATED";
    case NewPositionWhiteToMove:
        return "NEWPOSITIONWHITETOMOVE";
    case NewPositionBlackToMove:
        return "NEWPOSITIONBLACKTOMOVE";
    case WhiteMoveNow:
        return "WHITEMOVENOW";
    case BlackMoveNow:
        return "BLACKMOVENOW";
    case SetupEntered:
        return "SETUPENTERED";
    case MessageText:
        return "DMESSAGE";
    case BlackClockTimeChanged:
        return "BLACKCLOCKTIMECHANGED";
    case WhiteClockTimeChanged:
        return "WHITECLOCKTIMECHANGED";
    case BlackStoppedClock:
        return "BLACKSTOPPEDCLOCK";
    case WhiteStoppedClock:
        return "WHITESTOPPEDCLOCK";
    case RandomFischerStart:
        return "RANDOMFISCHERSTART";
    default:
        return "";
    }
}

CDgtBoard::CDgtBoard(ISerialPort& port, IClock& clock)
    : m_port(port)
    , m_ticks(clock)
{
    // Puts the accessors into the same empty state they have after an open, for example the clock
    // text NoClockText.
    resetBuffers();
}

CDgtBoard::~CDgtBoard()
{
    closePort();
}

std::string CDgtBoard::portName(int index)
{
    // For example, index 2 gives "COM2:".
    if (index < 0 || index > 4)
        return {};
    return "COM" + std::to_string(index) + ":";
}

bool CDgtBoard::probePort(int index)
{
    const std::string name = portName(index);
    return !name.empty() && probe(name);
}

bool CDgtBoard::probe(std::string_view portName)
{
    // m_port is shared with the open link, so probing is refused while the driver is open.
    if (m_open || !m_port.open(portName, Baud))
        return false;
    const std::uint8_t ask = request::Version;
    bool present = false;
    if (m_port.write(&ask, 1)) {
        m_ticks.sleepMs(ProbeWaitMs);
        std::uint8_t answer[64];
        int got = 0;
        // A read may return fewer bytes than asked for. The loop gathers bytes until the 64-byte
        // buffer is full or the port has nothing more.
        for (int n; got < int(sizeof answer) && (n = m_port.read(answer + got, int(sizeof answer) - got)) > 0;)
            got += n;
        // The board is taken to be present when the first byte is the version message id with the
        // header bit set and the second byte, the high part of the size, is 0.
        present = got >= 2 && answer[0] == (message::Version | HeaderBit) && answer[1] == 0;
    }
    m_port.close();
    return present;
}

void CDgtBoard::report(int code, std::string_view text)
{
    // The listener may close the link from inside this call, which is why poll checks m_open after
    // each report.
    if (m_listener && code != None)
        m_listener->onDgtEvent(code, text);
}

int CDgtBoard::fail(int result, std::string_view text)
{
    // Closes the port before reporting and returns `result`, so openPort can fail in a single
    // statement.
    m_port.close();
    report(MessageText, text);
    return result;
}

void CDgtBoard::resetBuffers()
{
    // Field 0 and the stored moves start as 255. This way, a first board dump or stored-moves
    // message that is all zeros or empty still compares as different and is reported as a change.
    m_board.fill(0);
    m_board[0] = 255;
    m_storedMoves.assign(1, 255);
    m_clock.fill(0);
    m_haveClock = false;
    m_clockText = NoClockText;
    m_clockFlags = 0;
    m_serialNumber.clear();
    m_trademark.clear();
    m_busAddress = 0;
    m_version[0] = m_version[1] = 0;
    m_changed = 0;
    m_writeIndex = m_readIndex = m_unread = 0;
    m_overflow = m_overflowReported = false;
    m_parse = Parse::Header;
    m_pollCount = 0;
    m_currentCode = 0;
    m_boardPending = m_silenceReported = false;
    m_requested = false;
}

int CDgtBoard::openPort(std::string_view portName, int mode, IDgtListener* listener)
{
    // The mode and the listener are replaced even when the port is already open, and the error is
    // then reported to the new listener.
    m_mode = storedMode(mode);
    m_listener = listener;
    if (m_open) {
        report(MessageText, "ERROR (ComInit: PortIsOpen)");
        return 0;
    }
    resetBuffers();
    if (!m_port.open(portName, Baud)) {
        switch (m_port.openFailure()) {
        case SerialOpenStep::ReadSettings:
            return fail(2, "ERROR (ComInit: COMGETCOMMSTATEERROR)");
        case SerialOpenStep::WriteSettings:
            return fail(3, "ERROR (ComInit: COMSETCOMMSTATEERROR)");
        case SerialOpenStep::Timeouts:
            return fail(4, "ERROR (ComInit: COMSETCOMMTOERROR)");
        default:
            return fail(1, "ERROR (ComInit: COMINITERROR)");
        }
    }
    m_open = true;
    const std::uint64_t now = m_ticks.tickMs();
    // Starting these timestamps at the open time makes the request cycle, Silence and BoardStable
    // count from the open rather than from zero.
    m_lastRequest = m_lastMessage = m_lastBoardChange = now;
    return 0;
}

void CDgtBoard::closePort()
{
    if (m_open)
        m_port.close();
    m_open = false;
}

bool CDgtBoard::sendByte(std::uint8_t byte)
{
    return m_open && m_port.write(&byte, 1);
}

bool CDgtBoard::readPort()
{
    // After an overflow, nothing is read until the parser has used up every unread byte. Any new
    // bytes then wait in the port.
    if (m_overflow) {
        if (m_unread > 0)
            return true;
        m_overflow = false;
    }
    while (m_unread < RingStop) {
        // Reads only into contiguous room. With m_writeIndex 8990 and 100 bytes unread, room is
        // min(8895, 10) = 10, and the next read starts at index 0. Because RingStop is below
        // RingSize, unread bytes are never overwritten.
        const int room = std::min(RingStop - m_unread, RingSize - m_writeIndex);
        const int n = m_port.read(m_ring.data() + m_writeIndex, room);
        // A negative read means the port has gone, while 0 means it has nothing more for now.
        if (n < 0)
            return false;
        if (n == 0)
            break;
        m_writeIndex = (m_writeIndex + n) % RingSize;
        m_unread += n;
    }
    if (m_unread >= RingStop) {
        m_overflow = true;
        // m_overflowReported is cleared only by resetBuffers, so Overflow is reported at most once
        // per open.
        if (!m_overflowReported) {
            m_overflowReported = true;
            report(Overflow);
        }
    }
    return true;
}

void CDgtBoard::poll()
{
    if (!m_open)
        return;
    if (!readPort()) {
        closePort();
        report(LinkLost);
        return;
    }
    const std::uint64_t now = m_ticks.tickMs();

    for (;;) {
        const int code = nextMessage(now);
        // The last code other than Incomplete is kept so that BoardStable can report it again.
        if (code != Incomplete)
            m_currentCode = code;
        if (code == None)
            break;
        if (code == Incomplete) {
            // While a message is only partly read, no requests are sent until SilenceMs has passed
            // since the last request cycle and the startup polls are over. After that, Silence is
            // reported once and the schedule goes on.
            if (now - m_lastRequest <= std::uint64_t(SilenceMs) || m_pollCount <= StartupPolls)
                return;
            if (!m_silenceReported) {
                m_silenceReported = true;
                report(Silence);
            }
            break;
        }
        // A board change is reported inside nextMessage, which then returns None. The loop
        // therefore stops, and the rest of the ring waits for the next poll.
        report(code);
        if (!m_open)
            return;
    }
    if (!m_open)
        return;
    requestCycle(now);
}

void CDgtBoard::requestCycle(std::uint64_t now)
{
    // Send failures are ignored. The second byte is sent only when b is 0 or more.
    auto send = [this](std::uint8_t a, int b = -1) {
        sendByte(a);
        if (b >= 0)
            sendByte(std::uint8_t(b));
    };
    // A cycle starts after the startup polls, either when none has run since the open or when more
    // than RequestCycleMs has passed. Resetting the count makes the steps below fall on the 5th,
    // 9th and 13th poll after it.
    if ((!m_requested || now - m_lastRequest > std::uint64_t(RequestCycleMs)) && m_pollCount > StartupPolls) {
        m_pollCount = 0;
        m_lastRequest = now;
        m_requested = true;
        if (m_mode == ModeVersionOnly)
            send(request::Version);
        else if (m_mode == ModeFull || m_mode == ModeOther || m_mode == ModeFullAsked)
            m_mode = ModeFullAsking;
        else if (m_mode == ModeBoardAsked)
            m_mode = ModeBoard;
    }
    switch (m_mode) {
    // This case runs on any poll, including the startup polls, so the reset goes out on the first
    // poll after the open.
    case ModeReset:
        send(request::Reset);
        m_mode = ModeVersionOnly;
        break;
    case ModeBoard:
        if (m_pollCount == 5) {
            send(request::Clock);
        } else if (m_pollCount == 9) {
            send(request::Updates, request::BoardDump);
            m_mode = ModeBoardAsked;
        }
        break;
    case ModeFullAsking:
        if (m_pollCount == 5) {
            send(request::Trademark, request::SerialNumber);
        } else if (m_pollCount == 9) {
            send(request::BusAddress, request::Clock);
        } else if (m_pollCount == 13) {
            send(request::Updates, request::BoardDump);
            m_mode = ModeFullAsked;
        }
        break;
    default:
        break;
    }
    m_pollCount = std::min(m_pollCount + 1, MaxPollCount);
}

// Returns at most one code per call. Each completed message is applied, and its single change is
// turned into a code. When the ring is empty, the method reports the timers instead: Silence, then
// BoardStable. If neither applies, it returns None between messages and Incomplete inside one.
int CDgtBoard::nextMessage(std::uint64_t now)
{
    while (m_unread > 0) {
        const std::uint8_t b = m_ring[std::size_t(m_readIndex)];
        m_readIndex = (m_readIndex + 1) % RingSize;
        --m_unread;
        // A byte with the header bit always starts a new message, and any message being read is
        // dropped.
        if (b & HeaderBit) {
            m_parse = Parse::SizeHigh;
            m_messageId = b & ~HeaderBit;
            continue;
        }
        switch (m_parse) {
        case Parse::Header:
            continue;
        case Parse::SizeHigh:
            if (b < SizeHighLimit) {
                m_sizeHigh = b;
                m_parse = Parse::SizeLow;
            } else {
                m_parse = Parse::Header;
            }
            continue;
        case Parse::SizeLow:
            // The size is sent as two 7-bit parts and counts the header. For example, high 1 and
            // low 3 give 131. A size equal to HeaderSize completes a message with no data at once.
            m_size = m_sizeHigh * 128 + b;
            m_dataPosition = 0;
            // A size below the header's own is no message.
            m_parse = m_size < HeaderSize ? Parse::Header : Parse::Data;
            if (m_parse == Parse::Header || m_size > HeaderSize)
                continue;
            break;
        case Parse::Data:
            // Bytes beyond m_data's capacity are still counted, so the message ends at the right
            // byte even though those bytes are dropped.
            if (m_dataPosition < int(m_data.size()))
                m_data[std::size_t(m_dataPosition)] = b;
            if (++m_dataPosition < m_size - HeaderSize)
                continue;
            break;
        }

        // The message is complete.
        m_parse = Parse::Header;
        m_silenceReported = false;
        m_lastMessage = now;
        applyMessage();
        if (m_changed & BusAddressFlag) {
            m_changed &= ~BusAddressFlag;
            return BusAddressChanged;
        }
        if (m_changed & BoardFlag) {
            m_changed &= ~BoardFlag;
            m_lastBoardChange = now;
            m_boardPending = true;
            report(BoardChanged);
            return None;
        }
        if (m_changed & ClockFlag) {
            m_changed &= ~ClockFlag;
            m_clockText = makeClockText(m_clock);
            m_clockFlags = makeClockFlags(m_clock);
            return ClockChanged;
        }
        if (m_changed & VersionFlag) {
            m_changed &= ~VersionFlag;
            return VersionChanged;
        }
        if (m_changed & TrademarkFlag) {
            m_changed &= ~TrademarkFlag;
            return TrademarkChanged;
        }
        if (m_changed & SerialNumberFlag) {
            m_changed &= ~SerialNumberFlag;
            return SerialNumberChanged;
        }
        if (m_changed & StoredMovesFlag) {
            m_changed &= ~StoredMovesFlag;
            return StoredMovesChanged;
        }
    }

    // Resetting the parser here means a half-read message is not continued by later bytes.
    // m_silenceReported holds this report to once until a message completes.
    if (m_mode != ModeVersionOnly && now - m_lastMessage > std::uint64_t(SilenceMs) && !m_silenceReported) {
        m_silenceReported = true;
        m_parse = Parse::Header;
        return Silence;
    }
    // Fires once the board has had no change for StableMs. It repeats the last reported code to
    // the listener and then returns BoardStable.
    if (m_boardPending && now - m_lastBoardChange > std::uint64_t(StableMs)) {
        m_boardPending = false;
        report(m_currentCode);
        return BoardStable;
    }
    return m_parse == Parse::Header ? None : Incomplete;
}

void CDgtBoard::applyMessage()
{
    // The data length is clamped to what m_data could hold. Each message kind below needs a
    // minimum length, and a shorter message leaves the state unchanged.
    const int length = std::min(m_size - HeaderSize, int(m_data.size()));
    const std::uint8_t* d = m_data.data();
    // Compares the field with the first bytes of the data, and copies them and sets `flag` only
    // when they differ.
    auto store = [this](auto& field, const std::uint8_t* from, unsigned flag) {
        if (!std::equal(std::begin(field), std::end(field), from)) {
            std::copy(from, from + std::size(field), std::begin(field));
            m_changed |= flag;
        }
    };
    switch (m_messageId) {
    case message::BoardDump:
        if (length >= FieldCount)
            store(m_board, d, BoardFlag);
        break;
    case message::Clock:
        if (length >= int(m_clock.size())) {
            store(m_clock, d, ClockFlag);
            // The first clock message is reported even when its bytes equal the zeros the field
            // starts with.
            if (!m_haveClock)
                m_changed |= ClockFlag;
            m_haveClock = true;
        }
        break;
    case message::FieldUpdate:
        if (length >= 2 && d[0] < FieldCount && m_board[d[0]] != d[1]) {
            m_board[d[0]] = d[1];
            m_changed |= BoardFlag;
        }
        break;
    case message::StoredMoves: {
        const std::vector<std::uint8_t> moves(d, d + std::min(length, MaxStoredMoves));
        if (moves != m_storedMoves) {
            m_storedMoves = moves;
            m_changed |= StoredMovesFlag;
        }
        break;
    }
    case message::BusAddress:
        if (length >= 2) {
            // Two 7-bit parts, high first. For example, bytes 1 and 2 give the address 130.
            const int address = (d[0] & 0x7F) << 7 | (d[1] & 0x7F);
            if (address != m_busAddress) {
                m_busAddress = address;
                m_changed |= BusAddressFlag;
            }
        }
        break;
    case message::SerialNumber:
        if (length >= 5) {
            const std::string number(reinterpret_cast<const char*>(d), 5);
            if (number != m_serialNumber) {
                m_serialNumber = number;
                m_changed |= SerialNumberFlag;
            }
        }
        break;
    case message::Trademark: {
        const std::string text(reinterpret_cast<const char*>(d), std::size_t(std::min(length, MaxTrademark)));
        if (text != m_trademark) {
            m_trademark = text;
            m_changed |= TrademarkFlag;
        }
        break;
    }
    case message::Version:
        if (length >= 2 && (d[0] != m_version[0] || d[1] != m_version[1])) {
            m_version[0] = d[0];
            m_version[1] = d[1];
            m_changed |= VersionFlag;
        }
        break;
    default:
        break;
    }
}

std::string CDgtBoard::makeClockText(const std::array<std::uint8_t, 7>& c)
{
    if (c[6] & 0x20)
        return NoClockText;
    char text[32];
    std::snprintf(text, sizeof text, "%1d:%1d%1d:%1d%1d %1d:%1d%1d:%1d%1d", units(c[3]), tens(c[4]), units(c[4]),
        tens(c[5]), units(c[5]), units(c[0]), tens(c[1]), units(c[1]), tens(c[2]), units(c[2]));
    return text;
}

int CDgtBoard::makeClockFlags(const std::array<std::uint8_t, 7>& c)
{
    // Otherwise, the result is the three bits above byte 3's low digit times 8, plus the same bits
    // of byte 0, plus the low six bits of byte 6 times 256. For example, 0x31, 0x12 and 0x05 give
    // 24 + 1 + 1280 = 1305.
    if (c[6] & 0x20)
        return 0x2000;
    return ((c[3] >> 4) & 7) * 8 + ((c[0] >> 4) & 7) + (c[6] & 0x3F) * 256;
}

} // namespace qm
