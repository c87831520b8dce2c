/*
 * Turns the playing level into the limits handed to the engine, the two clock faces and the
 * status-line text. sendLevel and clockValues both rest on the same per-period arithmetic in
 * periodOf and timeLeft. Stored 32-bit values are summed in 64 bits and clamped back to int. A DGT
 * board's clock, when it parses, replaces the computed time.
 */
#include "engine/Level.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace qm {

namespace {

// Stored settings may hold any 32-bit value; sums of them are done wide
// and brought back into range so that no sum overflows.
int clampInt(std::int64_t v)
{
    // Saturates rather than wraps, so a huge stored sum becomes INT_MAX instead of a negative
    // number.
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string format(const char* fmt, auto... args)
{
    // snprintf truncates anything longer than 95 characters; every format used here fits easily.
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// "%d:%d:%d" read as hours, minutes and seconds; false unless all three
// are there and minutes and seconds are in 0..59.
bool parseDgtTime(const std::string& text, int& seconds)
{
    int h = 0, m = 0, s = 0;
    char c1 = 0, c2 = 0;
    // "1:02:03" gives h=1, m=2, s=3, so 3723 seconds. A missing colon or a short text makes the
    // match count fall below 5.
    if (std::sscanf(text.c_str(), "%d%c%d%c%d", &h, &c1, &m, &c2, &s) != 5 || c1 != ':' || c2 != ':')
        return false;
    if (h < 0 || h > 99 || m < 0 || m > 59 || s < 0 || s > 59)
        return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

// Under an hour the face shows minutes and seconds with a steady colon. From an hour on it shows
// hours and minutes, and the colon blinks on even seconds: 3725 gives {1, 2, false}.
ClockFace dgtFace(int t)
{
    int h = t / 3600, m = t / 60 % 60, s = t % 60;
    if (h < 1)
        return {m, s, true};
    return {h, m, s % 2 == 0};
}

// Negative time shows 00:00. Below 3600 seconds the face shows minutes and seconds. From 60 hours
// on it stays at 59:59. For example, 4000 gives {1, 6, true}.
ClockFace face(std::int64_t t)
{
    if (t < 0)
        return {0, 0, true};
    if (t / 60 <= 59)
        return {int(t / 60), int(t % 60), true};
    bool colon = t % 60 % 2 == 0;
    if (t / 3600 > 59)
        return {59, 59, colon};
    return {int(t / 3600), int(t / 60 % 60), colon};
}

std::int64_t elapsedSeconds(std::uint64_t now, std::uint64_t start)
{
    // A clock reading earlier than the start counts as no time elapsed, not as negative time.
    return now > start ? std::int64_t((now - start) / 1000) : 0;
}

} // namespace

void CLevel::setBlitz(int seconds, int increment)
{
    // A rejected call keeps both the old values and the old mode.
    if (seconds < 0 || increment < 0)
        return;
    m_blitzSeconds = seconds;
    m_blitzIncrement = increment;
    m_mode = LevelMode::Blitz;
}

void CLevel::setTournament(int m1, int s1, int m2, int s2, int m3, int s3)
{
    if (m1 < 0 || s1 < 0 || m2 < 0 || s2 < 0 || m3 < 0 || s3 < 0)
        return;
    m_periods[0] = {m1, s1};
    m_periods[1] = {m2, s2};
    m_periods[2] = {m3, s3};
    m_mode = LevelMode::Tournament;
}

void CLevel::setFixed(int plies, int seconds)
{
    if (plies <= 0 || seconds <= 0)
        return;
    // Plies above 60 are stored as 60.
    m_fixedPlies = std::min(plies, MaxFixedPlies);
    m_fixedSeconds = seconds;
    m_mode = LevelMode::Fixed;
}

LevelPeriod CLevel::periodOf(int move) const
{
    // Widened so that m1 + m2 cannot overflow. Moves after the second period fall in the third,
    // which repeats.
    std::int64_t m1 = m_periods[0].moves, m2 = m_periods[1].moves;
    if (move <= m1)
        return m_periods[0];
    if (move <= m1 + m2)
        return m_periods[1];
    return m_periods[2];
}

TimeLeft CLevel::timeLeft(int move, int usedSeconds) const
{
    // Limits are cumulative from the game's start. For periods 40/300, 40/300, 20/100 with move 85
    // and 500 seconds used, k = 1, so 16 moves are left to go and 200 seconds remain.
    const std::int64_t n = move, used = usedSeconds;
    const std::int64_t m1 = m_periods[0].moves, m2 = m_periods[1].moves, m3 = m_periods[2].moves;
    const std::int64_t s1 = m_periods[0].seconds, s2 = m_periods[1].seconds, s3 = m_periods[2].seconds;
    auto result = [](std::int64_t movesToGo, std::int64_t left) {
        return TimeLeft{clampInt(movesToGo), clampInt(left)};
    };
    if (n <= m1)
        return result(m1 - n + 1, s1 - used);
    // No moves in the second period makes it the rest of the game, reported as 0 moves to go.
    if (m2 == 0)
        return result(0, s1 + s2 - used);
    if (n <= m1 + m2)
        return result(m1 + m2 - n + 1, s1 + s2 - used);
    if (m3 == 0)
        return result(0, s1 + s2 + s3 - used);
    std::int64_t k = (n - m1 - m2 - 1) / m3 + 1;
    return result(m1 + m2 + k * m3 - n + 1, s1 + s2 + k * s3 - used);
}

void sendLevel(const CLevel& level, const LevelSituation& at, ILevelSink& sink)
{
    // A ponder search is the engine's next think, one ply on: the ply
    // counter still names the user's move.
    const std::int64_t p = at.ponder ? std::int64_t(at.plyCounter) + 1 : at.plyCounter;
    // Plies 1 and 2 are move 1, and ply 3 is move 2.
    const std::int64_t moveNumber = (p + 1) / 2;
    switch (level.mode()) {
    case LevelMode::Fixed:
        // Without a time limit only the depth bounds the search; otherwise each move gets the
        // fixed seconds at the deepest depth.
        if (level.fixedSeconds() == NoTimeLimit) {
            sink.setLevel(1, NoTimeLimit, 0, level.fixedPlies());
        } else {
            sink.setTimeControl(1, level.fixedSeconds());
            sink.setLevel(1, level.fixedSeconds(), 0, MaxEngineDepth);
        }
        return;
    case LevelMode::Blitz: {
        // The base plus one increment per completed move, minus the time used. For example, base
        // 300 and increment 5 at move 11 with 200 seconds used leaves 150.
        std::int64_t left
            = std::int64_t(level.blitzIncrement()) * (moveNumber - 1) + level.blitzSeconds() - at.usedSeconds;
        if (at.dgtSeconds >= 0)
            left = at.dgtSeconds;
        sink.setTimeControl(0, 0);
        sink.setLevel(0, clampInt(left), level.blitzIncrement(), MaxEngineDepth);
        return;
    }
    case LevelMode::Tournament: {
        int n = clampInt(moveNumber);
        LevelPeriod period = level.periodOf(n);
        TimeLeft left = level.timeLeft(n, at.usedSeconds);
        if (at.dgtSeconds >= 0)
            left.seconds = at.dgtSeconds;
        sink.setTimeControl(period.moves, period.seconds);
        sink.setLevel(left.movesToGo, left.seconds, 0, MaxEngineDepth);
        return;
    }
    // LevelMode::None, or any other value setMode accepted, sends one move in 5 seconds.
    default:
        sink.setLevel(1, 5, 0, MaxEngineDepth);
        return;
    }
}

ClockResult clockValues(const CLevel& level, const ClockInput& in)
{
    ClockResult out;
    // If either DGT text fails to parse, the computed clocks are shown and the DGT seconds stay at
    // -1.
    if (in.dgtInUse) {
        int white = 0, black = 0;
        if (parseDgtTime(in.dgtWhite, white) && parseDgtTime(in.dgtBlack, black)) {
            out.dgtWhiteSeconds = white;
            out.dgtBlackSeconds = black;
            out.values = {dgtFace(white), dgtFace(black)};
            return out;
        }
    }

    const bool fixed = level.mode() == LevelMode::Fixed;
    std::int64_t white = in.whiteMs / 1000, black = in.blackMs / 1000;
    // A reference, so the elapsed time below is added to whichever side is to move.
    std::int64_t& toMove = in.whiteToMove ? white : black;
    if (!in.searchRunning) {
        if (fixed || in.training)
            white = black = 0;
        if (in.userClockStartMs != 0)
            toMove += elapsedSeconds(in.nowMs, in.userClockStartMs);
    } else {
        if (in.analysisMode || fixed)
            white = black = 0;
        toMove += elapsedSeconds(in.nowMs, in.searchStartMs);
    }

    // Below, time used becomes time remaining; analysis, fixed and training levels keep showing
    // the time used.
    if (!in.analysisMode && !fixed && !in.training) {
        const std::int64_t p = in.plyCounter;
        if (level.mode() == LevelMode::Blitz) {
            const std::int64_t inc = level.blitzIncrement(), base = level.blitzSeconds();
            // White has received one increment per completed White move (p/2), and Black one per
            // completed Black move ((p-1)/2). At ply 4 with base 300, increment 5 and 40 seconds
            // used, White shows 270.
            white = inc * (p / 2) + base - white;
            black = inc * ((p - 1) / 2) + base - black;
        } else if (level.mode() == LevelMode::Tournament) {
            // Each side's own next move: after White's move White is one
            // move further on than Black.
            auto left = [&](std::int64_t nextMove, std::int64_t used) {
                return level.timeLeft(clampInt(nextMove), clampInt(used)).seconds;
            };
            // At ply 4, White's next move is number 3 and Black's is number 2.
            white = left(p / 2 + 1, white);
            black = left((p + 1) / 2, black);
        }
    }
    // A side over its limit has negative seconds left, which shows as 00:00.
    out.values = {face(white), face(black)};
    return out;
}

std::string clockText(const ClockValues& values, bool blackFirst)
{
    const ClockFace& a = blackFirst ? values.black : values.white;
    const ClockFace& b = blackFirst ? values.white : values.black;
    return format(
        "%02d%s%02d %02d%s%02d", a.first, a.colon ? ":" : " ", a.second, b.first, b.colon ? ":" : " ", b.second);
}

std::string levelText(const CLevel& level)
{
    switch (level.mode()) {
    case LevelMode::Blitz:
        // Minutes come from integer division, so 90 seconds shows as 1min.
        if (level.blitzIncrement() != 0)
            return format("Level %dmin+%dsec", level.blitzSeconds() / 60, level.blitzIncrement());
        return format("Level %dmin", level.blitzSeconds() / 60);
    case LevelMode::Tournament: {
        LevelPeriod p1 = level.period(0), p2 = level.period(1), p3 = level.period(2);
        // A period with no moves is written as "rest", and the periods after it are not shown.
        if (p2.moves == 0)
            return format("Level %d/%d,rest/%d", p1.moves, p1.seconds / 60, p2.seconds / 60);
        if (p3.moves == 0)
            return format(
                "Level %d/%d,%d/%d,rest/%d", p1.moves, p1.seconds / 60, p2.moves, p2.seconds / 60, p3.seconds / 60);
        return format(
            "Level %d/%d,%d/%d,%d/%d", p1.moves, p1.seconds / 60, p2.moves, p2.seconds / 60, p3.moves, p3.seconds / 60);
    }
    case LevelMode::Fixed:
        if (level.fixedSeconds() != NoTimeLimit)
            return format("Level %dsec per move", level.fixedSeconds());
        switch (level.fixedPlies()) {
        case 1:
            return "Level Novice";
        case 2:
            return "Level Beginner";
        case 3:
            return "Level Advanced";
        // Both the 60-ply cap and the engine's maximum depth read as infinite.
        case 60:
        case 99:
            return "Level infinite";
        default:
            return format("Level %d plies", level.fixedPlies());
        }
    default:
        return " ";
    }
}

CLevel levelFromSettings(const CLevelSettings& s)
{
    CLevel level;
    // Each setter also sets the mode, so the stored mode is applied last to override them.
    level.setTournament(s.tournamentMoves[0], s.tournamentSeconds[0], s.tournamentMoves[1], s.tournamentSeconds[1],
        s.tournamentMoves[2], s.tournamentSeconds[2]);
    level.setBlitz(s.blitzSeconds, s.blitzIncrement);
    level.setFixed(s.fixedPlies, s.fixedSeconds);
    level.setMode(LevelMode(s.mode));
    return level;
}

CLevelSettings levelSettings(const CLevel& level)
{
    CLevelSettings s;
    s.mode = std::int32_t(level.mode());
    for (int i = 0; i < 3; ++i) {
        s.tournamentMoves[i] = level.period(i).moves;
        s.tournamentSeconds[i] = level.period(i).seconds;
    }
    s.blitzSeconds = level.blitzSeconds();
    s.blitzIncrement = level.blitzIncrement();
    s.fixedPlies = level.fixedPlies();
    s.fixedSeconds = level.fixedSeconds();
    return s;
}

void loadLevel(CSettings& settings, CLevelSettings& out)
{
    CLevelSettings stored;
    loadLevelSettings(settings, stored);
    // The round trip replaces stored values that the setters reject with the initial ones before
    // handing them back.
    out = levelSettings(levelFromSettings(stored));
}

} // namespace qm
