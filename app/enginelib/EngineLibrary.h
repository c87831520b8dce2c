#pragma once
// CEngineLibrary: the engine plug-in the settings name, loaded at start-up
// (the "engine" step). Its thread and searches belong to the engine session.

#include "app/state/AppState.h"
#include "engine/DynamicLibrary.h"
#include "engine/EngineLoader.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// The line after a failed change of engine: which engine stays in use.
std::string keptEngineMessage(const std::string& engineName);

class CEngineLibrary {
public:
    // Engines are searched in `folders` through `loader`, the default engine
    // in the first; no loader (null): the program is a board for two
    // players and load() succeeds.
    CEngineLibrary(CAppState& app, IWindowHost& window, IDialogs& dialogs, IDynamicLoader* loader,
        std::vector<std::string> folders);

    // Loads the engine named in the settings, else the default engine; the
    // engine's name goes to the application state and the window title. A
    // library missing an export is not used, without a message: the default
    // engine is loaded instead, or none (load() succeeds, no plugin). On any
    // other failure shows why and returns false: the program ends.
    bool load();
    // Loads the engine that reports `name` in place of the loaded one (the
    // engine thread must not run). When it cannot be loaded, says why and
    // keeps the previous engine: false.
    bool change(const std::string& name);
    // The loaded engine; null before load() or without a loader.
    CEnginePlugin* plugin() { return m_plugin.get(); }

private:
    CAppState& m_app;
    IWindowHost& m_window;
    IDialogs& m_dialogs;
    IDynamicLoader* m_loader;
    std::vector<std::string> m_folders;
    std::unique_ptr<CEnginePlugin> m_plugin;
};

} // namespace qm
