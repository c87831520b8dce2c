#include "app/quillmarsh/QtPlatform.h"

#include "app/settings/GeneralSettings.h"
#include "app/shell/ShellTables.h"
#include "platform/PosixSerialPort.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace qm {

void CQtUiQueue::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

CQtPlatform::CQtPlatform(Size screen, int scale, bool driven, std::filesystem::path resources)
    : m_screen(screen)
    , m_scale(scale)
    , m_folder(std::move(resources))
    , m_dialogs(nullptr, m_folder / "Quillmarsh.htm")
    , m_files(nullptr)
    , m_sound(m_folder / "sounds")
{
    m_dialogs.setUnattended(driven);
    m_files.setUnattended(driven);
    m_dialogs.setScreen(scale);
    const int iconSize = barIconSizeFor(screen.width);
    m_barIcons = CBitmap::load(m_folder / "bitmaps" / (iconSize == 32 ? "menubar32.png" : "menubar16.png"));
}

IWindowHost* CQtPlatform::createWindow(IWindowHandler& handler)
{
    m_window = std::make_unique<CQtMainWindow>(m_screen, m_scale, menuBarHeightFor(m_screen.width), menuBarMenus(),
        menuBarButtons(), m_barIcons ? &*m_barIcons : nullptr, barIconSizeFor(m_screen.width));
    m_window->setHandler(&handler);
    QObject::connect(m_window.get(), &CQtMainWindow::closed, qApp, [this] {
        m_closed = true;
        QApplication::quit();
    });
    m_dialogs.setParentWindow(m_window.get());
    m_files.setParentWindow(m_window.get());
    return m_window.get();
}

std::filesystem::path CQtPlatform::documentsFolder() const
{
    return qm::documentsFolder();
}

std::unique_ptr<ISerialPort> CQtPlatform::makeSerialPort()
{
    return std::make_unique<CPosixSerialPort>();
}

void CQtScriptTarget::waitIdle()
{
    // Bounded, so a script cannot hang on a feature that never settles.
    QElapsedTimer t;
    t.start();
    spin(0);
    while (!idle() && t.elapsed() < 60000 && !m_platform.closed())
        spin(20);
    m_platform.window()->paintPending();
}

bool CQtScriptTarget::screenshot(const std::string& file, std::string& error)
{
    if (!m_platform.window()->grabScreen().save(QString::fromStdString(file), "PNG")) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

} // namespace qm
