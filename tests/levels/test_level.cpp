// The level's arithmetic: time controls, the engine's values before a
// search, the clocks, their text and the level text.

#include "engine/Level.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

// Builds a tournament level from three (moves, seconds) periods; a moves count of 0 makes that
// period last for the rest of the game, as the restOf cases below rely on.
CLevel tournament(int m1, int s1, int m2, int s2, int m3, int s3)
{
    CLevel level;
    level.setTournament(m1, s1, m2, s2, m3, s3);
    return level;
}

CLevel blitz(int seconds, int increment)
{
    CLevel level;
    level.setBlitz(seconds, increment);
    return level;
}

CLevel fixed(int plies, int seconds)
{
    CLevel level;
    level.setFixed(plies, seconds);
    return level;
}

// A setter either stores its values or, when any value is out of range, leaves the whole level as
// it was, mode included; plies above 60 are the exception and are cut to 60.
TEST(LevelSetters, StoreInRangeAndIgnoreOutOfRange)
{
    CLevel level;
    EXPECT_EQ(level.mode(), LevelMode::Blitz);
    EXPECT_EQ(level.period(0), (LevelPeriod{40, 300}));

    level.setTournament(40, 7200, 0, 1800, 0, 0);
    EXPECT_EQ(level.mode(), LevelMode::Tournament);
    EXPECT_EQ(level.period(1), (LevelPeriod{0, 1800}));
    CLevel before = level;
    // Each of these calls holds one bad value (negative seconds, a negative increment, zero plies,
    // zero seconds), so none of them changes the level compared with before.
    level.setTournament(40, 7200, 40, -1, 40, 60);
    level.setBlitz(-1, 0);
    level.setBlitz(60, -5);
    level.setFixed(0, 5);
    level.setFixed(5, 0);
    EXPECT_EQ(level, before);

    // Zero blitz seconds is in range, unlike zero fixed seconds just above.
    level.setBlitz(0, 0);
    EXPECT_EQ(level.mode(), LevelMode::Blitz);
    EXPECT_EQ(level.blitzSeconds(), 0);

    level.setFixed(200, 7);
    EXPECT_EQ(level.mode(), LevelMode::Fixed);
    EXPECT_EQ(level.fixedPlies(), 60);
    EXPECT_EQ(level.fixedSeconds(), 7);
}

