#pragma once
// The Qt platform of the program: the main window, its dialogs, the
// keep-alive, the clock, ALSA sound, dlopen and the serial lines; and the
// script driver's target on it.

#include "app/program/ProgramScriptTarget.h"
#include "app/shell/ShellPlatform.h"
#include "engine/DynamicLibrary.h"
#include "platform/Bitmap.h"
#include "platform/alsa/AlsaSoundSink.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFileDialogs.h"
#include "platform/qt/QtKeepAlive.h"
#include "platform/qt/QtMainWindow.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace qm {

// Runs the event loop for ms milliseconds.
void spin(int ms);

// Posted work runs in the Qt event loop, also in the nested loops of modal
// dialogs (the work looks whether one is open).
class CQtUiQueue final : public IUiQueue {
public:
    void post(std::function<void()> work) override;
};

class CQtPlatform final : public IShellPlatform {
public:
    // `driven`: a script or a screenshot run, which nobody watches.
    // The program's resources (bitmaps/, sounds/, announce/, the help file) are in `resources`.
    CQtPlatform(Size screen, int scale, bool driven, std::filesystem::path resources);
    // The frame that handled the window is gone by now: nothing more reaches it.
    ~CQtPlatform() override
    {
        if (m_window)
            m_window->setHandler(nullptr);
    }

    IWindowHost* createWindow(IWindowHandler& handler) override;
    void showWindow() override { m_window->show(); }
    IDialogs& dialogs() override { return m_dialogs; }
    IHelpViewer& help() override { return m_dialogs; }
    IFileDialogs& fileDialogs() override { return m_files; }
    IKeepAlive& keepAlive() override { return m_keepAlive; }
    IClock& clock() override { return m_clock; }
    ISoundSink* sound() override { return &m_sound; }
    IDynamicLoader* libraryLoader() override { return &m_loader; }
    IUiQueue& uiQueue() override { return m_uiQueue; }
    std::unique_ptr<ISerialPort> makeSerialPort() override;
    std::filesystem::path resourceFolder() const override { return m_folder; }
    std::filesystem::path documentsFolder() const override;

    CQtMainWindow* window() { return m_window.get(); }
    CQtDialogs& qtDialogs() { return m_dialogs; }
    CQtFileDialogs& qtFileDialogs() { return m_files; }
    // The window has closed (the event loop is ending).
    bool closed() const { return m_closed; }

private:
    Size m_screen;
    int m_scale;
    std::filesystem::path m_folder;
    CQtDialogs m_dialogs;
    CQtFileDialogs m_files;
    CQtKeepAlive m_keepAlive;
    CSystemClock m_clock;
    CAlsaSoundSink m_sound;
    CSystemLoader m_loader;
    CQtUiQueue m_uiQueue;
    std::optional<CBitmap> m_barIcons16, m_barIcons32;
    std::unique_ptr<CQtMainWindow> m_window;
    bool m_closed = false;
};

class CQtScriptTarget final : public CProgramScriptTarget {
public:
    CQtScriptTarget(CProgram& program, CQtPlatform& platform)
        : CProgramScriptTarget(program)
        , m_platform(platform)
    {
    }
    void answer(const DialogAnswer& a) override { m_platform.qtDialogs().pushAnswer(a); }
    void fileAnswer(const std::string& path) override { m_platform.qtFileDialogs().pushAnswer(path); }
    Menu lastPopup() override { return m_platform.window()->lastPopup(); }
    void waitMs(int ms) override { spin(ms); }
    void waitIdle() override;
    bool screenshot(const std::string& file, std::string& error) override;
    void resizeWindow(Size size) override;
    bool windowScreenshot(const std::string& file, std::string& error) override;
    bool finished() override { return m_platform.closed(); }

protected:
    void beforeInput() override { m_platform.window()->closePopup(); }
    void settle() override { spin(0); }
    void pen(PenStep step, Point p) override { m_platform.window()->sendPen(step, p); }

private:
    CQtPlatform& m_platform;
};

} // namespace qm
