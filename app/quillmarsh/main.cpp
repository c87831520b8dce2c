// The Quillmarsh program: the command line, the Qt platform (QtPlatform.h)
// and the run loop around the composition root (CProgram).

#include "app/program/Program.h"
#include "app/quillmarsh/QtPlatform.h"
#include "app/settings/RegistrySettings.h"
#include "app/shell/CommandLine.h"
#include "app/shell/FileTypes.h"
#include "app/shell/ScreenLayouts.h"
#include "app/shell/Script.h"
#include "platform/SingleInstance.h"
#include "platform/System.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <iostream>

using namespace qm;

namespace {

bool haveDisplay()
{
    // Any of the three variables being set and non-empty counts, so a chosen Qt platform such as
    // offscreen runs without a display.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const CCommandLine line = CCommandLine::parse(args);
    // Exit codes: 0 for help, 2 for a bad command line or script file or an unwritable screenshot,
    // 1 for no display or failed start-up, and 3 for a driven second instance.
    if (line.help) {
        std::cout << usageText();
        return 0;
    }
    if (!line.error.empty()) {
        std::cerr << "quillmarsh: " << line.error << "\n" << usageText();
        return 2;
    }
    std::vector<CScriptLine> script;
    // The script is read before anything starts, so a bad script fails with status 2.
    if (std::string error; !line.scriptFile.empty() && !readScriptFile(line.scriptFile, script, error)) {
        std::cerr << "quillmarsh: " << error << "\n";
        return 2;
    }
    const bool driven = !line.scriptFile.empty() || !line.screenshotFile.empty();
    if (!haveDisplay()) {
        if (!driven) {
            std::cerr << "quillmarsh: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                         "Run it on a desktop, or under a virtual X server:\n"
                         "    xvfb-run -a quillmarsh\n"
                         "or without any window for checks: quillmarsh --screenshot shot.png\n";
            return 1;
        }
        // This must be set before QApplication is built, because that is when Qt picks its
        // platform. Only driven runs fall back to offscreen.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    // The program ends through the window's closed signal, not when Qt sees the last window close.
    QApplication::setQuitOnLastWindowClosed(false);

    const QRect desktop
        = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 240, 320);
    auto settings
        = std::make_unique<CRegistrySettings>(CRegistrySettings::defaultRoot(), CRegistrySettings::SettingsKey);
    const Size screen = chooseScreen(line.screen, *settings, {desktop.width(), desktop.height()});
    // Driven runs always use scale 1, whatever the desktop.
    const int scale = driven ? 1 : scaleFactorFor(screen, {desktop.width(), desktop.height()});

    // 1. The application state.
    CAppState app(std::move(settings), screen);

    // 2. Single instance.
    CSingleInstance instance;
    std::string document;
    classifyDocument(line.document, document);
    // A second instance sends "raise " plus the classified document to the first one and stops
    // without writing settings. A driven run also reports this, with status 3.
    if (instance.claim(CSingleInstance::defaultSocketPath(), "raise " + document) == CSingleInstance::Role::Second) {
        app.setWriteSettingsAtExit(false);
        if (driven) {
            std::cerr << "quillmarsh: another Quillmarsh is running; it was brought to the front\n";
            return 3;
        }
        return 0;
    }

    // 3. The program on the Qt platform, and its start-up steps.
    const CProgramFiles files = programFiles();
    CQtPlatform platform(screen, scale, driven, files.resources);
    CProgram program(app, platform);
    CMainFrame::StartOptions options;
    options.programFolder = files.program;
    options.programPath = programPath();
    options.dataFolder = userDataFolder();
    options.installedDesktopEntry = files.desktopEntry;
    options.engineFolders = files.engineFolders();
    options.document = line.document;
    if (!program.startUp(options)) {
        // Shutdown runs even when start-up fails.
        program.shutdown();
        return 1;
    }

    std::unique_ptr<QSocketNotifier> notifier;
    // Messages from later instances are read when the socket becomes readable, and each one is
    // passed to the frame.
    if (instance.fd() >= 0) {
        notifier = std::make_unique<QSocketNotifier>(instance.fd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &qapp, [&] {
            for (const std::string& m : instance.takeMessages())
                program.frame().onSecondStart(m);
        });
    }

    int status = 0;
    if (!line.screenshotFile.empty()) {
        // Pending events run once before the grab.
        spin(0);
        if (!platform.window()->grabScreen().save(QString::fromStdString(line.screenshotFile), "PNG")) {
            std::cerr << "quillmarsh: cannot write " << line.screenshotFile << "\n";
            status = 2;
        }
        // The window closes without saving, whether or not the image was written.
        program.frame().closeWithoutSaving();
    } else if (!line.scriptFile.empty()) {
        CQtScriptTarget target(program, platform);
        // The script starts from inside the event loop once exec runs, because its waits spin
        // nested loops. If it leaves the window open, the program is exited so that exec returns.
        QTimer::singleShot(0, &qapp, [&] {
            status = runScript(script, target, std::cout, std::cerr);
            if (!platform.closed())
                program.frame().exitProgram();
        });
        QApplication::exec();
    } else {
        QApplication::exec();
    }
    // Reached on every path that started the program.
    program.shutdown();
    return status;
}