TEST(LevelTimeControl, PeriodOfAndTimeLeft)
{
    struct Case {
        CLevel level;
        int move, used;
        LevelPeriod period;
        TimeLeft left;
    };
    // The third period of restOf is the rest of the game, in repeated it starts again every 40
    // moves, and in suddenDeath the second period already ends the moves count.
    const CLevel restOf = tournament(40, 7200, 40, 3600, 0, 1800);
    const CLevel repeated = tournament(40, 7200, 40, 3600, 40, 1200);
    const CLevel suddenDeath = tournament(40, 7200, 0, 1800, 40, 600);
    // Seconds left are all the periods reached so far minus the time used, e.g. restOf at move 41:
    // 7200 + 3600 - 5000 = 5800 with 40 moves to go; the last move of a period has 1 to go, a rest
    // period 0, and an overdrawn clock stays negative (-400).
    const Case cases[] = {
        {restOf, 1, 0, {40, 7200}, {40, 7200}},
        {restOf, 40, 7000, {40, 7200}, {1, 200}},
        {restOf, 41, 5000, {40, 3600}, {40, 5800}},
        {restOf, 80, 5000, {40, 3600}, {1, 5800}},
        {restOf, 81, 5000, {0, 1800}, {0, 7600}},
        {restOf, 200, 13000, {0, 1800}, {0, -400}},
        {repeated, 81, 0, {40, 1200}, {40, 12000}},
        {repeated, 120, 0, {40, 1200}, {1, 12000}},
        {repeated, 121, 1000, {40, 1200}, {40, 7200 + 3600 + 2400 - 1000}},
        {repeated, 161, 0, {40, 1200}, {40, 7200 + 3600 + 3600}},
        {suddenDeath, 40, 0, {40, 7200}, {1, 7200}},
        {suddenDeath, 41, 100, {40, 600}, {0, 8900}},
        {suddenDeath, 500, 100, {40, 600}, {0, 8900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("move " + std::to_string(c.move) + " used " + std::to_string(c.used));
        EXPECT_EQ(c.level.periodOf(c.move), c.period);
        EXPECT_EQ(c.level.timeLeft(c.move, c.used), c.left);
    }
}

TEST(LevelTimeControl, HugeStoredTimesDoNotOverflow)
{
    // Adding up three periods of the largest int would overflow, so the expected seconds left stop
    // at that value, even when a negative used time would add to it.
    const int big = 2147483647;
    CLevel level = tournament(1, big, 1, big, 1, big);
    EXPECT_EQ(level.timeLeft(5, 0).seconds, big);
    EXPECT_EQ(level.timeLeft(2, -big).seconds, big);
}

// Records the calls a search would make of the engine.
class RecordingSink : public ILevelSink {
public:
    // Each call a search makes, written out as text in the order made.
    std::vector<std::string> calls;
    void setLevel(int movesToGo, int seconds, int increment, int depth) override
    {
        calls.push_back("SetLevel(" + std::to_string(movesToGo) + "," + std::to_string(seconds) + ","
            + std::to_string(increment) + "," + std::to_string(depth) + ")");
    }
    void setTimeControl(int moves, int seconds) override
    {
        calls.push_back("SetTimeControl(" + std::to_string(moves) + "," + std::to_string(seconds) + ")");
    }
};

// Joins the recorded calls with single blanks, without a leading one, to match the expected
// strings.
std::string joined(const std::vector<std::string>& calls)
{
    std::string out;
    for (const std::string& c : calls)
        out += (out.empty() ? "" : " ") + c;
    return out;
}

TEST(LevelSend, EachModeThinkAndPonder)
{
    CLevel none;
    none.setMode(LevelMode::None);
    struct Case {
        const char* what;
        CLevel level;
        LevelSituation at;
        const char* calls;
    };
    const CLevel restOf = tournament(40, 7200, 40, 3600, 0, 1800);
    // Each situation is ply, seconds used, pondering, and the DGT seconds or -1; a blitz side has
    // one increment for each of its moves already made, e.g. ply 5: 300 + 2 * 5 - 40 = 270, ply 4:
    // 300 + 5 - 40 = 265, and a timed level searches to depth 99.
    const Case cases[] = {
        {"fixed without time limit", fixed(4, NoTimeLimit), {7, 100, false, -1}, "SetLevel(1,999999,0,4)"},
        {"fixed seconds", fixed(60, 10), {7, 100, false, -1}, "SetTimeControl(1,10) SetLevel(1,10,0,99)"},
        {"blitz, White's first move", blitz(300, 5), {1, 0, false, -1}, "SetTimeControl(0,0) SetLevel(0,300,5,99)"},
        // White's third move: two increments earned.
        {"blitz, White's third move", blitz(300, 5), {5, 40, false, -1}, "SetTimeControl(0,0) SetLevel(0,270,5,99)"},
        {"blitz, Black's second move", blitz(300, 5), {4, 40, false, -1}, "SetTimeControl(0,0) SetLevel(0,265,5,99)"},
        {"blitz, DGT time replaces left", blitz(300, 5), {5, 40, false, 123},
            "SetTimeControl(0,0) SetLevel(0,123,5,99)"},
        // White engine pondering after its second move (p = 4): its next is its
        // third move, with two increments, as when it thinks at p = 5.
        {"blitz ponder, White engine", blitz(300, 5), {4, 40, true, -1}, "SetTimeControl(0,0) SetLevel(0,270,5,99)"},
        {"blitz ponder, Black engine", blitz(300, 5), {3, 40, true, -1}, "SetTimeControl(0,0) SetLevel(0,265,5,99)"},
        {"tournament, move 1", restOf, {1, 0, false, -1}, "SetTimeControl(40,7200) SetLevel(40,7200,0,99)"},
        {"tournament, Black's move 41", restOf, {82, 5000, false, -1},
            "SetTimeControl(40,3600) SetLevel(40,5800,0,99)"},
        {"tournament, rest of the game", restOf, {161, 9000, false, -1},
            "SetTimeControl(0,1800) SetLevel(0,3600,0,99)"},
        {"tournament, DGT time", restOf, {161, 9000, false, 77}, "SetTimeControl(0,1800) SetLevel(0,77,0,99)"},
        // White engine after its move 40 (p = 80): it ponders for move 41.
        {"tournament ponder, White engine", restOf, {80, 5000, true, -1},
            "SetTimeControl(40,3600) SetLevel(40,5800,0,99)"},
        // Black engine after its move 39 (p = 79): its next is move 40, the
        // last before the control.
        {"tournament ponder, Black engine", restOf, {79, 5000, true, -1},
            "SetTimeControl(40,7200) SetLevel(1,2200,0,99)"},
        {"no mode", none, {1, 0, false, -1}, "SetLevel(1,5,0,99)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        sendLevel(c.level, c.at, sink);
        EXPECT_EQ(joined(sink.calls), c.calls);
    }
}

// A clock face: two numbers, minutes and seconds or hours and minutes, and whether the colon
// between them shows.
ClockFace face(int first, int second, bool colon = true)
{
    return {first, second, colon};
}

TEST(LevelClocks, ElapsedAndLeft)
{
    struct Case {
        const char* what;
        CLevel level;
        ClockInput in;
        ClockValues values;
    };
    // Odd plies are White's turn, so each case's side to move follows from its ply alone.
    auto input = [](std::int64_t whiteMs, std::int64_t blackMs, int ply) {
        ClockInput in;
        in.whiteMs = whiteMs;
        in.blackMs = blackMs;
        in.plyCounter = ply;
        in.whiteToMove = ply % 2 == 1;
        return in;
    };
    // The side to move adds the running clock to its stored time: 100000 - 95500 = 4.5 s for the
    // user, 7 s for the search below.
    ClockInput userClock = input(10'000, 20'000, 3);
    userClock.nowMs = 100'000;
    userClock.userClockStartMs = 95'500;
    ClockInput search = input(10'000, 20'000, 4);
    search.searchRunning = true;
    search.nowMs = 100'000;
    search.searchStartMs = 93'000;
    ClockInput analysis = search;
    analysis.analysisMode = true;
    ClockInput training = userClock;
    training.training = true;
    ClockInput hours = input(3725'000, 3726'000, 1);
    ClockInput whiteAfterControl = input(7100'000, 7000'000, 80);
    const CLevel restOf = tournament(40, 7200, 40, 3600, 0, 1800);
    // Blitz faces count down, e.g. 300 - 14.5 s shows 4:46 with the part second dropped; fixed,
    // training and analysis count the current move up from zero, and times of an hour or more show
    // hours and minutes.
    const Case cases[] = {
        // Ply 3: White makes its second move; each side has one increment.
        {"blitz at ply 3", blitz(300, 5), input(10'000, 20'000, 3), {face(4, 55), face(4, 45)}},
        {"blitz, user clock runs", blitz(300, 0), userClock, {face(4, 46), face(4, 40)}},
        {"blitz, engine searches", blitz(300, 0), search, {face(4, 50), face(4, 33)}},
        {"blitz overdrawn shows zero", blitz(60, 0), input(0, 61'000, 2), {face(1, 0), face(0, 0)}},
        {"tournament, move 1", restOf, input(0, 0, 1), {face(2, 0), face(2, 0)}},
        // Black thinks on move 40; White has passed the control already.
        {"tournament, White past the control", restOf, whiteAfterControl, {face(1, 1), face(3, 20)}},
        {"fixed counts from zero", fixed(60, 5), userClock, {face(0, 4), face(0, 0)}},
        {"fixed, engine searches", fixed(60, 5), search, {face(0, 0), face(0, 7)}},
        {"training counts from zero", restOf, training, {face(0, 4), face(0, 0)}},
        {"analysis shows the search's time", blitz(300, 0), analysis, {face(0, 0), face(0, 7)}},
        {"hours and minutes, odd seconds", CLevel(),
            [&] {
                ClockInput in = hours;
                in.analysisMode = true;
                in.searchRunning = false;
                return in;
            }(),
            {face(1, 2, false), face(1, 2, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClockResult r = clockValues(c.level, c.in);
        EXPECT_EQ(r.values, c.values);
        // Without a DGT clock the parsed DGT time is reported as -1.
        EXPECT_EQ(r.dgtWhiteSeconds, -1);
    }
}

TEST(LevelClocks, LongTimesShowHoursAndCap)
{
    // With no mode the stored elapsed times are shown as they are, so the input seconds map
    // straight to the face.
    CLevel level;
    level.setMode(LevelMode::None); // elapsed times as they are
    auto shown = [&](std::int64_t whiteSeconds) {
        ClockInput in;
        in.whiteMs = whiteSeconds * 1000;
        return clockValues(level, in).values.white;
    };
    // From 3600 s the face turns to hours and minutes, its colon off on odd seconds, and from
    // 59:59:58 on it stays at 59:59.
    EXPECT_EQ(shown(3599), face(59, 59, true));
    EXPECT_EQ(shown(3600), face(1, 0, true));
    EXPECT_EQ(shown(3725), face(1, 2, false));
    EXPECT_EQ(shown(3726), face(1, 2, true));
    EXPECT_EQ(shown(59 * 3600 + 59 * 60 + 58), face(59, 59, true));
    EXPECT_EQ(shown(60 * 3600), face(59, 59, true));
    EXPECT_EQ(shown(60 * 3600 + 1), face(59, 59, false));
}

TEST(LevelClocks, DgtTimes)
{
    // DGT times come as "h:mm:ss"; a field that does not parse, minutes of 60 or a missing part
    // gives -1 for both sides, even for a black time that is valid.
    struct Case {
        const char* white;
        const char* black;
        ClockValues values; // when both parse
        int whiteSeconds, blackSeconds;
    };
    const Case cases[] = {
        {"0:04:05", "0:00:59", {face(4, 5), face(0, 59)}, 245, 59},
        {"1:02:05", "1:02:06", {face(1, 2, false), face(1, 2, true)}, 3725, 3726},
        {"-:--:--", "0:01:00", {}, -1, -1},
        {"0:60:00", "0:01:00", {}, -1, -1},
        {"0:01", "0:01:00", {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.white) + " " + c.black);
        ClockInput in;
        in.dgtInUse = true;
        in.dgtWhite = c.white;
        in.dgtBlack = c.black;
        // White's own 30 s used shows 4:30 against black's untouched 5:00 whenever the DGT text is
        // rejected.
        in.whiteMs = 30'000;
        ClockResult r = clockValues(blitz(300, 0), in);
        EXPECT_EQ(r.dgtWhiteSeconds, c.whiteSeconds);
        EXPECT_EQ(r.dgtBlackSeconds, c.blackSeconds);
        if (c.whiteSeconds >= 0)
            EXPECT_EQ(r.values, c.values);
        else // the program's own clocks instead
            EXPECT_EQ(r.values, (ClockValues{face(4, 30), face(5, 0)}));
    }
}

TEST(LevelClocks, Text)
{
    // A face without its colon is written with a blank between its two numbers.
    ClockValues v{face(4, 5, true), face(1, 2, false)};
    EXPECT_EQ(clockText(v, false), "04:05 01 02");
    // The second argument puts the black face first.
    EXPECT_EQ(clockText(v, true), "01 02 04:05");
    EXPECT_EQ(clockText(ClockValues{}, false), "00:00 00:00");
}

TEST(LevelText, EveryRow)
{
    // A mode value outside the named modes gives a single blank as level text.
    CLevel none;
    none.setMode(LevelMode(7));
    const std::pair<CLevel, const char*> cases[] = {
        {blitz(300, 0), "Level 5min"},
        {blitz(3600, 10), "Level 60min+10sec"},
        {tournament(40, 1200, 40, 1200, 40, 1200), "Level 40/20,40/20,40/20"},
        {tournament(40, 7200, 40, 3600, 0, 1800), "Level 40/120,40/60,rest/30"},
        {tournament(40, 7200, 0, 1800, 40, 600), "Level 40/120,rest/30"},
        {fixed(1, NoTimeLimit), "Level Novice"},
        {fixed(2, NoTimeLimit), "Level Beginner"},
        {fixed(3, NoTimeLimit), "Level Advanced"},
        {fixed(4, NoTimeLimit), "Level 4 plies"},
        {fixed(60, NoTimeLimit), "Level infinite"},
        {fixed(60, 30), "Level 30sec per move"},
        {none, " "},
    };
    for (const auto& [level, text] : cases)
        EXPECT_EQ(levelText(level), text);
}

TEST(LevelSettingsConversion, SettersRuleThenStoredMode)
{
    CLevelSettings stored;
    // Stored mode 3 becomes Fixed, and each stored group goes through its setter, so the rules of
    // the setters decide which values survive.
    stored.mode = 3;
    stored.tournamentMoves[0] = 30;
    stored.tournamentSeconds[0] = 3600;
    // Because setBlitz takes both values at once, the valid increment 2 is dropped together with
    // the bad seconds and the default 0 stays.
    stored.blitzSeconds = -60; // out of range: blitz keeps its initial values
    stored.blitzIncrement = 2;
    stored.fixedPlies = 99; // kept at 60
    stored.fixedSeconds = NoTimeLimit;
    CLevel level = levelFromSettings(stored);
    EXPECT_EQ(level.mode(), LevelMode::Fixed);
    EXPECT_EQ(level.period(0), (LevelPeriod{30, 3600}));
    // The second period was not stored, so it keeps the default 40 moves in 600 seconds.
    EXPECT_EQ(level.period(1), (LevelPeriod{40, 600}));
    EXPECT_EQ(level.blitzSeconds(), 300);
    EXPECT_EQ(level.blitzIncrement(), 0);
    EXPECT_EQ(level.fixedPlies(), 60);
    EXPECT_EQ(levelText(level), "Level infinite");

    CLevelSettings back = levelSettings(level);
    EXPECT_EQ(back.mode, 3);
    EXPECT_EQ(back.tournamentMoves[0], 30);
    EXPECT_EQ(back.blitzSeconds, 300);
    EXPECT_EQ(back.blitzIncrement, 0);
    EXPECT_EQ(back.fixedPlies, 60);
    EXPECT_EQ(back.fixedSeconds, NoTimeLimit);
    // Converting back and forth again gives an equal level.
    EXPECT_EQ(levelFromSettings(back), level);

    stored = CLevelSettings();
    stored.mode = 9; // taken as stored
    // One bad tournament value leaves all three default periods, so period 0 is still 40 moves in
    // 300 seconds while the odd mode 9 is kept.
    stored.tournamentMoves[2] = -1;
    level = levelFromSettings(stored);
    EXPECT_EQ(int(level.mode()), 9);
    EXPECT_EQ(level.period(0), (LevelPeriod{40, 300}));
    EXPECT_EQ(levelText(level), " ");
}

} // namespace
} // namespace qm
