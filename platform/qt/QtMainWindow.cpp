/*
 * Shows a handheld-sized screen scaled by a whole factor: a client view drawn from an offscreen
 * canvas, owner-drawn tool buttons over it, and a bar of menus and command buttons below.
 * Invalidations collect into one dirty rectangle, which paintPending has the handler draw into the
 * canvas before the view copies it to the widget. Mouse, key, timer, menu, activation and close
 * events go to the IWindowHandler when one is set. Window resizes pick the best-fitting screen and
 * apply it through showScreen. Scripts drive the window through sendPen, pushed button states and
 * screen grabs.
 */
#include "platform/qt/QtMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace qm {

namespace {

// Passes the view's length explicitly, so a string_view without a terminating zero is read
// correctly.
QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A button image from one cell of the strip, the key colour made transparent.
QIcon iconFromStrip(const CBitmap& strip, int index, int size, int scale)
{
    // Cell index selects strip columns index*size up to index*size+size-1; for example, index 2 at
    // size 16 reads x 32 to 47.
    QImage cell(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgb p = strip.pixel(index * size + x, y);
            cell.setPixel(x, y, sameRgb(p, TransparentKey) || p == 0 ? 0u : p);
        }
    // FastTransformation keeps pixel edges hard when the cell is enlarged by the whole-factor
    // scale.
    return QIcon(
        QPixmap::fromImage(cell.scaled(size * scale, size * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

} // namespace

// The client area: shows the canvas scaled and turns mouse input into
// client pixels; the left button is the pen (CPenPress decides about holds),
// the right button is a hold at once.
class CClientView final : public QWidget {
public:
    // The hold timer fires once, HoldMs after a left press, and lets CPenPress decide whether the
    // press became a hold. The handler is read when the timer fires, so a handler set or cleared
    // in the meantime is respected.
    explicit CClientView(CQtMainWindow* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // The scaled image covers the whole view, so Qt need not clear the background before
        // painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_hold.setSingleShot(true);
        m_hold.setInterval(CPenPress::HoldMs);
        connect(&m_hold, &QTimer::timeout, this, [this] {
            if (IWindowHandler* h = m_owner->m_handler)
                m_press.holdTimeReached(*h);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Pending invalidations are drawn into the canvas first, so the copy below shows current
        // content.
        m_owner->paintPending();
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QImage& img = m_owner->m_canvas->imageRef();
        // The target is the canvas size times the scale, for example 240 by 268 at scale 2 fills
        // 480 by 536. With smoothing off, each canvas pixel becomes a solid square.
        p.drawImage(QRect(0, 0, img.width() * m_owner->m_scale, img.height() * m_owner->m_scale), img);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        IWindowHandler* h = m_owner->m_handler;
        if (!h)
            return;
        // The right button goes straight to onHold, bypassing CPenPress and the hold timer.
        if (e->button() == Qt::RightButton) {
            h->onHold(toClient(e));
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        m_press.down(*h, toClient(e));
        m_hold.start();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (IWindowHandler* h = m_owner->m_handler)
            m_press.move(*h, toClient(e));
        // Once CPenPress no longer has a hold pending, the timer is stopped so it cannot fire for
        // this press.
        if (!m_press.holdPending())
            m_hold.stop();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Stopped before up is reported, so a release always ends any chance of a hold for this
        // press.
        m_hold.stop();
        if (IWindowHandler* h = m_owner->m_handler)
            m_press.up(*h, toClient(e));
    }

private:
    // Integer division maps widget pixels to client pixels; at scale 3, widget x 7 becomes client
    // x 2.
    Point toClient(QMouseEvent* e) const
    {
        const QPoint q = e->position().toPoint();
        return {q.x() / m_owner->m_scale, q.y() / m_owner->m_scale};
    }

    CQtMainWindow* m_owner;
    QTimer m_hold;
    CPenPress m_press;
};

// An owner-drawn child button of the client area.
class COwnerDrawButton final : public QAbstractButton {
public:
    // A click sends the button's id to the handler as a command; drawing is also asked of the
    // handler by that id.
    COwnerDrawButton(CQtMainWindow* owner, QWidget* parent, int id)
        : QAbstractButton(parent)
        , m_owner(owner)
        , m_id(id)
    {
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_owner->handler())
                m_owner->handler()->onCommand(m_id);
        });
    }
    // Position and size in client pixels; the widget geometry is this rectangle times the window's
    // scale.
    Rect rect;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Each paint draws into a fresh canvas of the unscaled size, passes isDown so the handler
        // can draw the pressed look, then stretches the result over the widget.
        CQtCanvas canvas(rect.width(), rect.height());
        if (m_owner->handler())
            m_owner->handler()->onDrawItem(m_id, canvas, isDown());
        QPainter p(this);
        p.drawImage(QRect(0, 0, width(), height()), canvas.imageRef());
    }

private:
    CQtMainWindow* m_owner;
    int m_id;
};

// m_bar is set before the canvas is made, since the canvas is sized by clientSize().
CQtMainWindow::CQtMainWindow(Size screen, int scale, const std::vector<Menu>& menus,
    const std::vector<BarButton>& buttons, std::function<MenuBarLook(Size screen)> barLook)
    : m_screen(screen)
    , m_scale(std::max(1, scale))
    , m_screens{screen}
    , m_barLook(std::move(barLook))
{
    // Closing does not delete the window, so the object outlives close and closed() can still be
    // emitted from it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window takes keyboard focus while every child is NoFocus, so keys reach keyPressEvent
    // here.
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    m_bar = m_barLook ? m_barLook(m_screen).height : MenuBarLook{}.height;
    m_canvas = std::make_unique<CQtCanvas>(clientSize().width, clientSize().height);
    m_client = new CClientView(this);
    m_client->setFocusPolicy(Qt::NoFocus);

    m_barWidget = new QWidget(this);
    m_barWidget->setAutoFillBackground(true);
    QPalette barPal = m_barWidget->palette();
    barPal.setColor(QPalette::Window, QColor(214, 214, 214));
    m_barWidget->setPalette(barPal);
    // Tight buttons: the handheld bar holds three menus and eight buttons in 240 pixels.
    m_barWidget->setStyleSheet(
        QStringLiteral("QToolButton { padding: 1px; margin: 0px; border: 1px solid transparent; }"
                       "QToolButton:hover { border: 1px solid #888; }"
                       "QToolButton:checked, QToolButton:pressed { background: #b0b0b0; border: 1px solid #666; }"
                       "QToolButton:disabled { color: #999; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* row = new QHBoxLayout(m_barWidget);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    // Each menu becomes an instant-popup tool button owning its QMenu; actions are kept by command
    // id so their check marks can be set later, and a repeated id keeps only its last action.
    for (const Menu& m : menus) {
        auto* b = new QToolButton(m_barWidget);
        b->setText(qs(m.title));
        b->setToolTip(qs(m.toolTip));
        b->setPopupMode(QToolButton::InstantPopup);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        auto* menu = new QMenu(b);
        menu->setToolTipsVisible(true);
        for (const MenuItem& item : m.items) {
            if (item.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* a = menu->addAction(qs(item.text));
            const int id = item.id;
            m_menuActions[id] = a;
            connect(a, &QAction::triggered, this, [this, id] {
                if (m_handler)
                    m_handler->onCommand(id);
            });
        }
        b->setMenu(menu);
        m_menus.push_back(menu);
        m_menuButtons.push_back(b);
        row->addWidget(b);
    }
    // The stretch pushes the command buttons to the right end of the bar.
    row->addStretch(1);
    for (const BarButton& bb : buttons) {
        auto* b = new QToolButton(m_barWidget);
        b->setToolTip(qs(bb.toolTip));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(bb.checkable);
        const int id = bb.command;
        // Qt toggles a checkable button before clicked arrives; the stored state is put back so
        // only setButtonState changes what the button shows.
        connect(b, &QToolButton::clicked, this, [this, id] {
            // The program owns the check state; a click only sends the command.
            auto it = m_buttons.find(id);
            if (it != m_buttons.end())
                it->second->setChecked(m_buttonStates[id].checked);
            if (m_handler)
                m_handler->onCommand(id);
        });
        // A repeated command id replaces the earlier button in the maps, although both stay in the
        // row.
        m_buttons[id] = b;
        m_buttonImages[id] = bb.imageIndex;
        m_buttonStates[id] = {};
        row->addWidget(b);
    }
    styleBar();
    setWindowTitle(QStringLiteral("Quillmarsh"));
    setMinimumSize(100, 100);
    resize(m_screen.width * m_scale, m_screen.height * m_scale);
    layoutChildren();
}

CQtMainWindow::~CQtMainWindow() = default;

// Recomputes the bar's height, font and button faces for the current screen and scale. The font is
// bar*11/26 pixels per scale step with a floor of 8; for example, a 26-pixel bar at scale 2 gives
// 22.
void CQtMainWindow::styleBar()
{
    const MenuBarLook look = m_barLook ? m_barLook(m_screen) : MenuBarLook{};
    m_bar = look.height;
    QFont barFont = font();
    barFont.setPixelSize(std::max(8, m_bar * 11 / 26 * m_scale));
    for (QToolButton* b : m_menuButtons)
        b->setFont(barFont);
    // Without a usable icon strip, buttons show their one-based cell numbers instead.
    const bool icons = look.icons && !look.icons->isNull();
    for (auto& [id, b] : m_buttons) {
        const int cell = m_buttonImages[id];
        if (icons) {
            b->setText({});
            b->setIcon(iconFromStrip(*look.icons, cell, look.iconSize, m_scale));
            b->setIconSize(QSize(look.iconSize * m_scale, look.iconSize * m_scale));
            // Four extra unscaled pixels leave room for the stylesheet's padding and border.
            b->setFixedWidth((look.iconSize + 4) * m_scale);
        } else {
            b->setIcon({});
            b->setText(QString::number(cell + 1));
            b->setFont(barFont);
        }
    }
}

// The client sits at the origin, with the bar directly under it at the full screen width. Tool
// buttons are children of the client, so their geometry is not offset by the origin.
void CQtMainWindow::layoutChildren()
{
    const Size c = clientSize();
    const int x = m_origin.x, y = m_origin.y;
    m_client->setGeometry(x, y, c.width * m_scale, c.height * m_scale);
    m_barWidget->setGeometry(x, y + c.height * m_scale, m_screen.width * m_scale, m_bar * m_scale);
    for (auto& [id, b] : m_toolButtons)
        b->setGeometry(
            b->rect.left * m_scale, b->rect.top * m_scale, b->rect.width() * m_scale, b->rect.height() * m_scale);
}

// Order matters: the bar is restyled first because its height sets the client size; then the
// canvas is resized before onSize so the handler sees the new size; only then is everything
// invalidated with erase. screenShown is emitted on every call, changed or not.
void CQtMainWindow::showScreen(Size screen, int scale, Point origin)
{
    const bool turned = screen != m_screen;
    const bool rescaled = turned || scale != m_scale;
    m_screen = screen;
    m_scale = std::max(1, scale);
    m_origin = origin;
    if (rescaled)
        styleBar(); // the bar's height goes with the screen
    if (turned)
        m_canvas->resize(clientSize().width, clientSize().height);
    layoutChildren();
    if (turned && m_handler)
        m_handler->onSize(clientSize());
    if (turned)
        invalidateAll(true);
    m_client->update();
    emit screenShown();
}

// After the switch, the window is resized to exactly the screen times the scale, which resizeEvent
// recognises as the screen's own size and keeps.
void CQtMainWindow::setScreenSize(Size screen)
{
    if (screen == m_screen)
        return;
    showScreen(screen, m_scale, {});
    resize(screen.width * m_scale, screen.height * m_scale);
}

void CQtMainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The screen's own size keeps it (one asked for on the command line may
    // be a screen of no layout row); any other size shows the screen that
    // fits best, never the window's size as a screen no row describes.
    const Size window{width(), height()};
    if (window == Size{m_screen.width * m_scale, m_screen.height * m_scale}) {
        showScreen(m_screen, m_scale, {});
        return;
    }
    // fitScreen chooses among m_screens, which the constructor fills with only the starting
    // screen, given the current one.
    const ScreenFit fit = fitScreen(window, m_screens, m_screen);
    showScreen(fit.screen, fit.scale, fit.origin);
}

void CQtMainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_handler)
        m_handler->onActivate(isActiveWindow());
}

// The dirty rectangle is taken and cleared before painting, so invalidations made from inside
// onPaint are queued for the next pass instead of being lost.
void CQtMainWindow::paintPending()
{
    const Rect dirty = m_invalid.intersected(m_canvas->bounds());
    m_invalid = {};
    if (dirty.isEmpty() || !m_handler)
        return;
    if (m_erase)
        m_canvas->fillRect(dirty, RgbWhite);
    m_erase = false;
    // The clip keeps handler drawing outside the dirty rectangle from touching pixels that are not
    // being refreshed.
    m_canvas->setClip(dirty);
    m_handler->onPaint(*m_canvas, dirty);
    m_canvas->resetClip();
}

QImage CQtMainWindow::grabWindow()
{
    paintPending();
    return grab().toImage();
}

// Builds an unscaled screen image: the canvas, each tool button redrawn by the handler at its
// client rectangle, and the bar's widget grab shrunk into the strip below the client area.
QImage CQtMainWindow::grabScreen()
{
    paintPending();
    QImage out(m_screen.width, m_screen.height, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, m_canvas->imageRef());
    for (auto& [id, b] : m_toolButtons) {
        CQtCanvas c(b->rect.width(), b->rect.height());
        if (m_handler)
            m_handler->onDrawItem(id, c, b->isDown());
        p.drawImage(b->rect.left, b->rect.top, c.imageRef());
    }
    const QImage bar = m_barWidget->grab().toImage();
    p.drawImage(QRect(0, clientSize().height, m_screen.width, m_bar), bar);
    return out;
}

// An out-of-range index, negative included, yields null.
QMenu* CQtMainWindow::barMenu(int index) const
{
    return index >= 0 && index < static_cast<int>(m_menus.size()) ? m_menus[static_cast<std::size_t>(index)] : nullptr;
}

QToolButton* CQtMainWindow::barButton(int command) const
{
    auto it = m_buttons.find(command);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Rectangles are clipped to the canvas and merged with united into one rectangle; the erase
// request stays set until the next paint. The widget update region is the clipped rectangle times
// the scale.
void CQtMainWindow::invalidate(const Rect& r, bool erase)
{
    const Rect clipped = r.intersected(m_canvas->bounds());
    if (clipped.isEmpty())
        return;
    m_invalid = m_invalid.united(clipped);
    m_erase = m_erase || erase;
    m_client->update(
        clipped.left * m_scale, clipped.top * m_scale, clipped.width() * m_scale, clipped.height() * m_scale);
}

void CQtMainWindow::invalidateAll(bool erase)
{
    invalidate(m_canvas->bounds(), erase);
}

// Unlike invalidate, which waits for the event loop, this paints pending work and repaints the
// view before returning.
void CQtMainWindow::update()
{
    paintPending();
    m_client->repaint();
}

// Draws straight into the canvas without a clip and without touching the dirty state, then shows
// the result at once.
void CQtMainWindow::drawNow(const std::function<void(CCanvas&)>& draw)
{
    m_canvas->resetClip();
    draw(*m_canvas);
    m_client->repaint();
}

// There is one QTimer per id, created on first use and reused afterwards. Starting it again
// restarts it with the new period, which has a floor of 1 ms.
void CQtMainWindow::setTimer(int id, int periodMs)
{
    QTimer*& t = m_timers[id];
    if (!t) {
        t = new QTimer(this);
        t->setTimerType(Qt::PreciseTimer);
        connect(t, &QTimer::timeout, this, [this, id] {
            if (m_handler)
                m_handler->onTimer(id);
        });
    }
    t->start(std::max(1, periodMs));
}

// Stops the timer but keeps it for reuse by setTimer; an unknown id is ignored.
void CQtMainWindow::killTimer(int id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

bool CQtMainWindow::timerRunning(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CQtMainWindow::setTitle(std::string_view title)
{
    setWindowTitle(qs(title));
}

std::string CQtMainWindow::title() const
{
    return windowTitle().toStdString();
}

void CQtMainWindow::setMenuChecked(int command, bool checked)
{
    auto it = m_menuActions.find(command);
    if (it == m_menuActions.end())
        return;
    // An action becomes checkable the first time it is given a check state.
    it->second->setCheckable(true);
    it->second->setChecked(checked);
}

bool CQtMainWindow::menuChecked(int command) const
{
    auto it = m_menuActions.find(command);
    return it != m_menuActions.end() && it->second->isChecked();
}

// The stored state is what the click handler restores. Unknown commands are ignored and not
// stored, so buttonState reports the default for them.
void CQtMainWindow::setButtonState(int command, ButtonState state)
{
    auto it = m_buttons.find(command);
    if (it == m_buttons.end())
        return;
    m_buttonStates[command] = state;
    if (it->second->isCheckable())
        it->second->setChecked(state.checked);
    it->second->setEnabled(state.enabled);
}

ButtonState CQtMainWindow::buttonState(int command) const
{
    auto it = m_buttonStates.find(command);
    return it == m_buttonStates.end() ? ButtonState{} : it->second;
}

// Item ids ride in each action's data. The popup deletes itself on close, which clears the guarded
// m_popup. The point is given in client pixels and mapped through the scale to global coordinates.
void CQtMainWindow::showPopupMenu(const Menu& menu, Point at)
{
    // Not modal: the menu stays open until an item is chosen or the pen
    // goes elsewhere, and the program goes on meanwhile.
    closePopup();
    auto* popup = new QMenu(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : menu.items) {
        if (item.isSeparator()) {
            popup->addSeparator();
            continue;
        }
        QAction* a = popup->addAction(qs(item.text));
        a->setData(item.id);
        if (item.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    connect(popup, &QMenu::triggered, this, [this](QAction* a) {
        if (m_handler)
            m_handler->onCommand(a->data().toInt());
    });
    m_lastPopup = menu;
    m_popup = popup;
    popup->popup(m_client->mapToGlobal(QPoint(at.x * m_scale, at.y * m_scale)));
}

void CQtMainWindow::closePopup()
{
    if (m_popup)
        m_popup->close();
}

// Reports the popup only while it is visible; otherwise null.
QMenu* CQtMainWindow::openPopup() const
{
    return m_popup && m_popup->isVisible() ? m_popup.data() : nullptr;
}

QAbstractButton* CQtMainWindow::toolButton(int id) const
{
    auto it = m_toolButtons.find(id);
    return it == m_toolButtons.end() ? nullptr : it->second;
}

// Synthesised mouse events go through the client view's own handlers, so CPenPress and the hold
// timer treat script input exactly like mouse input. A RightButton step sends a press and then a
// release.
void CQtMainWindow::sendPen(PenStep step, Point p)
{
    const QPointF local(p.x * m_scale, p.y * m_scale);
    const QPointF global = m_client->mapToGlobal(local);
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(m_client, &e);
    };
    switch (step) {
    case PenStep::Down:
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        break;
    case PenStep::Move:
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        break;
    case PenStep::Up:
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        break;
    case PenStep::RightButton:
        send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
        break;
    }
}

void CQtMainWindow::createToolButton(int id, const Rect& r, std::string_view windowText)
{
    // Reusing an id deletes the old button, so at most one button exists per id.
    auto it = m_toolButtons.find(id);
    if (it != m_toolButtons.end())
        delete it->second;
    // The button is a child of the client view, so its client-pixel rectangle maps directly to its
    // geometry.
    auto* b = new COwnerDrawButton(this, m_client, id);
    b->rect = r;
    // The label is kept as the button's text (read by accessibility tools);
    // the program draws the button, so it never shows.
    const ToolButtonText text = splitToolButtonText(windowText);
    b->setText(qs(text.label));
    b->setToolTip(qs(text.toolTip));
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(r.left * m_scale, r.top * m_scale, r.width() * m_scale, r.height() * m_scale);
    b->show();
    m_toolButtons[id] = b;
}

void CQtMainWindow::destroyToolButtons()
{
    for (auto& [id, b] : m_toolButtons)
        delete b;
    m_toolButtons.clear();
}

void CQtMainWindow::invalidateToolButton(int id)
{
    auto it = m_toolButtons.find(id);
    if (it != m_toolButtons.end())
        it->second->update();
}

std::vector<int> CQtMainWindow::toolButtons() const
{
    std::vector<int> ids;
    for (const auto& [id, b] : m_toolButtons)
        ids.push_back(id);
    return ids;
}

void CQtMainWindow::bringToFront()
{
    // A minimised window is restored first, because raise and activate alone would leave it
    // iconified.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// The flag lets closeEvent accept this close. The timers are stopped so no onTimer call arrives
// during shutdown.
void CQtMainWindow::close()
{
    m_closing = true;
    for (auto& [id, t] : m_timers)
        t->stop();
    QWidget::close();
}

// Only closes started by close() are accepted and announce closed(); any other close is refused
// and turned into a request to the handler.
void CQtMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        emit closed();
        return;
    }
    // The desktop's close button: the program exits in its own order.
    event->ignore();
    if (m_handler)
        m_handler->onCloseRequest();
}

// Maps arrows, Enter and Ctrl with a letter to a Key; for example, Ctrl+C gives Key_C minus Key_A,
// which is 2, and so 'C'. For arrows and Enter, Ctrl travels as k.ctrl. Letters without Ctrl,
// unmapped keys and keys the handler declines go on to QWidget.
void CQtMainWindow::keyPressEvent(QKeyEvent* event)
{
    Key k;
    bool known = true;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        k = {Key::Left};
        break;
    case Qt::Key_Right:
        k = {Key::Right};
        break;
    case Qt::Key_Up:
        k = {Key::Up};
        break;
    case Qt::Key_Down:
        k = {Key::Down};
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        k = {Key::Enter};
        break;
    default:
        if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            k = {Key::Letter, static_cast<char>('A' + (event->key() - Qt::Key_A)), true};
        else
            known = false;
    }
    if (known && !ctrl && k.code == Key::Letter)
        known = false;
    if (known && k.code != Key::Letter)
        k.ctrl = ctrl;
    if (known && m_handler && m_handler->onKey(k))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace qm
