#pragma once
// CMainFrame: the main window's message handling, its timers, and the
// program's start-up and exit order, on the platform window interfaces.

#include "app/shell/ShellHost.h"
#include "app/shell/ShellPlatform.h"
#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qm {

class CMainFrame final : public IWindowHandler {
public:
    // The frame asks `host` for what its features do, and `platform` for the
    // window and the platform services.
    CMainFrame(CAppState& app, IShellHost& host, IShellPlatform& platform);

    CCommandTable& commands() { return m_commands; }
    CAppState& app() { return m_app; }
    IWindowHost* window() { return m_window; }

    // Start-up steps after the application state is built and the single
    // instance is settled; the platform makes the window and shows it.
    // Returns false when the program must end (no window, no engine). Each
    // step done is appended to the trace.
    struct StartOptions {
        std::filesystem::path programFolder;
        std::filesystem::path programPath;
        std::filesystem::path dataFolder; // where file types are registered
        // The installed program's desktop entry: when it is there, the package
        // has registered the file types and the program leaves them alone.
        std::filesystem::path installedDesktopEntry;
        // Where engines are listed from, the shipped engines' folder first.
        std::vector<std::string> engineFolders;
        std::string document; // from the command line
    };
    bool startUp(const StartOptions& options);
    const std::vector<std::string>& trace() const { return m_trace; }

    // Work after the event loop has ended.
    void shutdown();
    // The keep-alive timer (108) runs while "Keep alive" is on.
    void restartKeepAlive();
    bool exiting() const { return m_exiting; }

    // The message box under the program's title, with the modal flag set.
    Answer messageBox(std::string_view text, Buttons buttons = Buttons::Ok, BoxIcon icon = BoxIcon::None);
    // The three lines of the about box.
    std::vector<std::string> aboutLines();
    // The about box's template for the current layout row.
    std::string aboutDialogName() const;

    // A second start's message ("raise DOCUMENT"): the window comes to the
    // front and the document named opens as on the command line.
    void onSecondStart(const std::string& message);

    // The desktop's memory-pressure notice, where one exists (the handheld's
    // hibernate message): ignored in the foreground, else ends the engine
    // thread and marks it for restart on the next activation.
    void onHibernate();
    bool engineEndedByHibernate() const { return m_restartEngineOnActivate; }

    // IWindowHandler
    void onPaint(CCanvas& canvas, const Rect& dirty) override;
    void onPointerDown(Point p) override { m_host.pointerDown(p); }
    void onPointerMove(Point p) override { m_host.pointerMove(p); }
    void onPointerUp(Point p) override { m_host.pointerUp(p); }
    bool onHold(Point p) override;
    void onCommand(int id) override;
    bool onKey(Key key) override;
    void onSize(Size client) override;
    void onActivate(bool active) override;
    void onHelp() override;
    void onTimer(int id) override;
    void onCloseRequest() override;
    void onDrawItem(int id, CCanvas& canvas, bool pressed) override;

    // The commands built here.
    void exitProgram();
    // Closes the window at once, without the closing animation, the autosave
    // or the settings (a run that only looked, such as a screenshot).
    void closeWithoutSaving();
    void showAbout();
    void showHelp();

private:
    void step(const std::string& name) { m_trace.push_back(name); }
    // A book becomes the book setting, a PGN file is opened; others are ignored.
    void openDocument(const std::string& document);
    void updateToggleButton();
    // Waits for the engine thread, closes the DGT board and the window.
    void finishClosing();

    CAppState& m_app;
    IShellHost& m_host;
    IShellPlatform& m_platform;
    IWindowHost* m_window = nullptr;
    CCommandTable m_commands;
    std::vector<std::string> m_trace;
    bool m_exiting = false;
    bool m_active = true;
    bool m_restartEngineOnActivate = false;
    bool m_engineRunning = false;
};

} // namespace qm
