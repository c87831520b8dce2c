/*
 * Loads engine plug-ins through an optional dynamic loader and swaps them on request. load() tries
 * the configured engine; when that library lacks an export it tries the default engine in the
 * first folder, and if that fails the same way the program runs without an engine. change()
 * replaces the plugin only after the new one has loaded. Each success copies the engine's name
 * into the application state and the window title.
 */
#include "app/enginelib/EngineLibrary.h"

#include <cerrno>

namespace qm {

CEngineLibrary::CEngineLibrary(
    CAppState& app, IWindowHost& window, IDialogs& dialogs, IDynamicLoader* loader, std::vector<std::string> folders)
    : m_app(app)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_loader(loader)
    , m_folders(std::move(folders))
{
}

bool CEngineLibrary::load()
{
    // With no loader there is no plugin, and start-up continues.
    if (!m_loader)
        return true;
    LoadFailure failure;
    std::string tried;
    LoadResult result = loadEngineNamed(*m_loader, m_folders, m_app.general.engineName, m_plugin, failure, tried);
    // A library that loads but lacks an export is not an engine: it is not
    // used, without a message; the default engine stands in for it, and
    // when that one is no engine either, the program is a board for two.
    const std::string fallback
        = (std::filesystem::path(m_folders.empty() ? std::string() : m_folders.front()) / DefaultEngineFile).string();
    // The default engine is tried only when the failure was a missing export and the default was
    // not the library just tried.
    if (result == LoadResult::MissingExport && tried != fallback) {
        tried = fallback;
        result = loadEnginePlugin(*m_loader, fallback, m_plugin, failure);
    }
    // Still no export: m_plugin is reset, so plugin() returns null and start-up succeeds.
    if (result == LoadResult::MissingExport) {
        m_plugin.reset();
        return true;
    }
    // Any other failure names the last library tried and stops start-up.
    if (result != LoadResult::Loaded) {
        m_dialogs.messageBox(loadFailureMessage(tried, failure.error), ProgramTitle, Buttons::Ok, BoxIcon::Error);
        return false;
    }
    m_app.engineName = m_plugin->engineName();
    m_window.setTitle(engineWindowTitle(m_app.engineName));
    return true;
}

bool CEngineLibrary::change(const std::string& name)
{
    if (!m_loader)
        return false;
    const std::vector<CEngineFile> engines = listEngines(*m_loader, m_folders);
    const CEngineFile* engine = findEngine(engines, name);
    std::unique_ptr<CEnginePlugin> plugin;
    LoadFailure failure;
    const std::string path = engine ? engine->path : name;
    // A name that matches no listed engine is reported as a failure on the name itself.
    const LoadResult result = engine ? loadEnginePlugin(*m_loader, path, plugin, failure) : LoadResult::LoadFailed;
    if (result != LoadResult::Loaded) {
        // The error code is ENOEXEC for a missing export, else the loader's error, else ENOENT
        // when none was given, as for an unknown name.
        const int error = result == LoadResult::MissingExport ? ENOEXEC : failure.error ? failure.error : ENOENT;
        m_dialogs.messageBox(loadFailureMessage(path, error) + "\n" + keptEngineMessage(m_app.engineName), ProgramTitle,
            Buttons::Ok, BoxIcon::Error);
        return false;
    }
    // The old plugin is replaced only here, so a failed change keeps it.
    m_plugin = std::move(plugin);
    m_app.engineName = m_plugin->engineName();
    m_window.setTitle(engineWindowTitle(m_app.engineName));
    return true;
}

std::string keptEngineMessage(const std::string& engineName)
{
    // An empty name means no engine is in use.
    return engineName.empty() ? std::string("No engine is in use.") : "Still playing with " + engineName + ".";
}

} // namespace qm
