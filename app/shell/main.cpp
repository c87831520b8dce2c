// The Quillmarsh program: the shell on the Qt platform.

#include "app/settings/GeneralSettings.h"
#include "app/settings/RegistrySettings.h"
#include "app/shell/AppState.h"
#include "app/shell/BoardLink.h"
#include "app/shell/CommandLine.h"
#include "app/shell/FileTypes.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ScreenLayouts.h"
#include "app/shell/ShellScriptTarget.h"
#include "app/shell/ShellTables.h"
#include "engine/EngineLoader.h"
#include "platform/Bitmap.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "platform/System.h"
#include "platform/alsa/AlsaSoundSink.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtKeepAlive.h"
#include "platform/qt/QtMainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <iostream>

using namespace qm;

namespace {

// A display counts as present when any of these variables is set and non-empty. QT_QPA_PLATFORM
// alone is enough, and main sets it for a driven run that has no display.
bool haveDisplay()
{
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s)
            return true;
    return false;
}

// Runs the event loop for ms milliseconds.
void spin(int ms)
{
    // A nested event loop ended by a single-shot timer, so timers, events and repaints keep
    // running while the caller waits. A negative ms is clamped to 0, which only handles what is
    // already queued.
    QEventLoop loop;
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs a script against the Qt window. Dialog answers are queued in the Qt dialogs ahead of the
// dialog that takes them, the waits spin the event loop, and the `closed` flag shared with main
// ends the script once the window has closed.
class CQtScriptTarget final : public CShellScriptTarget {
public:
    CQtScriptTarget(CMainFrame& frame, CQtMainWindow& window, CQtDialogs& dialogs, bool& closed)
        : CShellScriptTarget(frame)
        , m_window(window)
        , m_dialogs(dialogs)
        , m_closed(closed)
    {
    }
    void answer(const DialogAnswer& a) override { m_dialogs.pushAnswer(a); }
    Menu lastPopup() override { return m_window.lastPopup(); }
    void waitMs(int ms) override { spin(ms); }
    void waitIdle() override
    {
        // Idle: no animation, no replay, no engine search; bounded so a
        // script cannot hang on a feature that never settles.
        QElapsedTimer t;
        t.start();
        CAppState& a = m_frame.app();
        spin(0);
        // A running analysis mode also counts as busy, so after analysis starts this loop waits
        // the full 60 s unless the window closes first.
        while ((a.animationRunning || a.replayRunning || a.hintOrThreatRunning || a.analysisMode) && t.elapsed() < 60000
            && !m_closed)
            spin(20);
        m_window.paintPending();
    }
    bool screenshot(const std::string& file, std::string& error) override
    {
        if (!m_window.grabScreen().save(QString::fromStdString(file), "PNG")) {
            error = "cannot write " + file;
            return false;
        }
        return true;
    }
    bool finished() override { return m_closed; }

protected:
    void beforeInput() override { m_window.closePopup(); }
    void settle() override { spin(0); }

private:
    CQtMainWindow& m_window;
    CQtDialogs& m_dialogs;
    bool& m_closed;
};

} // namespace

