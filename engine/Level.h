#pragma once
// CLevel: the playing level (a tournament time control of up to three
// periods, a blitz game with increment, or a fixed depth or time per move),
// the values handed to the engine before a search, the two clocks and the
// level's text for the status line. Plain data and arithmetic; no threads.

#include "app/settings/GeneralSettings.h"

#include <cstdint>
#include <string>

namespace qm {

enum class LevelMode : std::int32_t { None = 0, Blitz = 1, Tournament = 2, Fixed = 3 };

// Fixed seconds that stand for "no time limit".
inline constexpr int NoTimeLimit = 999999;
// The deepest fixed depth a level keeps, and the depth sent when the
// level limits time only.
inline constexpr int MaxFixedPlies = 60;
inline constexpr int MaxEngineDepth = 99;

struct LevelPeriod {
    int moves = 0;
    int seconds = 0;
    bool operator==(const LevelPeriod&) const = default;
};

struct TimeLeft {
    int movesToGo = 0; // 0: the rest of the game
    int seconds = 0;
    bool operator==(const TimeLeft&) const = default;
};

class CLevel {
public:
    // Setters ignore arguments out of range (no message).
    void setBlitz(int seconds, int increment); // both >= 0; mode Blitz
    void setTournament(int m1, int s1, int m2, int s2, int m3, int s3); // all >= 0; mode Tournament
    void setFixed(int plies, int seconds); // both > 0; plies limited to 60; mode Fixed
    // Taken as given (the stored LEVEL_MODE).
    void setMode(LevelMode mode) { m_mode = mode; }

    LevelMode mode() const { return m_mode; }
    LevelPeriod period(int i) const { return m_periods[i]; } // i = 0, 1, 2
    int blitzSeconds() const { return m_blitzSeconds; }
    int blitzIncrement() const { return m_blitzIncrement; }
    int fixedPlies() const { return m_fixedPlies; }
    int fixedSeconds() const { return m_fixedSeconds; }

    // The period that holds move number `move` (from 1).
    LevelPeriod periodOf(int move) const;
    // Moves to go and seconds left until the next control for a side that
    // has used `usedSeconds` by move number `move`.
    TimeLeft timeLeft(int move, int usedSeconds) const;

    bool operator==(const CLevel&) const = default;

private:
    LevelMode m_mode = LevelMode::Blitz;
    LevelPeriod m_periods[3] = {{40, 300}, {40, 300}, {40, 300}};
    int m_blitzSeconds = 300, m_blitzIncrement = 0;
    int m_fixedPlies = 4, m_fixedSeconds = 1;
};

// What the engine is told before a search (the plug-in's SetLevel and
// SetTimeControl; a test records the calls).
class ILevelSink {
public:
    virtual ~ILevelSink() = default;
    virtual void setLevel(int movesToGo, int seconds, int increment, int depth) = 0;
    virtual void setTimeControl(int moves, int seconds) = 0;
};

struct LevelSituation {
    int plyCounter = 1; // the number of the next half-move, 1 for White's first
    int usedSeconds = 0; // the engine side's accumulated time, whole seconds
    bool ponder = false; // a ponder search: the engine's side is the side not to move
    int dgtSeconds = -1; // the DGT clock of the engine's side, -1 when unknown
};

// The calls made before a search at `level`. A ponder search gets what a
// search of the engine's own move would get (the ply after `plyCounter`).
void sendLevel(const CLevel& level, const LevelSituation& at, ILevelSink& sink);

// One clock face: two numbers (minutes and seconds, or hours and minutes)
// and whether the colon between them shows.
struct ClockFace {
    int first = 0, second = 0;
    bool colon = true;
    bool operator==(const ClockFace&) const = default;
};

struct ClockValues {
    ClockFace white, black;
    bool operator==(const ClockValues&) const = default;
};

// Everything the clocks are computed from at one repaint.
struct ClockInput {
    std::int64_t whiteMs = 0, blackMs = 0; // accumulated thinking time
    int plyCounter = 1;
    bool whiteToMove = true;
    bool searchRunning = false; // a normal (not ponder) search runs
    bool analysisMode = false;
    bool training = false;
    std::uint64_t nowMs = 0;
    std::uint64_t userClockStartMs = 0; // 0: no user clock runs
    std::uint64_t searchStartMs = 0;
    // With a DGT board in use: its two clock texts ("%d:%d:%d"), else empty.
    bool dgtInUse = false;
    std::string dgtWhite, dgtBlack;
};

struct ClockResult {
    ClockValues values;
    // The DGT times in seconds when both texts parsed, else -1 (for sendLevel).
    int dgtWhiteSeconds = -1, dgtBlackSeconds = -1;
};

ClockResult clockValues(const CLevel& level, const ClockInput& in);
// "%02d:%02d %02d:%02d" (a blank for a colon that is off); Black's clock
// first when `blackFirst` (a flipped board outside layouts 3 and 10).
std::string clockText(const ClockValues& values, bool blackFirst);
// The level as the status line shows it ("Level 5min", "Level 40/120,...").
// During training the status line shows the training text instead; that is
// the caller's.
std::string levelText(const CLevel& level);

// The stored level: the three setters in turn (tournament, blitz, fixed),
// so values out of range leave the initial ones, then the mode as stored.
CLevel levelFromSettings(const CLevelSettings& stored);
CLevelSettings levelSettings(const CLevel& level);
// Reads the stored level through levelFromSettings.
void loadLevel(CSettings& settings, CLevelSettings& out);

} // namespace qm
