#include "app/enginelib/EngineLibrary.h"

namespace qm {

CEngineLibrary::CEngineLibrary(
    CAppState& app, IWindowHost& window, IDialogs& dialogs, IDynamicLoader* loader, std::filesystem::path folder)
    : m_app(app)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_loader(loader)
    , m_folder(std::move(folder))
{
}

bool CEngineLibrary::load()
{
    if (!m_loader)
        return true;
    LoadFailure failure;
    std::string tried;
    if (loadEngineNamed(*m_loader, m_folder.string(), m_app.general.engineName, m_plugin, failure, tried)
        != LoadResult::Loaded) {
        m_dialogs.messageBox(loadFailureMessage(tried, failure.error), ProgramTitle, Buttons::Ok, BoxIcon::Error);
        return false;
    }
    m_app.engineName = m_plugin->engineName();
    m_window.setTitle(engineWindowTitle(m_app.engineName));
    return true;
}

} // namespace qm