int main(int argc, char** argv)
{
    // The program name is dropped. A help request (exit 0) or a parse error (exit 2, with the
    // usage text on stderr) ends the program before any Qt or settings work.
    std::vector<std::string> args(argv + 1, argv + argc);
    const CCommandLine line = CCommandLine::parse(args);
    if (line.help) {
        std::cout << usageText();
        return 0;
    }
    if (!line.error.empty()) {
        std::cerr << "quillmarsh: " << line.error << "\n" << usageText();
        return 2;
    }
    std::vector<CScriptLine> script;
    if (!line.scriptFile.empty()) {
        std::ifstream in(line.scriptFile);
        if (!in) {
            std::cerr << "quillmarsh: cannot read " << line.scriptFile << "\n";
            return 2;
        }
        std::string error;
        if (!parseScript(in, script, error)) {
            std::cerr << "quillmarsh: " << line.scriptFile << ": " << error << "\n";
            return 2;
        }
    }
    // A driven run has a script or a screenshot. It may run without a display on Qt's offscreen
    // platform, uses scale 1 and unattended dialogs, and exits with 3 when it is a second start.
    const bool driven = !line.scriptFile.empty() || !line.screenshotFile.empty();
    if (!haveDisplay()) {
        if (!driven) {
            std::cerr << "quillmarsh: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                         "Run it on a desktop, or under a virtual X server:\n"
                         "    xvfb-run -a quillmarsh\n"
                         "or without any window for checks: quillmarsh --screenshot shot.png\n";
            return 1;
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    QApplication::setQuitOnLastWindowClosed(false);

    const QRect desktop
        = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 240, 320);
    auto settings
        = std::make_unique<CRegistrySettings>(CRegistrySettings::defaultRoot(), CRegistrySettings::SettingsKey);
    // The screen size comes from the command line, else from the stored ScreenSize setting if it
    // parses, else from a default for the desktop; without a primary screen the desktop is taken
    // as 240 by 320.
    std::optional<Size> screen = line.screen;
    if (!screen) {
        std::string stored;
        if (settings->getString("ScreenSize", stored))
            screen = parseScreenSize(stored);
    }
    if (!screen)
        screen = defaultScreen({desktop.width(), desktop.height()});
    const int scale = driven ? 1 : scaleFactorFor(*screen, {desktop.width(), desktop.height()});

    // 1. The application state.
    CAppState app(std::move(settings), *screen);

    // 2. Single instance.
    CSingleInstance instance;
    // The classified document goes out with the raise message, so a second start hands its file to
    // the running program, which reads it in the notifier handler below.
    std::string document;
    classifyDocument(line.document, document);
    if (instance.claim(CSingleInstance::defaultSocketPath(), "raise " + document) == CSingleInstance::Role::Second) {
        // A second start must not write its settings over those of the running program at exit.
        app.setWriteSettingsAtExit(false);
        if (driven) {
            std::cerr << "quillmarsh: another Quillmarsh is running; it was brought to the front\n";
            return 3;
        }
        return 0;
    }

    const std::filesystem::path folder = programFolder();
    CQtDialogs* dialogsPtr = nullptr;
    CQtKeepAlive keepAlive;
    CSystemClock clock;
    // The move clips are installed beside the program, in sounds/.
    CAlsaSoundSink sound(folder / "sounds");
    // The dialogs need the window as parent and the frame needs the dialogs:
    // they are made together in the window factory below.
    struct Late : IDialogs, IHelpViewer {
        // Every call goes through dialogsPtr, which the window factory sets. Only show tests it,
        // and it answers false while dialogsPtr is still null.
        CQtDialogs** d;
        Answer messageBox(std::string_view t, std::string_view ti, Buttons b, BoxIcon i) override
        {
            return (*d)->messageBox(t, ti, b, i);
        }
        Answer infoDialog(std::string_view n, std::string_view t, const std::vector<std::string>& l, Buttons b) override
        {
            return (*d)->infoDialog(n, t, l, b);
        }
        int formDialog(FormDialog& form) override { return (*d)->formDialog(form); }
        bool canvasDialog(const CanvasDialog& dialog, ICanvasDialogContent& content) override
        {
            return (*d)->canvasDialog(dialog, content);
        }
        bool show(std::string_view a) override { return *d && (*d)->show(a); }
    } late;
    late.d = &dialogsPtr;
    CMainFrame frame(app, {late, late, keepAlive, clock, &sound});

    std::unique_ptr<CQtMainWindow> window;
    std::unique_ptr<CBoardLink> board;
    std::unique_ptr<CQtDialogs> dialogs;
    std::optional<CBitmap> barIcons;
    bool closed = false;
    const int bar = menuBarHeightFor(screen->width);
    const int iconSize = barIconSizeFor(screen->width);
    // The icon size follows the bar: 32 when the screen is wider than 320, else 16. An empty
    // barIcons reaches the window as a null pointer.
    barIcons = CBitmap::load(folder / "bitmaps" / (iconSize == 32 ? "menubar32.png" : "menubar16.png"));

    // The engine library; its thread and searches are the engine session's.
    CSystemLoader loader;
    std::unique_ptr<CEnginePlugin> engine;
    // This hook is installed before startUp and uses window, so it must run after the window
    // factory. On failure the user sees the message box, and false ends the program.
    frame.hooks().loadEngine = [&] {
        LoadFailure failure;
        std::string tried;
        if (loadEngineNamed(loader, folder.string(), app.general.engineName, engine, failure, tried)
            != LoadResult::Loaded) {
            frame.messageBox(loadFailureMessage(tried, failure.error), Buttons::Ok, BoxIcon::Error);
            return false;
        }
        app.engineName = engine->engineName();
        window->setTitle(engineWindowTitle(app.engineName));
        return true;
    };

    CMainFrame::StartOptions options;
    options.programFolder = folder;
    options.programPath = programPath();
    options.dataFolder = userDataFolder();
    options.document = line.document;
    // startUp calls the first lambda to make the window and the second to show it and size the
    // frame. Inside the factory, the window gets its handler before the board link and dialogs are
    // built, and dialogsPtr is set last; from then on, late reaches the real dialogs.
    const bool started = frame.startUp(
        options,
        [&]() -> IWindowHost* {
            window = std::make_unique<CQtMainWindow>(
                *screen, scale, bar, menuBarMenus(), menuBarButtons(), barIcons ? &*barIcons : nullptr, iconSize);
            window->setHandler(&frame);
            board = std::make_unique<CBoardLink>(frame, *window, late, clock, folder / "bitmaps");
            // Closing the window sets closed, which ends a running script, and quits the event
            // loop. Quitting when the last window closes is turned off above.
            QObject::connect(window.get(), &CQtMainWindow::closed, &qapp, [&] {
                closed = true;
                QApplication::quit();
            });
            dialogs = std::make_unique<CQtDialogs>(window.get(), folder / "Quillmarsh.htm");
            dialogs->setUnattended(driven);
            dialogs->setScreen(scale);
            dialogsPtr = dialogs.get();
            return window.get();
        },
        [&] {
            window->show();
            frame.onSize(window->clientSize());
        });
    // A failed start-up still runs shutdown before exiting with 1.
    if (!started) {
        frame.shutdown();
        return 1;
    }

    std::unique_ptr<QSocketNotifier> notifier;
    if (instance.fd() >= 0) {
        notifier = std::make_unique<QSocketNotifier>(instance.fd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &qapp, [&] {
            for (const std::string& m : instance.takeMessages()) {
                window->bringToFront();
                // A message is "raise " followed by a document path. A book becomes the book
                // setting and a PGN file is opened; an empty path or another kind only brings the
                // window to the front.
                if (m.rfind("raise ", 0) == 0 && m.size() > 6) {
                    std::string path;
                    switch (classifyDocument(m.substr(6), path)) {
                    case DocumentKind::Book:
                        app.settings().setString(SettingName::BookFilename, path);
                        break;
                    case DocumentKind::Pgn:
                        frame.hooks().openPgnFile(path);
                        break;
                    default:
                        break;
                    }
                }
            }
        });
    }

    int status = 0;
    // One spin lets the first paint happen, then the grab is saved and the frame closes without
    // saving. No event loop runs in this mode.
    if (!line.screenshotFile.empty()) {
        spin(0);
        if (!window->grabScreen().save(QString::fromStdString(line.screenshotFile), "PNG")) {
            std::cerr << "quillmarsh: cannot write " << line.screenshotFile << "\n";
            status = 2;
        }
        frame.closeWithoutSaving();
    } else if (!script.empty() || !line.scriptFile.empty()) {
        CQtScriptTarget target(frame, *window, *dialogs, closed);
        QTimer::singleShot(0, &qapp, [&] {
            status = runScript(script, target, std::cout, std::cerr);
            if (!closed)
                frame.exitProgram();
        });
        QApplication::exec();
    } else {
        QApplication::exec();
    }
    // shutdown runs while the board link and window still exist, and the link is destroyed before
    // the window it was built on.
    frame.shutdown();
    board.reset();
    window.reset();
    return status;
}
