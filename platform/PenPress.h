#pragma once
// One press of the pen as both main windows deliver it to their handler.
// A press that stays within HoldSlop client pixels for HoldMs is offered as
// a hold; only a hold the handler takes as a gesture (the context menu,
// beside the board) ends the press there, so its moves and its release are
// not delivered. A hold it does not take (on the board, where a long press
// is a slow tap or the start of a slow drag) changes nothing: the moves and
// the release arrive as for any press. The window owns the timer: it runs
// it from down() while holdPending() and calls holdTimeReached() when due.

#include "platform/Window.h"

namespace qm {

// A step of the pen as a desktop sends it: the left button down, moved or
// up, or the right button pressed (a hold at once).
enum class PenStep { Down, Move, Up, RightButton };

class CPenPress {
public:
    static constexpr int HoldMs = 500;
    static constexpr int HoldSlop = 4;

    void down(IWindowHandler& handler, Point p);
    void move(IWindowHandler& handler, Point p);
    void up(IWindowHandler& handler, Point p);
    void holdTimeReached(IWindowHandler& handler);

    // The pen is down and may still become a hold.
    bool holdPending() const { return m_down && m_holdPending; }
    bool isDown() const { return m_down; }

private:
    bool m_down = false;
    bool m_holdPending = false;
    bool m_gesture = false; // the handler took the hold: the press is over
    Point m_start;
};

} // namespace qm
