#pragma once
// IShellPlatform: the platform the program runs on, as the frame and the
// program's features use it: the Qt platform in the program
// (app/quillmarsh/main.cpp), the headless one in the tests.

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/SerialPort.h"
#include "platform/Sound.h"
#include "platform/System.h"
#include "platform/UiQueue.h"
#include "platform/Window.h"

#include <filesystem>
#include <memory>

namespace qm {

class IDynamicLoader;

class IShellPlatform {
public:
    virtual ~IShellPlatform() = default;

    // Makes the main window, not shown yet, sending its events to `handler`;
    // null ends the program.
    virtual IWindowHost* createWindow(IWindowHandler& handler) = 0;
    // Shows the window createWindow made.
    virtual void showWindow() = 0;

    // Boxes and dialogs (usable before the window exists: they centre on it
    // once it does) and the help viewer.
    virtual IDialogs& dialogs() = 0;
    virtual IHelpViewer& help() = 0;
    // The file dialogs ("Select database", "New database").
    virtual IFileDialogs& fileDialogs() = 0;
    virtual IKeepAlive& keepAlive() = 0;
    virtual IClock& clock() = 0;
    // Move sounds and announcement words; null: silent.
    virtual ISoundSink* sound() { return nullptr; }
    // Loads engine plug-ins; null: no engine library, a board for two players.
    virtual IDynamicLoader* libraryLoader() { return nullptr; }
    // Work other threads hand to the user-interface thread (the engine's move).
    virtual IUiQueue& uiQueue() = 0;
    // A serial line, closed (the DGT board opens it on its device).
    virtual std::unique_ptr<ISerialPort> makeSerialPort() = 0;
    // Where the program's resources are: bitmaps/, sounds/, the help file.
    virtual std::filesystem::path resourceFolder() const = 0;
    // The user's documents folder: the autosave ring and the training
    // positions are kept there.
    virtual std::filesystem::path documentsFolder() const = 0;
};

} // namespace qm
