/*
 * Connects the board driver to a host, using itself as the driver's listener. Board and clock
 * changes go through m_recognizer, which produces codes. Each code is then decided by
 * decideDgtAction against the host's position and context, and the decision is carried out through
 * the host's dgt calls.
 */
#include "peripherals/dgt/DgtController.h"

#include "rules/Position.h"

namespace qm {

using namespace dgt;

namespace {
// The program's request schedule: identification, clock and board.
constexpr int ProgramMode = 8;
} // namespace

// The clock is also used directly for refreshBoard's short wait.
CDgtController::CDgtController(ISerialPort& port, IClock& clock, IDgtHost& host)
    : m_board(port, clock)
    , m_clock(clock)
    , m_host(host)
{
}

bool CDgtController::start(std::string_view device)
{
    // Stopping first means a restart closes any earlier link and timer. The probe closes the port
    // again before openPort reopens it.
    stop();
    if (device.empty() || !m_board.probe(device) || m_board.openPort(device, ProgramMode, this) != 0
        || !m_board.isOpen())
        return false;
    // The host's timer is started only when the link is open.
    m_host.dgtStartTimer();
    return true;
}

void CDgtController::stop()
{
    if (m_board.isOpen())
        m_board.closePort();
    // The timer is stopped even when no link was open.
    m_host.dgtStopTimer();
}

void CDgtController::poll()
{
    m_board.poll();
}

void CDgtController::refreshBoard()
{
    // Handles pending bytes first, then asks for a board dump and polls again after 3 ms to take
    // whatever answer has arrived. Anything later is handled by later polls.
    m_board.poll();
    m_board.sendByte(request::BoardDump);
    m_clock.sleepMs(3);
    m_board.poll();
}

void CDgtController::onDgtEvent(int code, std::string_view text)
{
    switch (code) {
    case BoardChanged:
        // These events arrive from inside m_board.poll, so the board and clock are read from the
        // driver's current state.
        for (int c : m_recognizer.boardChanged(m_board.board()))
            act(c);
        break;
    case ClockChanged:
        for (int c : m_recognizer.clockChanged(m_board.clockText(), m_board.clockFlags()))
            act(c);
        break;
    case LinkLost:
        // The driver has already closed its port, so only the host's timer and state need updating
        // here.
        m_host.dgtStopTimer();
        m_host.dgtLinkLost();
        break;
    case Overflow:
        m_host.dgtOverflow();
        break;
    case MessageText:
        m_lastMessage = text;
        break;
    default:
        break;
    }
}

void CDgtController::act(int code)
{
    const CDgtDecision d = decideDgtAction(code, m_host.dgtPosition(), m_recognizer, m_host.dgtContext());
    switch (d.action) {
    case DgtAction::None:
        break;
    case DgtAction::PlayMove:
        m_host.dgtPlayMove(d.move);
        break;
    case DgtAction::TakeBack:
        // The host's take-back is called once for each ply in d.plies.
        for (int i = 0; i < d.plies; ++i)
            m_host.dgtTakeBack();
        break;
    case DgtAction::NewGame:
        m_host.dgtNewGame();
        break;
    case DgtAction::MoveNow:
        m_host.dgtMoveNow();
        break;
    case DgtAction::EnterEditor:
        m_host.dgtEnterEditor();
        break;
    case DgtAction::EditorNewPosition:
        m_host.dgtEditorNewPosition(d.side);
        break;
    case DgtAction::ShowClock:
        m_host.dgtClockChanged(m_recognizer.whiteClockText(), m_recognizer.blackClockText());
        break;
    }
}

} // namespace qm
