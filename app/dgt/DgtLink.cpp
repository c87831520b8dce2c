/*
 * Links the dgt board on a serial port to the program. CDgtController drives the port and calls
 * back into this class, which forwards moves and commands to IDgtLinkHost and records each event
 * as a short note. open() finds the device for the configured port and starts the controller. If
 * that fails, or the link is lost later, notConnected stops the controller, sets the port setting
 * to 0 and shows a message. The clock texts read from the board feed the clock display and the
 * state text.
 */
#include "app/dgt/DgtLink.h"

#include "board/Commands.h"
#include "platform/PosixSerialPort.h"
#include "rules/Notation.h"

#include <utility>

namespace qm {

CDgtLink::CDgtLink(CAppState& app, IWindowHost& window, IDialogs& dialogs, IClock& clock,
    std::unique_ptr<ISerialPort> port, IDgtLinkHost& host)
    : m_app(app)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_port(std::move(port))
    , m_host(host)
    , m_controller(*m_port, clock, *this)
{
}

CDgtLink::~CDgtLink()
{
    close();
}

std::string CDgtLink::device() const
{
    // The port setting counts from 1, with 0 meaning none, so setting 1 asks for name index 0. An
    // empty name gives no device.
    const std::string name = CDgtBoard::portName(m_app.general.dgtPort - 1);
    if (name.empty())
        return {};
    const auto path = serialDeviceFor(name, m_app.general.serialPorts);
    // The device path mapped from the configured serial ports is used when one is found; otherwise
    // the bare name is used.
    return path ? path->string() : name;
}

void CDgtLink::open()
{
    // Closing first means a repeated open restarts the controller on the current setting.
    close();
    const std::string dev = device();
    if (dev.empty())
        return;
    if (m_controller.start(dev)) {
        note("connected");
        return;
    }
    notConnected();
}

void CDgtLink::poll()
{
    // m_polling stops a nested call from entering the controller's poll while one is already
    // running.
    if (m_polling || !m_controller.running())
        return;
    m_polling = true;
    m_controller.poll();
    m_polling = false;
}

void CDgtLink::close()
{
    m_controller.stop();
}

void CDgtLink::refreshBoard()
{
    if (m_controller.running())
        m_controller.refreshBoard();
}

void CDgtLink::fillClockInput(ClockInput& in) const
{
    in.dgtInUse = m_app.general.dgtPort != 0;
    in.dgtWhite = whiteClockText();
    in.dgtBlack = blackClockText();
}

int CDgtLink::clockSeconds(Colour side) const
{
    // -1 means no board clock, because no port is set.
    if (m_app.general.dgtPort == 0)
        return -1;
    return dgtClockSeconds(side == White ? whiteClockText() : blackClockText());
}

std::string CDgtLink::stateText() const
{
    if (!connected())
        return "dgt off";
    std::string text = "dgt on " + device() + ", rotated " + (recognizer().rotated() ? "1" : "0") + ", clock ";
    if (whiteClockText().empty())
        return text + "none";
    ClockInput in;
    fillClockInput(in);
    const ClockResult shown = clockValues(levelFromSettings(m_app.level), in);
    return text + whiteClockText() + " " + blackClockText() + ", shown " + clockText(shown.values, false);
}

void CDgtLink::note(std::string text)
{
    // Nobody may ever take them (a run without a script): the oldest go.
    if (m_notes.size() >= MaxNotes)
        m_notes.erase(m_notes.begin());
    m_notes.push_back(std::move(text));
}

std::vector<std::string> CDgtLink::takeNotes()
{
    // Hands over all notes and leaves the list empty.
    return std::exchange(m_notes, {});
}

CDgtContext CDgtLink::dgtContext()
{
    CDgtContext c;
    c.modalOpen = m_app.modalDialogOpen();
    c.editorOpen = m_host.positionEditorOpen();
    c.analysisMode = m_app.analysisMode;
    return c;
}

void CDgtLink::dgtPlayMove(CMove move)
{
    note("move " + writeCoordinate(move));
    m_host.boardMove(move);
}

void CDgtLink::dgtTakeBack()
{
    note("take back");
    m_host.dgtCommand(cmd::TakeBack);
}

void CDgtLink::dgtNewGame()
{
    note("new game");
    m_host.dgtCommand(cmd::NewGame);
}

void CDgtLink::dgtMoveNow()
{
    note("move now");
    m_host.dgtCommand(cmd::MoveNow);
}

void CDgtLink::dgtEnterEditor()
{
    note("setup board");
    m_host.enterPositionEditor();
}

void CDgtLink::dgtEditorNewPosition(Colour side)
{
    note(side == White ? "editor: white to move" : "editor: black to move");
    m_host.editorNewPosition(side);
}

void CDgtLink::dgtClockChanged(std::string_view white, std::string_view black)
{
    note("clock " + std::string(white) + " " + std::string(black));
    m_host.dgtClockChanged();
}

void CDgtLink::dgtLinkLost()
{
    notConnected();
}

void CDgtLink::dgtOverflow()
{
    note("overflow");
}

void CDgtLink::dgtStartTimer()
{
    // The controller turns the window's dgt timer on and off through these two callbacks.
    m_window.setTimer(timer::Dgt, timer::DgtPeriod);
}

void CDgtLink::dgtStopTimer()
{
    m_window.killTimer(timer::Dgt);
}

void CDgtLink::notConnected()
{
    // The setting falls back to "none": choosing the port again connects anew.
    m_controller.stop();
    m_app.general.dgtPort = 0;
    note("not connected");
    m_dialogs.messageBox(CDgtController::NotConnected, ProgramTitle, Buttons::Ok, BoxIcon::None);
}

} // namespace qm
