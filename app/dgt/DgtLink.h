#pragma once
// CDgtLink: the DGT electronic board as a feature of the program. It starts
// the board on the port setting at start-up (probe, open, timer 105), polls
// it, and closes it at exit; a board that does not answer or goes away is
// reported once and the port setting falls back to "none", so choosing the
// port again connects anew. What the board's events mean for the game goes
// to IDgtLinkHost, which the program answers.

#include "app/state/AppState.h"
#include "engine/Level.h"
#include "peripherals/dgt/DgtController.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class IDgtLinkHost {
public:
    virtual ~IDgtLinkHost() = default;
    // The position shown, which the board's pieces are compared with.
    virtual const CPosition& dgtPosition() = 0;
    // A move made on the board: into the game as the user's move, animated.
    virtual void boardMove(CMove move) = 0;
    // A command as the menu sends it (take back, new game, "Move now!").
    virtual void dgtCommand(int id) = 0;
    // The position editor's entry point ("Setup board...").
    virtual void enterPositionEditor() = 0;
    // While the editor is open: the kings put back give `side` the move; the
    // editor skips its details page and closes with OK.
    virtual bool positionEditorOpen() const { return false; }
    virtual void editorNewPosition(Colour /*side*/) { }
    // The board's clock changed: the clocks are repainted.
    virtual void dgtClockChanged() { }
};

class CDgtLink final : private IDgtHost {
public:
    CDgtLink(CAppState& app, IWindowHost& window, IDialogs& dialogs, IClock& clock, std::unique_ptr<ISerialPort> port,
        IDgtLinkHost& host);
    ~CDgtLink() override;
    CDgtLink(const CDgtLink&) = delete;
    CDgtLink& operator=(const CDgtLink&) = delete;

    // Start-up step "dgt board", and a changed port setting: starts the board
    // on the port setting (closing any open link first), or only closes the
    // link when the setting is "none".
    void open();
    // Timer 105.
    void poll();
    // Exit.
    void close();
    // A fresh board dump for the position editor.
    void refreshBoard();

    bool connected() const { return m_controller.running(); }
    // The device the port setting names ("COM0:" .. mapped through
    // SerialPorts), empty for "none".
    std::string device() const;
    const CDgtRecognizer& recognizer() const { return m_controller.recognizer(); }
    // The board's clock texts ("h:mm:ss"), empty while it has sent none.
    const std::string& whiteClockText() const { return recognizer().whiteClockText(); }
    const std::string& blackClockText() const { return recognizer().blackClockText(); }
    // Puts the board's clock into the clock computation when a board is in use.
    void fillClockInput(ClockInput& in) const;
    // The board clock of `side` in seconds for the engine's time, -1 when
    // the board shows none.
    int clockSeconds(Colour side) const;

    // "dgt on PATH, rotated 0, clock 0:05:00 0:04:58, shown 05:00 04:58"
    // (the clocks as the status area shows them), or "dgt off".
    std::string stateText() const;

    // What the board made the program do since the last call, one entry each
    // ("move e2e4", "take back", "new game", "move now", "setup board",
    // "editor: white to move", "clock 0:05:00 0:04:59", "overflow",
    // "connected", "not connected"), for the script driver; the last 64.
    std::vector<std::string> takeNotes();

private:
    // ---- IDgtHost (the controller's) ----
    const CPosition& dgtPosition() override { return m_host.dgtPosition(); }
    CDgtContext dgtContext() override;
    void dgtPlayMove(CMove move) override;
    void dgtTakeBack() override;
    void dgtNewGame() override;
    void dgtMoveNow() override;
    void dgtEnterEditor() override;
    void dgtEditorNewPosition(Colour side) override;
    void dgtClockChanged(std::string_view white, std::string_view black) override;
    void dgtLinkLost() override;
    void dgtOverflow() override;
    void dgtStartTimer() override;
    void dgtStopTimer() override;

    void notConnected();
    void note(std::string text);

    static constexpr std::size_t MaxNotes = 64;

    CAppState& m_app;
    IWindowHost& m_window;
    IDialogs& m_dialogs;
    std::unique_ptr<ISerialPort> m_port;
    IDgtLinkHost& m_host;
    CDgtController m_controller;
    // A poll does not run again inside itself (a box it raised runs the
    // window's timers).
    bool m_polling = false;
    std::vector<std::string> m_notes;
};

} // namespace qm
