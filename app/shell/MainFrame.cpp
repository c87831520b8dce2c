/*
 * Drives the main window: startUp runs the start-up steps in a fixed order and records each
 * finished one in the trace. The IWindowHandler callbacks pass painting, pen input and timers to
 * the host's features, and pass commands to the table filled in the constructor. Commands come to
 * onCommand from tool buttons, accelerators and menus, and tool-button ids are first mapped to the
 * command they stand for. Engine-thread state is shared through m_engineRunning,
 * m_restartEngineOnActivate and m_exiting. Hibernation ends the thread and activation restarts it.
 * Both exit paths set m_exiting first, so later exits, hibernation and reactivation do nothing,
 * and both end in finishClosing.
 */
#include "app/shell/MainFrame.h"

#include "app/settings/GeneralSettings.h"
#include "app/shell/CommandLine.h"
#include "app/shell/FileTypes.h"
#include "app/shell/ScreenLayouts.h"
#include "app/shell/ShellTables.h"
#include "board/BoardLayout.h"
#include "board/Commands.h"

#include <cstdio>

namespace qm {
// Binds Exit, About and Help to this frame's own methods. The lambdas capture this, and the table
// is a member, so the bindings live exactly as long as the frame.
CMainFrame::CMainFrame(CAppState& app, IShellHost& host, IShellPlatform& platform)
    : m_app(app)
    , m_host(host)
    , m_platform(platform)
{
    m_commands.wire(cmd::Exit, "exitProgram", [this] { exitProgram(); });
    m_commands.wire(cmd::About, "showAbout", [this] { showAbout(); });
    m_commands.wire(cmd::Help, "showHelp", [this] { showHelp(); });
}

// When the window cannot be made or the engine cannot be loaded, this returns false at once and
// skips every later step, so trace() then ends with the last step that was completed.
bool CMainFrame::startUp(const StartOptions& options)
{
    step("program folder");
    // Files an older installation left beside the program.
    for (const char* old : {"QuillEngine.dll", "move1.wav", "move2.wav", "move3.wav", "move4.wav"}) {
        // The error_code overload reports instead of throwing, so a file that is absent or cannot
        // be removed is skipped without stopping start-up.
        std::error_code ec;
        std::filesystem::remove(options.programFolder / old, ec);
    }
    step("older installation files");

    m_window = m_platform.createWindow(*this);
    // With no window nothing further can run, because every later step uses m_window.
    if (!m_window)
        return false;
    m_host.windowCreated(*m_window);
    m_window->setTitle(ProgramTitle);
    step("main window");

    m_host.prepareEngineLink();
    m_window->setTimer(timer::Display, timer::DisplayPeriod);
    step("engine link and timer 100");

    std::error_code ec;
    // File types are registered only when no installed desktop entry is named or the named one is
    // absent. An error from exists counts as absent. registerFileTypes' result is ignored, so
    // start-up goes on either way.
    if (options.installedDesktopEntry.empty() || !std::filesystem::exists(options.installedDesktopEntry, ec))
        registerFileTypes(options.dataFolder, options.programPath);
    step("file types");

    openDocument(options.document);
    step("command line");

    m_host.loadBoardBitmaps();
    step("board bitmaps");

    if (m_app.general.flipBoard)
        m_window->setButtonState(cmd::FlipBoard, {true, true});
    // A stored index of 1 is set back to 0 and the ToggleLayout command is sent. The layout change
    // is then made by that command's own handling instead of by using the stored value directly.
    if (m_app.layoutIndex == 1) {
        m_app.layoutIndex = 0;
        onCommand(cmd::ToggleLayout);
    }
    updateToggleButton();
    step("flip and layout");

    m_platform.showWindow();
    // Called explicitly once the window is shown, so the screen size and layout index are read
    // from the visible window.
    onSize(m_window->clientSize());
    m_window->invalidateAll(true);
    m_window->update();
    step("window shown");

    m_host.createDatabases();
    m_window->setButtonState(cmd::TakeBack, {false, false});
    m_window->setButtonState(cmd::Forward, {false, false});
    step("databases");

    m_host.restoreAutosavedGame();
    step("autosaved game");

    m_app.readLevel();
    step("level");

    if (m_app.general.dgtPort != 0)
        m_host.startDgt();
    step("dgt board");

    // By this point the databases, the autosaved game and the DGT board may already be set up when
    // false is returned.
    if (!m_host.loadEngine())
        return false;
    m_host.startEngineThread();
    // Set only after the thread has started, because finishClosing and onHibernate wait for the
    // thread only while this is true.
    m_engineRunning = true;
    m_window->invalidateAll(false);
    // Uses the same condition as startDgt, so the DGT poll timer runs only when a port is
    // configured.
    if (m_app.general.dgtPort != 0)
        m_window->setTimer(timer::Dgt, timer::DgtPeriod);
    restartKeepAlive();
    step("engine");
    return true;
}

void CMainFrame::openDocument(const std::string& document)
{
    if (document.empty())
        return;
    std::string path;
    // classifyDocument fills path. A book becomes the BookFilename setting, a PGN file is opened
    // by the host, and None or Other are dropped.
    switch (classifyDocument(document, path)) {
    case DocumentKind::Book:
        m_app.settings().setString(SettingName::BookFilename, path);
        break;
    case DocumentKind::Pgn:
        m_host.openPgnFile(path);
        break;
    case DocumentKind::None:
    case DocumentKind::Other:
        break;
    }
}

void CMainFrame::onSecondStart(const std::string& message)
{
    if (!m_window)
        return;
    m_window->bringToFront();
    // Only "raise " followed by at least one more character opens a document: "raise games.pgn"
    // passes "games.pgn". A bare "raise " or any other message only brings the window to the
    // front.
    if (message.rfind("raise ", 0) == 0 && message.size() > 6)
        openDocument(message.substr(6));
}

void CMainFrame::updateToggleButton()
{
    if (!m_window)
        return;
    // An index outside 0..LayoutCount-1 reads as not pressed instead of indexing LayoutTable. The
    // second state is always passed as true.
    const bool pressed = m_app.layoutIndex >= 0 && m_app.layoutIndex < LayoutCount
        && LayoutTable[static_cast<std::size_t>(m_app.layoutIndex)].togglePressed == 1;
    m_window->setButtonState(cmd::ToggleLayout, {pressed, true});
}

void CMainFrame::onPaint(CCanvas& canvas, const Rect& dirty)
{
    m_host.paint(canvas, dirty);
}

bool CMainFrame::onHold(Point p)
{
    // A hold on the board is the host's to decide. Anywhere else a popup menu opens, chosen by
    // whether a replay runs, and the hold counts as handled.
    if (m_host.isOnBoard(p))
        return m_host.holdOnBoard(p);
    if (!m_window)
        return false;
    m_window->showPopupMenu(popupMenuShown(m_host.replayRunning()), p);
    return true;
}

void CMainFrame::onCommand(int id)
{
    // A tool button sends the command it stands for; 397 and 398 are commands themselves.
    for (const ToolButtonDef& b : toolButtonDefs())
        if (b.id == id && b.command != id) {
            // The first tool button with this id whose command differs from it wins. Ids with no
            // such button, or with a button that carries its own id, are dispatched unchanged
            // below.
            m_commands.dispatch(b.command);
            return;
        }
    m_commands.dispatch(id);
}

bool CMainFrame::onKey(Key key)
{
    const auto command = acceleratorCommand(key);
    // Keys with no accelerator return false, so the caller may handle them.
    if (!command)
        return false;
    onCommand(*command);
    return true;
}

void CMainFrame::onSize(Size)
{
    if (!m_window)
        return;
    // The client size passed in is not used. The screen size is read again, the layout is
    // reselected, and the toolbar buttons are rebuilt for it.
    m_app.screen = m_window->screenSize();
    m_app.layoutIndex = selectLayoutIndex(m_app.layoutIndex, 0, m_app.screen.width, m_app.screen.height);
    m_host.createToolbarButtons();
    updateToggleButton();
    m_window->invalidateAll(true);
}

void CMainFrame::onActivate(bool active)
{
    m_active = active;
    // Restarts the engine only when onHibernate ended it, and never once exiting has begun.
    if (active && m_restartEngineOnActivate && !m_exiting) {
        m_restartEngineOnActivate = false;
        m_host.startEngineThread();
        m_engineRunning = true;
    }
}

void CMainFrame::onHibernate()
{
    // Waits for the thread to end before clearing m_engineRunning, so activation cannot start a
    // second thread while the first still runs.
    if (m_active || !m_engineRunning || m_exiting)
        return;
    m_host.tellEngineThreadToEnd();
    m_host.waitForEngineThread();
    m_engineRunning = false;
    m_restartEngineOnActivate = true;
}

void CMainFrame::onHelp()
{
    m_platform.help().show("Main_Contents");
}

void CMainFrame::onTimer(int id)
{
    if (!m_window)
        return;
    if (timer::isOneShot(id)) {
        // Try again on the next tick while something else has the board.
        if (m_host.animationRunning() || m_app.modalDialogOpen())
            return;
        // Killed before its handler runs, so a one-shot timer's work happens once for each time it
        // is armed.
        m_window->killTimer(id);
    }
    switch (id) {
    case timer::Display:
        m_host.repaintStatus();
        break;
    case timer::Animation:
        m_host.animationStep();
        break;
    case timer::Replay:
        // Ticks that arrive after a replay has stopped are ignored.
        if (m_host.replayRunning())
            m_host.replayStep();
        break;
    case timer::Dgt:
        m_host.pollDgt();
        break;
    case timer::TrainingMove:
        m_host.trainingMove();
        break;
    case timer::TrainingSolved:
        m_host.trainingSolved();
        break;
    case timer::KeepAlive:
        m_platform.keepAlive().poke();
        break;
    default:
        // Any id not listed here goes to the host's feature timers.
        m_host.featureTimer(id);
        break;
    }
}

void CMainFrame::onCloseRequest()
{
    // A close from the desktop goes through Exit, so it gets the closing animation and the
    // autosave.
    onCommand(cmd::Exit);
}

void CMainFrame::onDrawItem(int id, CCanvas& canvas, bool pressed)
{
    // Only ids in the tool-button range are drawn; other owner-drawn items are left alone.
    if (id >= cmd::FirstToolButton && id <= cmd::LastToolButton)
        m_host.drawToolButton(id, canvas, pressed);
}

Answer CMainFrame::messageBox(std::string_view text, Buttons buttons, BoxIcon icon)
{
    // The scope object keeps the modal flag set while the box is open, and onTimer postpones
    // one-shot timers while that flag is set.
    CModalScope modal(m_app);
    return m_platform.dialogs().messageBox(text, ProgramTitle, buttons, icon);
}

std::string CMainFrame::aboutDialogName() const
{
    const int row = m_app.layoutIndex;
    // Layout rows 3, 5, 10 and 12 take "aboutbox240". Every other index takes "aboutbox",
    // including one out of range.
    return (row == 3 || row == 5 || row == 10 || row == 12) ? "aboutbox240" : "aboutbox";
}

std::vector<std::string> CMainFrame::aboutLines()
{
    char hash[64];
    // snprintf truncates to the 64-byte buffer, and the table size is converted to int for %d.
    std::snprintf(hash, sizeof hash, "Hashsize %d KB", static_cast<int>(m_app.general.hashTableSize));
    return {"Quillmarsh 0.1, chess for pen and desktop", hash, "Chessengine " + m_app.engineName,
        "Openingbook " + m_host.bookShortName()};
}

void CMainFrame::showAbout()
{
    CModalScope modal(m_app);
    m_platform.dialogs().infoDialog(aboutDialogName(), "About Quillmarsh", aboutLines(), Buttons::OkCancel);
}

void CMainFrame::showHelp()
{
    // A running replay is stopped and its timer killed before help is shown.
    if (m_host.replayRunning()) {
        m_host.stopReplay();
        if (m_window)
            m_window->killTimer(timer::Replay);
    }
    m_platform.help().show("Main_Contents");
}

void CMainFrame::exitProgram()
{
    // A second call, or a call with no window, does nothing. Search, engine and training are told
    // to stop, but the engine thread is waited for only in finishClosing.
    if (m_exiting || !m_window)
        return;
    m_exiting = true;
    m_host.stopReplay();
    m_window->killTimer(timer::Replay);
    m_app.mayPlayResult = false;
    m_host.stopSearch();
    m_host.tellEngineThreadToEnd();
    m_host.stopTraining();

    // The closing animation: a rectangle growing from the centre in twenty
    // steps; the game is autosaved at the step before last, so the user sees
    // the program busy while it saves.
    const Size client = m_window->clientSize();
    // For a 240x320 client, n = 19 draws the rectangle from (114,152) to (126,168) and n = 0 draws
    // the whole client. With 20 frames at 50 ms each, closing takes about a second plus the
    // autosave.
    for (int n = 19; n >= 0; --n) {
        m_window->drawNow([&](CCanvas& c) {
            c.setPen(Pen{});
            c.setBrush(Brush{});
            c.rectangle({n * client.width / 40, n * client.height / 40, client.width - n * client.width / 40,
                client.height - n * client.height / 40});
        });
        // Saves after the second-to-last frame is drawn.
        if (n == 1)
            m_host.autosave();
        m_platform.clock().sleepMs(50);
    }
    finishClosing();
}

void CMainFrame::closeWithoutSaving()
{
    if (m_exiting || !m_window)
        return;
    m_exiting = true;
    // Turning off the settings write makes shutdown skip saveLevelSettings. Replay and training
    // are not stopped on this path.
    m_app.setWriteSettingsAtExit(false);
    m_app.mayPlayResult = false;
    m_host.stopSearch();
    m_host.tellEngineThreadToEnd();
    finishClosing();
}

void CMainFrame::finishClosing()
{
    // Callers have already checked that m_window is not null. The engine thread is waited for only
    // when one was started and not already ended by hibernation.
    if (m_engineRunning) {
        m_host.waitForEngineThread();
        m_engineRunning = false;
    }
    m_host.closeDgt();
    m_window->close();
}

void CMainFrame::restartKeepAlive()
{
    if (!m_window)
        return;
    // Called again whenever the "Keep alive" setting changes, so the timer follows it.
    if (m_app.general.keepAlive)
        m_window->setTimer(timer::KeepAlive, timer::KeepAlivePeriod);
    else
        m_window->killTimer(timer::KeepAlive);
}

void CMainFrame::shutdown()
{
    // Runs after the event loop. The timers are killed explicitly, and the level settings are
    // saved unless closeWithoutSaving turned the settings write off.
    m_host.deleteDatabases();
    if (m_window) {
        m_window->killTimer(timer::Display);
        m_window->killTimer(timer::KeepAlive);
        m_window->killTimer(timer::Dgt);
    }
    if (m_app.writesSettingsAtExit())
        saveLevelSettings(m_app.settings(), m_app.level);
}

} // namespace qm
