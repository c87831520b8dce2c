/*
 * The Qt side of the shell platform and of the script target. Work is posted into the Qt event
 * loop, and waits run nested event loops. The platform loads resources, builds the main window and
 * connects its signals to the dialogs and to application quit. The script target waits by spinning
 * the loop and saves grabbed images as PNG.
 */
#include "app/quillmarsh/QtPlatform.h"

#include "app/settings/GeneralSettings.h"
#include "app/shell/ScreenLayouts.h"
#include "app/shell/ShellTables.h"
#include "platform/PosixSerialPort.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace qm {

void CQtUiQueue::post(std::function<void()> work)
{
    // Queued, so the work runs later from the event loop of qApp's thread, not inside post.
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

void spin(int ms)
{
    QEventLoop loop;
    // A negative wait is clamped to 0; with 0, the loop handles the events already pending and
    // quits.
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
    // Both strips: a window the desktop enlarges may show a screen of the other size.
    m_barIcons16 = CBitmap::load(m_folder / "bitmaps" / "menubar16.png");
    m_barIcons32 = CBitmap::load(m_folder / "bitmaps" / "menubar32.png");
}

IWindowHost* CQtPlatform::createWindow(IWindowHandler& handler)
{
    const auto barLook = [this](Size screen) {
        const int iconSize = barIconSizeFor(screen.width);
        // The 32-pixel strip is used only when barIconSizeFor gives 32. A strip that failed to
        // load gives a null icon pointer.
        const std::optional<CBitmap>& icons = iconSize == 32 ? m_barIcons32 : m_barIcons16;
        return MenuBarLook{menuBarHeightFor(screen.width), icons ? &*icons : nullptr, iconSize};
    };
    m_window = std::make_unique<CQtMainWindow>(m_screen, m_scale, menuBarMenus(), menuBarButtons(), barLook);
    m_window->setScreens(supportedScreens());
    QObject::connect(m_window.get(), &CQtMainWindow::screenShown, qApp,
        [this] { m_dialogs.setScreen(m_window->scale(), m_window->screenOrigin()); });
    m_window->setHandler(&handler);
    QObject::connect(m_window.get(), &CQtMainWindow::closed, qApp, [this] {
        // Set before quitting, so loops that test closed() stop.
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
    // Stops when idle, after 60 seconds, or once the window has closed, checking every 20 ms.
    while (!idle() && t.elapsed() < 60000 && !m_platform.closed())
        spin(20);
    // paintPending runs however the wait ended.
    m_platform.window()->paintPending();
}

namespace {

bool savePng(const QImage& image, const std::string& file, std::string& error)
{
    if (!image.save(QString::fromStdString(file), "PNG")) {
        // On failure, the error names the file.
        error = "cannot write " + file;
        return false;
    }
    return true;
}

} // namespace

bool CQtScriptTarget::screenshot(const std::string& file, std::string& error)
{
    return savePng(m_platform.window()->grabScreen(), file, error);
}

void CQtScriptTarget::resizeWindow(Size size)
{
    m_platform.window()->resize(size.width, size.height);
    // Events run so the resize is handled before the next script line.
    settle();
}

bool CQtScriptTarget::windowScreenshot(const std::string& file, std::string& error)
{
    return savePng(m_platform.window()->grabWindow(), file, error);
}

} // namespace qm
