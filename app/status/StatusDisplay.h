#pragma once
// CStatusDisplay: the status area in the main window. It describes the
// moment (the current game, the level and clocks, the search information)
// as a StatusInput, paints the area beside the board, and decides at each
// tick of timer 100 what must be drawn again: the clock area when its text
// changed, the whole area when one of its lines changed (a move, a
// navigation, a new PV, another root move, a level or setting change).
//
// User-interface thread only. The engine thread writes CSearchInfo, which
// is read here through its snapshot and its atomic flags.

#include "app/flow/GameFlow.h"
#include "app/state/AppState.h"
#include "app/status/StatusArea.h"
#include "engine/Level.h"
#include "engine/SearchInfo.h"
#include "platform/Clock.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

namespace qm {

// What the status area reads of the engine session and the DGT board
// beyond CSearchInfo. The defaults describe a program without them.
class IStatusHost {
public:
    virtual ~IStatusHost() = default;
    // The tick count at which the running normal search started.
    virtual std::uint64_t searchStartMs() const { return 0; }
    // "Searching for hint move...    " while a hint or threat search runs.
    virtual std::string searchingText() const { return {}; }
    // With a DGT board in use: true and its two clock texts ("%d:%d:%d").
    virtual bool dgtClockTexts(std::string& /*white*/, std::string& /*black*/) const { return false; }
};

class CStatusDisplay {
public:
    // Everything referenced outlives the display.
    CStatusDisplay(CAppState& app, IWindowHost& window, const CGameFlow& flow, const CSearchInfo& search, IClock& clock,
        IStatusHost& host);

    // Timer 100, and after every move and navigation.
    void tick();
    // Draws what of the area lies in `dirty`: the clocks alone when only the
    // clock area is to be drawn, else the whole area.
    void paint(CCanvas& canvas, const Rect& dirty);
    // The board is not drawn again for a repaint of the status area alone.
    bool boardNeedsPaint(const Rect& dirty) const;

    // The moment as the area shows it, and its lines.
    StatusInput input() const;
    StatusLines lines() const { return statusLines(input()); }
    StatusGeometry geometry() const;
    // How many moves back the move-list entry under the point is; -1 for none.
    int moveListStepsAt(Point p) const { return qm::moveListStepsAt(input(), p); }

    // The DGT clock of a side in seconds as last read, -1 when unknown (for
    // the time the engine is told).
    int dgtSeconds(Colour side) const { return side == White ? m_dgtWhite : m_dgtBlack; }
    // The clocks' text now.
    std::string clockText();

private:
    ClockInput clockInput() const;

    CAppState& m_app;
    IWindowHost& m_window;
    const CGameFlow& m_flow;
    const CSearchInfo& m_search;
    IClock& m_clock;
    IStatusHost& m_host;
    CStatusArea m_area;

    int m_dgtWhite = -1, m_dgtBlack = -1;
    // What the last tick saw, to find what changed.
    std::string m_shownClock;
    StatusLines m_shownLines;
    const CGameNode* m_shownNode = nullptr;
};

} // namespace qm
