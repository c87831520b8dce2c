#pragma once
// CDgtController: the DGT board as one feature of the program. It starts
// the board on the configured port (probe, open, 150 ms polling), turns
// the driver's reports into recognition events and each event into the
// program's action through IDgtHost, and ends the link when the port goes
// away. Everything runs on the user-interface thread.

#include "peripherals/dgt/DgtBoard.h"
#include "peripherals/dgt/DgtRecognition.h"

#include <string>
#include <string_view>

namespace qm {

class CPosition;

// What the DGT board asks of the program. The actions have do-nothing
// defaults, so a host provides what it has.
class IDgtHost {
public:
    virtual ~IDgtHost() = default;
    // The position of the node shown.
    virtual const CPosition& dgtPosition() = 0;
    virtual CDgtContext dgtContext() = 0;

    // A move made on the board, into the game as the user's move (animated).
    virtual void dgtPlayMove(CMove) { }
    // The command "Take back" (40038), once.
    virtual void dgtTakeBack() { }
    virtual void dgtNewGame() { }
    virtual void dgtMoveNow() { }
    // The position editor's entry point ("Setup board...").
    virtual void dgtEnterEditor() { }
    // The open editor takes `side` to move, skips its details page and closes with OK.
    virtual void dgtEditorNewPosition(Colour) { }
    // The board's clock texts ("h:mm:ss" each, "-:--:--" without a clock).
    virtual void dgtClockChanged(std::string_view /*white*/, std::string_view /*black*/) { }
    // The board has gone: its message is shown, polling stops.
    virtual void dgtLinkLost() { }
    // The receive buffer filled up (once per open); reading waits until it drained.
    virtual void dgtOverflow() { }
    // The poll timer, every 150 ms after the previous poll ended.
    virtual void dgtStartTimer() { }
    virtual void dgtStopTimer() { }
};

class CDgtController final : public IDgtListener {
public:
    static constexpr int PollPeriodMs = 150;
    // The text shown when no board answers or the board goes away.
    static constexpr const char* NotConnected = "DGT-Board not properly connected";

    CDgtController(ISerialPort& port, IClock& clock, IDgtHost& host);

    // Starts the board on `device` (a port name "COM0:".."COM4:" or a device
    // path): true when it answered the probe and the port opened; the poll
    // timer then runs.
    bool start(std::string_view device);
    // Closes the port and stops the timer.
    void stop();
    // One poll (timer 105).
    void poll();
    bool running() const { return m_board.isOpen(); }

    // A fresh board dump for the position editor: a poll, the dump request,
    // 3 ms, another poll.
    void refreshBoard();

    CDgtBoard& board() { return m_board; }
    const CDgtRecognizer& recognizer() const { return m_recognizer; }
    // The last DGT message text (an opening failure), for diagnostics.
    const std::string& lastMessage() const { return m_lastMessage; }

    void onDgtEvent(int code, std::string_view text) override;

private:
    void act(int code);

    CDgtBoard m_board;
    IClock& m_clock;
    IDgtHost& m_host;
    CDgtRecognizer m_recognizer;
    std::string m_lastMessage;
};

} // namespace qm
