/*
 * Tracks one pen press. down() always forwards. A move of more than HoldSlop cancels a pending
 * hold. holdTimeReached() offers onHold at the start point, and a hold the handler accepts
 * swallows the later moves and the release.
 */
#include "platform/PenPress.h"

#include <cstdlib>

namespace qm {

void CPenPress::down(IWindowHandler& handler, Point p)
{
    m_down = true;
    m_holdPending = true;
    m_gesture = false;
    m_start = p;
    handler.onPointerDown(p);
}

void CPenPress::move(IWindowHandler& handler, Point p)
{
    if (!m_down || m_gesture)
        return;
    // The distance is the sum of the x and y offsets: from (10,10) to (13,12) it is 5, which is
    // over 4, so the hold is cancelled.
    if (std::abs(p.x - m_start.x) + std::abs(p.y - m_start.y) > HoldSlop)
        m_holdPending = false;
    handler.onPointerMove(p);
}

void CPenPress::up(IWindowHandler& handler, Point p)
{
    if (!m_down)
        return;
    m_down = false;
    m_holdPending = false;
    if (!m_gesture)
        handler.onPointerUp(p);
    m_gesture = false;
}

void CPenPress::holdTimeReached(IWindowHandler& handler)
{
    if (!holdPending())
        return;
    m_holdPending = false;
    m_gesture = handler.onHold(m_start);
}

} // namespace qm
