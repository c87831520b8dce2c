/*
 * Hosts the program's window handler for tests without a display. Input calls go straight to the
 * handler and then paint; invalidations gather into one rectangle, clipped to the canvas, which
 * paint hands to onPaint under a clip. advance moves a CManualClock from event to event, firing
 * timers and the pen hold in time order. Timers, titles, menu checks, buttons, popups and tool
 * buttons are only recorded so tests can read them back.
 */
#include "platform/headless/HeadlessWindow.h"

namespace qm {

CHeadlessWindow::CHeadlessWindow(Size screen, int menuBarHeight, CManualClock& clock)
    : m_screen(screen)
    , m_bar(menuBarHeight)
    , m_clock(clock)
    , m_canvas(screen.width, std::max(0, screen.height - menuBarHeight))
{
}

void CHeadlessWindow::tap(Point p)
{
    if (!m_handler)
        return;
    m_handler->onPointerDown(p);
    m_handler->onPointerUp(p);
    paint();
}

void CHeadlessWindow::drag(Point from, Point to)
{
    if (!m_handler)
        return;
    m_handler->onPointerDown(from);
    // Intermediate points, as a real pen sends them.
    for (int i = 1; i <= 4; ++i)
        m_handler->onPointerMove({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    m_handler->onPointerUp(to);
    paint();
}

void CHeadlessWindow::hold(Point p)
{
    if (!m_handler)
        return;
    m_handler->onHold(p);
    paint();
}

void CHeadlessWindow::press(Point p)
{
    if (!m_handler)
        return;
    // CPenPress decides whether this press can become a hold; advance fires it at m_holdDue.
    m_press.down(*m_handler, p);
    m_holdDue = m_clock.tickMs() + CPenPress::HoldMs;
    paint();
}

void CHeadlessWindow::move(Point p)
{
    if (!m_handler)
        return;
    m_press.move(*m_handler, p);
    paint();
}

void CHeadlessWindow::release(Point p)
{
    if (!m_handler)
        return;
    m_press.up(*m_handler, p);
    paint();
}

bool CHeadlessWindow::key(Key k)
{
    // Without a handler the key is not taken, but paint is still called.
    const bool taken = m_handler && m_handler->onKey(k);
    paint();
    return taken;
}

void CHeadlessWindow::command(int id)
{
    if (m_handler)
        m_handler->onCommand(id);
    paint();
}

void CHeadlessWindow::resizeScreen(Size screen)
{
    m_screen = screen;
    m_canvas.resize(screen.width, std::max(0, screen.height - m_bar));
    if (m_handler)
        m_handler->onSize(clientSize());
    // After a resize the whole new canvas is repainted on white.
    invalidateAll(true);
    paint();
}

bool CHeadlessWindow::paint()
{
    const Rect dirty = m_invalid.intersected(m_canvas.bounds());
    // Cleared even when nothing is painted, so invalidations made while closed or without a
    // handler are dropped.
    m_invalid = {};
    if (dirty.isEmpty() || !m_handler || m_closed)
        return false;
    if (m_erase)
        m_canvas.fillRect(dirty, RgbWhite);
    // The erase request lasts only until the next paint.
    m_erase = false;
    m_canvas.setClip(dirty);
    m_handler->onPaint(m_canvas, dirty);
    m_canvas.resetClip();
    ++m_paints;
    return true;
}

void CHeadlessWindow::advance(int ms)
{
    // A negative ms is treated as 0.
    const std::uint64_t end = m_clock.tickMs() + static_cast<std::uint64_t>(std::max(ms, 0));
    for (;;) {
        int id = 0;
        // Starting past end means only events inside the window qualify; the strict < keeps the
        // lowest id on a tie, since the map iterates in ascending id order.
        std::uint64_t due = end + 1;
        for (const auto& [tid, t] : m_timers)
            if (t.due < due) {
                due = t.due;
                id = tid;
            }
        // The hold wins a tie with a timer because of the <=.
        const bool hold = m_handler && m_press.holdPending() && m_holdDue <= end && m_holdDue <= due;
        if (hold)
            due = m_holdDue;
        if (due > end)
            break;
        // The clock is set to the event's own time before its callback, so the handler sees that
        // tick.
        m_clock.advance(static_cast<int>(due - m_clock.tickMs()));
        if (hold) {
            m_press.holdTimeReached(*m_handler);
        } else {
            Timer& t = m_timers[id];
            // Rescheduled from the due time, not from the clock's current time, so a 100 ms timer
            // under advance(350) fires at 100, 200 and 300; the minimum period of 1 stops a zero
            // period firing forever at one instant. Doing this before onTimer lets a setTimer or
            // killTimer inside it take effect.
            t.due = due + static_cast<std::uint64_t>(std::max(1, t.period));
            if (m_handler)
                m_handler->onTimer(id);
        }
        paint();
        // After close the clock stays at the last event's time instead of reaching end.
        if (m_closed)
            return;
    }
    m_clock.advance(static_cast<int>(end - m_clock.tickMs()));
}

int CHeadlessWindow::timerPeriod(int id) const
{
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.period;
}

void CHeadlessWindow::invalidate(const Rect& r, bool erase)
{
    const Rect clipped = r.intersected(m_canvas.bounds());
    if (clipped.isEmpty())
        return;
    m_invalid = m_invalid.united(clipped);
    // The erase flag stays set once any invalidation asked for it.
    m_erase = m_erase || erase;
}

void CHeadlessWindow::invalidateAll(bool erase)
{
    invalidate(m_canvas.bounds(), erase);
}

void CHeadlessWindow::drawNow(const std::function<void(CCanvas&)>& draw)
{
    // Draws straight onto the canvas, outside the invalid region and any clip.
    m_canvas.resetClip();
    draw(m_canvas);
    ++m_directCount;
    if (m_keepDirect)
        m_directDraws.push_back(m_canvas.snapshot());
}

void CHeadlessWindow::setTimer(int id, int periodMs)
{
    // The first firing is one period from now; setting a running id again restarts it.
    m_timers[id] = {periodMs, m_clock.tickMs() + static_cast<std::uint64_t>(std::max(1, periodMs))};
}

void CHeadlessWindow::killTimer(int id)
{
    m_timers.erase(id);
}

void CHeadlessWindow::setMenuChecked(int command, bool checked)
{
    if (checked)
        m_checked.insert(command);
    else
        m_checked.erase(command);
}

ButtonState CHeadlessWindow::buttonState(int command) const
{
    const auto it = m_buttons.find(command);
    return it == m_buttons.end() ? ButtonState{} : it->second;
}

void CHeadlessWindow::createToolButton(int id, const Rect& r, std::string_view windowText)
{
    ToolButtonText t = splitToolButtonText(windowText);
    m_toolButtons[id] = {r, std::string(windowText), std::move(t.label), std::move(t.toolTip)};
}

std::vector<int> CHeadlessWindow::toolButtons() const
{
    // Ids come out in ascending order.
    std::vector<int> ids;
    for (const auto& [id, b] : m_toolButtons)
        ids.push_back(id);
    return ids;
}

Rect CHeadlessWindow::toolButtonRect(int id) const
{
    const auto it = m_toolButtons.find(id);
    return it == m_toolButtons.end() ? Rect{} : it->second.rect;
}

std::string CHeadlessWindow::toolButtonToolTip(int id) const
{
    const auto it = m_toolButtons.find(id);
    return it == m_toolButtons.end() ? std::string() : it->second.toolTip;
}

std::string CHeadlessWindow::toolButtonLabel(int id) const
{
    const auto it = m_toolButtons.find(id);
    return it == m_toolButtons.end() ? std::string() : it->second.label;
}

std::string CHeadlessWindow::toolButtonWindowText(int id) const
{
    const auto it = m_toolButtons.find(id);
    return it == m_toolButtons.end() ? std::string() : it->second.windowText;
}

CBitmap CHeadlessWindow::drawToolButton(int id, bool pressed)
{
    const Rect r = toolButtonRect(id);
    CMemoryCanvas c(r.width(), r.height());
    // With no handler or an empty rectangle, the bitmap stays as the new canvas left it.
    if (m_handler && !r.isEmpty())
        m_handler->onDrawItem(id, c, pressed);
    return c.snapshot();
}

} // namespace qm
