#pragma once
// The real main window: the handheld screen as a Qt widget, its client area
// drawn through a CQtCanvas and shown scaled by a whole factor, with the
// menu bar of three menus and eight buttons along the bottom. A window the
// desktop makes larger or smaller shows the screen that fits it best
// (ScreenFit), centred on white.

#include "platform/PenPress.h"
#include "platform/ScreenFit.h"
#include "platform/Window.h"
#include "platform/qt/QtCanvas.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QMenu;
class QTimer;
class QToolButton;
class QAction;
class QAbstractButton;

namespace qm {

class CClientView;
class COwnerDrawButton;

// The menu bar's look on a screen: its height, and the strip of button
// images (eight cells of iconSize pixels; null for numbered text buttons),
// which outlives the window.
struct MenuBarLook {
    int height = 26;
    const CBitmap* icons = nullptr;
    int iconSize = 16;
};

class CQtMainWindow final : public QWidget, public IWindowHost {
    Q_OBJECT
public:
    // `menus` and `buttons` build the menu bar; `barLook` gives its look on
    // each screen shown.
    CQtMainWindow(Size screen, int scale, const std::vector<Menu>& menus, const std::vector<BarButton>& buttons,
        std::function<MenuBarLook(Size screen)> barLook);
    ~CQtMainWindow() override;

    void setHandler(IWindowHandler* handler) { m_handler = handler; }
    IWindowHandler* handler() const { return m_handler; }
    int scale() const { return m_scale; }
    // The screen's top-left corner in the window.
    Point screenOrigin() const { return m_origin; }
    // The screens a window sized by the desktop may show; by default the
    // one it was made with.
    void setScreens(std::vector<Size> screens) { m_screens = std::move(screens); }
    // Changes the handheld screen (turning the device) through the size
    // handler; the window takes the screen's size.
    void setScreenSize(Size screen);
    // The whole handheld screen at its own size (client area and menu bar).
    QImage grabScreen();
    // The whole window as the desktop shows it.
    QImage grabWindow();
    // The client area's pixels.
    const CQtCanvas& canvas() const { return *m_canvas; }
    // Opens the menu-bar menu at index as a user would (tests and scripts).
    QMenu* barMenu(int index) const;
    QToolButton* barButton(int command) const;
    // The last popup menu shown, as the program gave it, and its menu while
    // it is open (null otherwise).
    const Menu& lastPopup() const { return m_lastPopup; }
    QMenu* openPopup() const;
    void closePopup();
    // A tool button's widget, or null.
    QAbstractButton* toolButton(int id) const;
    // Sends the client area the mouse event of a pen step at a client point,
    // as the desktop would (scripts and tests).
    void sendPen(PenStep step, Point p);

    // IWindowHost
    Size screenSize() const override { return m_screen; }
    Size clientSize() const override { return {m_screen.width, m_screen.height - m_bar}; }
    int menuBarHeight() const override { return m_bar; }
    void invalidate(const Rect& r, bool erase) override;
    void invalidateAll(bool erase) override;
    void update() override;
    void drawNow(const std::function<void(CCanvas&)>& draw) override;
    void setTimer(int id, int periodMs) override;
    void killTimer(int id) override;
    bool timerRunning(int id) const override;
    void setTitle(std::string_view title) override;
    std::string title() const override;
    void setMenuChecked(int command, bool checked) override;
    bool menuChecked(int command) const override;
    void setButtonState(int command, ButtonState state) override;
    ButtonState buttonState(int command) const override;
    void showPopupMenu(const Menu& menu, Point at) override;
    void createToolButton(int id, const Rect& r, std::string_view toolTip) override;
    void destroyToolButtons() override;
    void invalidateToolButton(int id) override;
    std::vector<int> toolButtons() const override;
    void bringToFront() override;
    void close() override;

    // Paints the invalid part of the client area into the canvas (called by
    // the client view before it shows the canvas).
    void paintPending();

signals:
    // The window has closed for good (the program's own close).
    void closed();
    // The screen, its scale or its place in the window changed.
    void screenShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CClientView;
    void layoutChildren();
    // Shows `screen` at `scale` with its top-left corner at `origin`.
    void showScreen(Size screen, int scale, Point origin);
    // The menu bar's height, font and button images for the screen and scale.
    void styleBar();

    Size m_screen;
    int m_scale;
    int m_bar = 0;
    Point m_origin;
    std::vector<Size> m_screens;
    std::function<MenuBarLook(Size)> m_barLook;
    std::vector<QToolButton*> m_menuButtons;
    std::map<int, int> m_buttonImages; // command -> cell of the image strip
    IWindowHandler* m_handler = nullptr;
    std::unique_ptr<CQtCanvas> m_canvas;
    CClientView* m_client = nullptr;
    QWidget* m_barWidget = nullptr;
    std::vector<QMenu*> m_menus;
    std::map<int, QAction*> m_menuActions;
    std::map<int, QToolButton*> m_buttons;
    std::map<int, ButtonState> m_buttonStates;
    std::map<int, QTimer*> m_timers;
    std::map<int, COwnerDrawButton*> m_toolButtons;
    Menu m_lastPopup;
    QPointer<QMenu> m_popup;
    Rect m_invalid;
    bool m_erase = false;
    bool m_closing = false;
};

} // namespace qm
