/*
 * Turns the app state, game flow, search info, clock and host answers into the inputs of the
 * status area, and decides what to draw again. tick builds the current lines and clock text and
 * compares them with what the last tick kept in m_shownLines, m_shownNode and m_shownClock. A
 * changed line or node invalidates the whole area; a changed clock text alone invalidates only the
 * clock rectangle. paint then draws the clocks alone when the dirty rectangle lies inside the
 * clock rectangle, else the whole area.
 */
#include "app/status/StatusDisplay.h"

#include "rules/Notation.h"

#include <algorithm>

namespace qm {

namespace {

// An empty inner rectangle counts as inside nothing, so boardNeedsPaint answers true for it.
bool inside(const Rect& inner, const Rect& outer)
{
    return !inner.isEmpty() && outer.intersected(inner) == inner;
}

} // namespace

CStatusDisplay::CStatusDisplay(CAppState& app, IWindowHost& window, const CGameFlow& flow, const CSearchInfo& search,
    IClock& clock, IStatusHost& host)
    : m_app(app)
    , m_window(window)
    , m_flow(flow)
    , m_search(search)
    , m_clock(clock)
    , m_host(host)
{
}

ClockInput CStatusDisplay::clockInput() const
{
    ClockInput c;
    c.whiteMs = m_flow.timeSum(White);
    c.blackMs = m_flow.timeSum(Black);
    c.plyCounter = m_flow.plyCounter();
    c.whiteToMove = m_flow.position().sideToMove == White;
    // Pondering does not count as a running search for the clocks.
    c.searchRunning = m_search.thinking.load() && !m_search.pondering.load();
    c.analysisMode = m_app.analysisMode.load();
    c.training = m_app.trainingRunning.load();
    c.nowMs = m_clock.tickMs();
    // 0 stands for a user clock that is not running.
    c.userClockStartMs = m_flow.userClockRunning() ? m_flow.userClockStart() : 0;
    c.searchStartMs = m_host.searchStartMs();
    // Fills dgtWhite and dgtBlack when a DGT board supplies the clocks; the default host answers
    // false.
    c.dgtInUse = m_host.dgtClockTexts(c.dgtWhite, c.dgtBlack);
    return c;
}

std::string CStatusDisplay::clockText()
{
    const ClockResult r = clockValues(levelFromSettings(m_app.level), clockInput());
    // A negative value means no DGT reading this time, and the last known seconds are kept.
    // dgtSeconds stays -1 until the first reading.
    if (r.dgtWhiteSeconds >= 0) {
        m_dgtWhite = r.dgtWhiteSeconds;
        m_dgtBlack = r.dgtBlackSeconds;
    }
    const int row = m_app.layoutIndex;
    const bool landscape = statusKind(row) == StatusKind::Landscape;
    // The flip flag is passed only outside the landscape layout, so a landscape status ignores
    // board flipping.
    return qm::clockText(r.values, m_app.general.flipBoard != 0 && !landscape);
}

StatusInput CStatusDisplay::input() const
{
    StatusInput in;
    // Clamped so the setting cannot index past LayoutTable: with LayoutCount 4, an index of 7 uses
    // row 3 and -1 uses row 0.
    in.layoutIndex = std::clamp(m_app.layoutIndex, 0, LayoutCount - 1);
    in.layout = LayoutTable[std::size_t(in.layoutIndex)];
    in.client = m_window.clientSize();
    in.flipped = m_app.general.flipBoard != 0;

    in.search = m_search.snapshot();
    in.thinking = m_search.thinking.load();
    in.pondering = m_search.pondering.load();
    in.ponderFinished = m_search.ponderFinished.load();
    in.analysis = m_app.analysisMode.load();
    in.engineOutputHidden = m_flow.engineOutputHidden();
    in.showMainLine = m_app.general.mainLine != 0;
    in.scoreForWhite = m_app.general.scoreWhite != 0;
    in.training = m_app.trainingRunning.load();
    in.searchingText = m_host.searchingText();

    const CPosition& position = m_flow.position();
    if (m_app.ponderMove != NoMove) {
        // SAN is written on a copy, leaving the flow's position untouched.
        CPosition scratch = position;
        in.ponderMoveSan = writeSan(scratch, m_app.ponderMove);
    }
    in.plyCounter = m_flow.plyCounter();
    in.sideToMove = Colour(position.sideToMove);
    const CGame& game = m_flow.game();
    in.tags = {game.getTag("White"), game.getTag("Black"), game.getTag("Result"), game.date(), game.event()};
    in.currentNode = m_flow.current();
    // No node, or the root (no parent), counts as the start of the game.
    in.atStart = in.currentNode == nullptr || in.currentNode->parent == nullptr;

    // Recomputed here because clockText() is non-const: it also stores the DGT seconds.
    const ClockResult clocks = clockValues(levelFromSettings(m_app.level), clockInput());
    in.clockText = qm::clockText(clocks.values, in.flipped && statusKind(in.layoutIndex) != StatusKind::Landscape);
    // trainingText reads the input gathered above, so the level text is set last.
    in.levelText = in.training ? trainingText(in) : levelText(levelFromSettings(m_app.level));
    return in;
}

StatusGeometry CStatusDisplay::geometry() const
{
    const int row = std::clamp(m_app.layoutIndex, 0, LayoutCount - 1);
    return statusGeometry(row, LayoutTable[std::size_t(row)], m_window.clientSize());
}

void CStatusDisplay::tick()
{
    const StatusGeometry g = geometry();
    const std::string clock = clockText();
    // lines() gathers a fresh StatusInput, so each tick compares against the moment as it is now.
    StatusLines shown = lines();
    const CGameNode* node = m_flow.current();
    // The current node is compared too: the same texts may stand for another
    // move, and the move list marks the current one.
    if (shown != m_shownLines || node != m_shownNode) {
        m_shownLines = std::move(shown);
        m_shownNode = node;
        m_shownClock = clock;
        // A full repaint covers the clock too, so its text is recorded here as well.
        m_window.invalidate(g.area, false);
    } else if (clock != m_shownClock) {
        m_shownClock = clock;
        // paint finds this dirty rectangle inside g.clock and draws the clocks alone.
        m_window.invalidate(g.clock, false);
    }
}

bool CStatusDisplay::boardNeedsPaint(const Rect& dirty) const
{
    return !inside(dirty, geometry().area);
}

void CStatusDisplay::paint(CCanvas& canvas, const Rect& dirty)
{
    const StatusGeometry g = geometry();
    // Nothing of the status area lies in dirty.
    if (!dirty.intersects(g.area))
        return;
    const StatusInput in = input();
    if (inside(dirty, g.clock)) {
        m_area.paintClocks(canvas, in);
        return;
    }
    m_area.paint(canvas, in);
}

} // namespace qm
