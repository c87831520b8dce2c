#pragma once
// CDgtBoard: the driver of a DGT electronic board on a serial port.
//
// It opens the port at 9600 baud 8N1, asks the board in a fixed schedule
// for its pieces, clock and identification, parses what the board sends and
// reports every completed change as a driver code (DgtProtocol.h) to one
// listener. Everything runs on the caller's thread from poll(); nothing
// blocks except probePort's 100 ms wait for the board's answer.
//
// Bad input: bytes outside a message are skipped; a header byte always
// starts a new message and drops the one being read; a size whose high part
// is 63 or more drops the header; a message is applied only once complete
// and only when it carries the data its kind needs (extra bytes are
// ignored), so an interrupted or short message changes nothing. When 8995
// bytes wait unread the driver stops reading (reported once per open as
// Overflow) and reads again once it has handled all of them; the parser
// finds its way at the next header byte.

#include "peripherals/dgt/DgtProtocol.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class IDgtListener {
public:
    virtual ~IDgtListener() = default;
    // `text` is set for dgt::MessageText only.
    virtual void onDgtEvent(int code, std::string_view text) = 0;
};

class CDgtBoard {
public:
    static constexpr int RingSize = 9000;
    static constexpr int RingStop = 8995; // unread bytes at which reading stops
    static constexpr int SilenceMs = 5000;
    static constexpr int StableMs = 500;
    static constexpr int RequestCycleMs = 3000;
    static constexpr int ProbeWaitMs = 100;
    static constexpr int MaxTrademark = 255;
    static constexpr int MaxStoredMoves = 4096;
    static constexpr const char* NoClockText = "-:--:-- -:--:--";

    // The driver uses `port` and `clock` for its whole life; it owns neither.
    CDgtBoard(ISerialPort& port, IClock& clock);
    ~CDgtBoard();
    CDgtBoard(const CDgtBoard&) = delete;
    CDgtBoard& operator=(const CDgtBoard&) = delete;

    // The name "COM0:".."COM4:" of port index 0..4; "" for any other index.
    static std::string portName(int index);
    // True when a board answers the version request on port index 0..4
    // within 100 ms; the port is closed again. False while the link is open.
    bool probePort(int index);
    bool probe(std::string_view portName);

    // Opens the port and starts the driver with `listener`. Returns 0, or
    // 1..4 for a port that does not open, whose settings cannot be read, set,
    // or whose time-outs cannot be set; each failure (and a port already
    // open, which returns 0) reaches the listener as dgt::MessageText with
    // its "ERROR (ComInit: ...)" text.
    int openPort(std::string_view portName, int mode, IDgtListener* listener);
    void closePort();
    bool isOpen() const { return m_open; }
    // Reads and handles what the board sent and sends the requests due.
    // A port that has gone away closes the link and reports dgt::LinkLost.
    void poll();
    bool sendByte(std::uint8_t byte);

    // What the board reported, as sent.
    const std::array<std::uint8_t, dgt::FieldCount>& board() const { return m_board; }
    const std::array<std::uint8_t, 7>& clockBytes() const { return m_clock; }
    // "h:mm:ss h:mm:ss", the clock of bytes 3..5 first; NoClockText when the
    // board reports no clock or has sent no clock yet.
    const std::string& clockText() const { return m_clockText; }
    int clockFlags() const { return m_clockFlags; }
    const std::string& serialNumber() const { return m_serialNumber; }
    const std::string& trademark() const { return m_trademark; }
    int versionMajor() const { return m_version[0]; }
    int versionMinor() const { return m_version[1]; }
    int busAddress() const { return m_busAddress; }
    const std::vector<std::uint8_t>& storedMoves() const { return m_storedMoves; }

    // Request schedule state (0, 1, 8..13) and the polls since the last cycle.
    int mode() const { return m_mode; }
    int pollCount() const { return m_pollCount; }
    int unreadBytes() const { return m_unread; }
    bool overflowed() const { return m_overflow; }

    // The clock text and flags of seven clock bytes.
    static std::string makeClockText(const std::array<std::uint8_t, 7>& clock);
    static int makeClockFlags(const std::array<std::uint8_t, 7>& clock);

private:
    enum class Parse { Header, SizeHigh, SizeLow, Data };
    enum Changed : unsigned {
        BusAddressFlag = 1,
        BoardFlag = 2,
        ClockFlag = 4,
        VersionFlag = 8,
        TrademarkFlag = 16,
        SerialNumberFlag = 32,
        StoredMovesFlag = 64,
    };

    void report(int code, std::string_view text = {});
    int fail(int result, std::string_view text);
    void resetBuffers();
    // Reads what the port has into the ring; false when the port has gone.
    bool readPort();
    int nextMessage(std::uint64_t now);
    void applyMessage();
    void requestCycle(std::uint64_t now);

    ISerialPort& m_port;
    IClock& m_ticks;
    IDgtListener* m_listener = nullptr;
    bool m_open = false;
    int m_mode = 0;
    int m_pollCount = 0;
    int m_currentCode = 0;
    std::uint64_t m_lastRequest = 0; // the open time until the first cycle
    bool m_requested = false; // a request cycle has run since the open
    std::uint64_t m_lastMessage = 0; // the open time until the first message
    std::uint64_t m_lastBoardChange = 0;
    bool m_boardPending = false;
    bool m_silenceReported = false;
    bool m_overflowReported = false;

    std::array<std::uint8_t, RingSize> m_ring{};
    int m_writeIndex = 0;
    int m_readIndex = 0;
    int m_unread = 0;
    bool m_overflow = false;

    Parse m_parse = Parse::Header;
    std::uint8_t m_messageId = 0;
    int m_sizeHigh = 0;
    int m_size = 0;
    int m_dataPosition = 0;
    // The data of the message being read; bytes past its end are dropped.
    std::array<std::uint8_t, 8064> m_data{};

    unsigned m_changed = 0;
    std::array<std::uint8_t, dgt::FieldCount> m_board{};
    std::array<std::uint8_t, 7> m_clock{};
    bool m_haveClock = false;
    std::string m_clockText = NoClockText;
    int m_clockFlags = 0;
    std::string m_serialNumber;
    std::string m_trademark;
    std::uint8_t m_version[2] = {0, 0};
    int m_busAddress = 0;
    std::vector<std::uint8_t> m_storedMoves;
};

} // namespace qm
