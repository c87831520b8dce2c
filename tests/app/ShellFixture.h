#pragma once
// The program, or its main frame alone, on the headless platform, in a
// temporary settings folder.

#include "app/program/Program.h"
#include "app/settings/RegistrySettings.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ShellTables.h"
#include "app/state/AppState.h"
#include "platform/PosixSerialPort.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedDialogs.h"
#include "platform/headless/ScriptedFileDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace qm::test {

inline std::filesystem::path freshFolder(const std::string& name)
{
    const auto dir = std::filesystem::path(QM_BINARY_DIR) / "test-homes" / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The headless platform: a window drawing into memory on a manual clock,
// scripted dialogs, a counting keep-alive, no sound and no engine library;
// the resources are the source tree's.
class CHeadlessPlatform final : public IShellPlatform {
public:
    CHeadlessPlatform(Size screen, CManualClock& clock, CScriptedDialogs& dialogs, CCountingKeepAlive& keepAlive,
        CScriptedFileDialogs& files, std::filesystem::path documents)
        : m_screen(screen)
        , m_clock(clock)
        , m_dialogs(dialogs)
        , m_keepAlive(keepAlive)
        , m_files(files)
        , m_documents(std::move(documents))
    {
    }

    IWindowHost* createWindow(IWindowHandler& handler) override
    {
        m_window = std::make_unique<CHeadlessWindow>(m_screen, menuBarHeightFor(m_screen.width), m_clock);
        m_window->setHandler(&handler);
        return m_window.get();
    }
    void showWindow() override { }
    IDialogs& dialogs() override { return m_dialogs; }
    IHelpViewer& help() override { return m_dialogs; }
    IFileDialogs& fileDialogs() override { return m_files; }
    IKeepAlive& keepAlive() override { return m_keepAlive; }
    IClock& clock() override { return m_clock; }
    std::unique_ptr<ISerialPort> makeSerialPort() override { return std::make_unique<CPosixSerialPort>(); }
    IUiQueue& uiQueue() override { return m_uiQueue; }
    // What the engine thread handed over runs when the test pumps it.
    CPumpedUiQueue& pumpedQueue() { return m_uiQueue; }
    std::filesystem::path resourceFolder() const override
    {
        return std::filesystem::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "resources";
    }
    std::filesystem::path documentsFolder() const override { return m_documents; }

    CHeadlessWindow* window() { return m_window.get(); }

private:
    Size m_screen;
    CManualClock& m_clock;
    CScriptedDialogs& m_dialogs;
    CCountingKeepAlive& m_keepAlive;
    CScriptedFileDialogs& m_files;
    std::filesystem::path m_documents;
    CPumpedUiQueue m_uiQueue;
    std::unique_ptr<CHeadlessWindow> m_window;
};

class ShellTest : public testing::Test {
protected:
    std::filesystem::path home;
    CManualClock clock;
    CScriptedDialogs dialogs;
    CCountingKeepAlive keepAlive;
    CScriptedFileDialogs files;
    std::unique_ptr<CAppState> app;
    std::unique_ptr<CHeadlessPlatform> platform;
    // The whole program (makeProgram), or the frame alone on a host of the
    // test's own (makeFrame); the window exists once start-up has made it.
    std::unique_ptr<CProgram> program;
    std::unique_ptr<CMainFrame> frameAlone;
    CMainFrame* frame = nullptr;
    CHeadlessWindow* window = nullptr;

    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        home = freshFolder(std::string(info->test_suite_name()) + "." + info->name());
    }
    void TearDown() override
    {
        resetAll();
        std::filesystem::remove_all(home);
    }
    // The program or frame, then the window, then the state (its settings
    // are written last).
    void resetAll()
    {
        program.reset();
        frameAlone.reset();
        frame = nullptr;
        window = nullptr;
        platform.reset();
        app.reset();
    }

    std::unique_ptr<CSettings> settingsStore()
    {
        return std::make_unique<CRegistrySettings>(home / "config", CRegistrySettings::SettingsKey);
    }
    void makeState(Size screen)
    {
        app = std::make_unique<CAppState>(settingsStore(), screen);
        platform = std::make_unique<CHeadlessPlatform>(screen, clock, dialogs, keepAlive, files, home / "docs");
    }
    // The main frame alone, asking `host`.
    void makeFrame(IShellHost& host, Size screen = {240, 320})
    {
        makeState(screen);
        frameAlone = std::make_unique<CMainFrame>(*app, host, *platform);
        frame = frameAlone.get();
    }
    // The program as it runs, with every feature.
    void makeProgram(Size screen = {240, 320})
    {
        makeState(screen);
        program = std::make_unique<CProgram>(*app, *platform);
        frame = &program->frame();
    }
    CMainFrame::StartOptions startOptions(const std::string& document = "")
    {
        CMainFrame::StartOptions o;
        o.programFolder = home / "program";
        o.programPath = home / "program" / "quillmarsh";
        o.dataFolder = home / "data";
        o.engineFolders = {o.programFolder.string()};
        o.document = document;
        std::filesystem::create_directories(o.programFolder);
        return o;
    }
    bool start(const std::string& document = "")
    {
        const bool started
            = program ? program->startUp(startOptions(document)) : frame->startUp(startOptions(document));
        window = platform->window();
        return started;
    }
};

} // namespace qm::test
