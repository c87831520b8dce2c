// What arrangements of the pieces mean: results, start positions, Chess960,
// the board turned around, the kings lifted and put back, the clock texts,
// and the action the program takes for each event.
#include "DgtBytes.h"
#include "peripherals/dgt/DgtRecognition.h"
#include "rules/Notation.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using namespace qm::dgttest;

namespace {

// A Chess960 back rank, mirrored for Black, used both as set up and turned around.
constexpr const char* Chess960 = "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN";

TEST(DgtRecognition, Arrangements)
{
    struct Case {
        const char* name;
        DgtFields fields;
        int code;
        // The value rotated holds after the call; each case starts it at false.
        bool rotated; // afterwards, starting from false
    };
    // Kings on the four centre squares give results: a d5/e4 pair means White wins whatever the
    // colours, e5/d4 means Black wins, and the mixed pairs are draws.
    const Case cases[] = {
        {"kings on d5 and e4: white wins", fieldsOf("8/8/8/3k4/4K3/8/8/8"), dgt::ResultWhiteWins, false},
        {"either colour on d5 and e4", fieldsOf("8/8/8/3K4/4k3/8/8/8"), dgt::ResultWhiteWins, false},
        {"kings on e5 and d4: black wins", fieldsOf("8/8/8/4k3/3K4/8/8/8"), dgt::ResultBlackWins, false},
        {"one on d5, one on e5: draw", fieldsOf("8/8/8/3kK3/8/8/8/8"), dgt::ResultDraw, false},
        {"one on e4, one on d4: draw", fieldsOf("8/8/8/8/3Kk3/8/8/8"), dgt::ResultDraw, false},
        {"a king on a8 is no result", fieldsOf("k7/8/8/3K4/8/8/8/8"), dgt::None, false},
        {"the start position", fieldsOf(StartFen), dgt::StartingPosition, false},
        {"the start position turned around", turned(fieldsOf(StartFen)), dgt::StartingPosition, true},
        {"a start with a pawn moved", fieldsOf("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"), dgt::None, false},
        {"king and queen exchanged is Chess960", fieldsOf("rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR"),
            dgt::RandomFischerStart, false},
        {"a Chess960 start", fieldsOf(Chess960), dgt::RandomFischerStart, false},
        {"a Chess960 start turned around", turned(fieldsOf(Chess960)), dgt::RandomFischerStart, true},
        {"two kings on a back rank", fieldsOf("bqnbkkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN"), dgt::None, false},
        {"a pawn on the back rank", fieldsOf("bqnbpkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN"), dgt::None, false},
        {"a white piece among the black", fieldsOf("bqnbRkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN"), dgt::None, false},
        {"an empty board", fieldsOf("8/8/8/8/8/8/8/8"), dgt::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool rotated = false;
        EXPECT_EQ(recognizeArrangement(c.fields, rotated), c.code);
        EXPECT_EQ(rotated, c.rotated);
    }
    // Starting from true shows the normal start resets the flag, rather than only ever setting it.
    bool rotated = true;
    EXPECT_EQ(recognizeArrangement(fieldsOf(StartFen), rotated), dgt::StartingPosition);
    EXPECT_FALSE(rotated) << "the start position the normal way round turns the reading back";
}

// A game of boards: each step is a FEN placement and the events it raises.
struct Step {
    const char* placement;
    std::vector<int> events;
};

// Feeds every step to the same recognizer, so lifted kings and orientation carry from one step to
// the next. turnedBoard turns each placement before it is read.
void play(CDgtRecognizer& r, const std::vector<Step>& steps, bool turnedBoard = false)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const DgtFields f = fieldsOf(steps[i].placement);
        const CDgtEvents got = r.boardChanged(turnedBoard ? turned(f) : f);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), steps[i].events)
            << "step " << i << ": " << steps[i].placement;
    }
}

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
// Start positions with one or both kings lifted, and one with the white king moved to e2. Used to
// trace the king tracking.
constexpr const char* NoWhiteKing = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR";
constexpr const char* NoBlackKing = "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
constexpr const char* NoKings = "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR";
constexpr const char* WhiteKingE2 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPKPPP/RNBQ1BNR";

TEST(DgtKingTracking, LiftedKingsAndNewPositions)
{
    using namespace dgt;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Every expected list here ends with code 1, including steps that only lift a piece.
    const Case cases[] = {
        {"the start gives the first new position, white to move", {{Start, {StartingPosition, 17, 1}}}},
        {"white king lifted and put back", {{Start, {15, 17, 1}}, {NoWhiteKing, {1}}, {Start, {15, WhiteMoveNow, 1}}}},
        {"black king lifted and put back", {{Start, {15, 17, 1}}, {NoBlackKing, {1}}, {Start, {15, BlackMoveNow, 1}}}},
        {"a king moved elsewhere is a move, not move now",
            {{Start, {15, 17, 1}}, {NoWhiteKing, {1}}, {WhiteKingE2, {1}}}},
        {"lifted and put back on its new square",
            {{Start, {15, 17, 1}}, {NoWhiteKing, {1}}, {WhiteKingE2, {1}}, {NoWhiteKing, {1}},
                {WhiteKingE2, {WhiteMoveNow, 1}}}},
        {"both kings off enters the setup; the king put down last has the move",
            {{Start, {15, 17, 1}}, {NoWhiteKing, {1}}, {NoKings, {SetupEntered, 1}}, {NoBlackKing, {1}},
                {Start, {15, NewPositionBlackToMove, 1}}}},
        {"black put down last gives white the move",
            {{Start, {15, 17, 1}}, {NoWhiteKing, {1}}, {NoKings, {21, 1}}, {NoWhiteKing, {1}},
                {Start, {15, NewPositionWhiteToMove, 1}}}},
        {"both kings moved repeats the last new position",
            {{Start, {15, 17, 1}}, {NoWhiteKing, {1}}, {NoKings, {21, 1}}, {NoBlackKing, {1}}, {Start, {15, 18, 1}},
                {NoWhiteKing, {1}}, {NoKings, {21, 1}}, {NoBlackKing, {1}},
                {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBK1BNR", {18, 1}}}},
        {"a king on a8 counts",
            {{"k7/8/8/8/8/8/8/7K", {17, 1}}, {"8/8/8/8/8/8/8/7K", {1}}, {"k7/8/8/8/8/8/8/7K", {BlackMoveNow, 1}}}},
        {"both lifted one after the other from state 2",
            {{"4k3/8/8/8/8/8/8/4K3", {17, 1}}, {"8/8/8/8/8/8/8/8", {21, 1}}}},
        {"kings in the centre give the result and no move",
            {{Start, {15, 17, 1}}, {"8/8/8/3k4/4K3/8/8/8", {ResultWhiteWins, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDgtRecognizer r;
        play(r, c.steps);
    }
}

TEST(DgtRecognition, TheBoardTurnedAround)
{
    CDgtRecognizer r;
    // The start set up on a board standing the other way round is read turned.
    play(r, {{Start, {15, 17, 1}}}, true);
    EXPECT_TRUE(r.rotated());
    EXPECT_EQ(r.orientedBoard(), fieldsOf(Start));
    play(r, {{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", {1}}}, true);
    // After turning, index 36 is e4 from the player's side, the same index as on a board standing
    // the normal way.
    EXPECT_EQ(r.orientedBoard()[36], dgt::DgtWhitePawn) << "e4 where the player sees it";
    // And the normal way round again.
    play(r, {{Start, {15, 1}}});
    EXPECT_FALSE(r.rotated());

    // Without kings, white pawns on the first rank mean the board is read the
    // wrong way round.
    CDgtRecognizer setup;
    // The first kingless reading raises nothing special. The next reading of white pawns on the
    // first rank raises SetupRotated and turns the board.
    play(setup, {{"8/8/8/8/8/8/8/PPPPPPPP", {1}}, {"8/8/8/8/8/8/8/PPPPPPP1", {dgt::SetupRotated, 1}}});
    EXPECT_TRUE(setup.rotated());
    EXPECT_EQ(setup.orientedBoard(), turned(fieldsOf("8/8/8/8/8/8/8/PPPPPPP1")));
    // Once turned, a further kingless reading leaves the orientation as it is.
    play(setup, {{"8/8/8/8/8/8/8/PPPPPP11", {1}}});
    EXPECT_TRUE(setup.rotated()) << "read the right way now, it stays";
}

TEST(DgtRecognition, ClockTexts)
{
    using namespace dgt;
    struct Case {
        const char* name;
        bool rotated;
        std::vector<std::pair<int, std::vector<int>>> flagSteps; // flags and the events they raise
    };
    // Each case is first primed with flags 0, so only the changes listed raise events. The turned
    // case raises the opposite side's event for the same flags.
    const Case cases[] = {
        {"0x800 off: black stopped", false, {{0x800, {}}, {0, {BlackStoppedClock}}}},
        {"0x1000 off: white stopped", false, {{0x1000, {}}, {0, {WhiteStoppedClock}}}},
        {"0x200 on while running", false, {{0x8, {}}, {0x208, {BlackStoppedClock}}, {0x8, {WhiteStoppedClock}}}},
        {"0x200 without the running bits", false, {{0x200, {}}, {0, {}}}},
        {"turned around the sides change", true, {{0x800, {}}, {0, {WhiteStoppedClock}}, {0x201, {WhiteStoppedClock}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDgtRecognizer r;
        // A turned start is read first, so the recognizer is rotated before any clock reading.
        if (c.rotated)
            r.boardChanged(turned(fieldsOf(Start)));
        r.clockChanged("1:00:00 1:00:00", 0);
        for (const auto& [flags, events] : c.flagSteps) {
            const CDgtEvents got = r.clockChanged("1:00:00 1:00:00", flags);
            EXPECT_EQ(std::vector<int>(got.begin(), got.end()), events) << "flags " << flags;
        }
    }

    CDgtRecognizer r;
    // The first reading raises both time-changed events. The next one raises only the side whose
    // text changed, here black going from 0:05:09 to 0:05:08.
    CDgtEvents e = r.clockChanged("1:23:45 0:05:09", 0);
    EXPECT_EQ(std::vector<int>(e.begin(), e.end()), (std::vector<int>{WhiteClockTimeChanged, BlackClockTimeChanged}));
    EXPECT_EQ(r.whiteClockText(), "1:23:45");
    EXPECT_EQ(r.blackClockText(), "0:05:09");
    e = r.clockChanged("1:23:45 0:05:08", 0);
    EXPECT_EQ(std::vector<int>(e.begin(), e.end()), std::vector<int>{BlackClockTimeChanged});
    // Once turned around, the first clock in the text belongs to black.
    r.boardChanged(turned(fieldsOf(Start)));
    r.clockChanged("1:23:45 0:05:08", 0);
    EXPECT_EQ(r.whiteClockText(), "0:05:08") << "turned around, the first clock is black's";
    EXPECT_EQ(r.blackClockText(), "1:23:45");
    // A dashed display gives no seconds: dgtClockSeconds returns -1.
    r.clockChanged("-:--:-- -:--:--", 0x2000);
    EXPECT_EQ(dgtClockSeconds(r.whiteClockText()), -1);
}

TEST(DgtRecognition, ClockSeconds)
{
    // Text in the form h:mm:ss becomes seconds, for example 1:23:45 = 3600 + 23 * 60 + 45 = 5025.
    // Minutes or seconds of 60, fewer than three fields, empty text and dashes give -1.
    // Single-digit fields are accepted: 1:2:3 = 3723.
    const std::pair<const char*, int> cases[] = {
        {"1:23:45", 5025},
        {"0:00:00", 0},
        {"0:05:09", 309},
        {"9:59:59", 35999},
        {"-:--:--", -1},
        {"0:60:00", -1},
        {"0:00:60", -1},
        {"1:23", -1},
        {"", -1},
        {"1:2:3", 3723},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(dgtClockSeconds(text), seconds) << text;
}

// The position reached by the coordinate moves from the start.
CPosition after(std::initializer_list<const char*> moves, std::string_view fen = StartFen)
{
    CPosition p;
    p.setFromFen(fen);
    for (const char* m : moves) {
        const Square from = squareFromText(m[0], m[1]);
        const Colour side = isBlackPiece(p.board[from]) ? Black : White;
        const CMove move = p.findMove(
            from, squareFromText(m[2], m[3]), m[4] ? pieceOf(side, typeOf(codeFromFenLetter(m[4]))) : PieceCode(Empty));
        EXPECT_NE(move, NoMove) << m;
        p.makeMove(move);
    }
    return p;
}

TEST(DgtActions, EachEventsAction)
{
    using namespace dgt;
    struct Case {
        const char* name;
        int code;
        CPosition position;
        const char* board; // the oriented board's placement
        CDgtContext context;
        DgtAction action;
        const char* move; // coordinate text of PlayMove
        // The number of plies to take back, for example 2 when the game stands after e2e4 e7e5 and
        // the board shows the start.
        int plies;
    };
    const char* castlingFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // By their names, the cases give the context flags in the order dialog open, editor open,
    // analysis.
    const Case cases[] = {
        {"a move made on the board", BoardChanged, after({}), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", {},
            DgtAction::PlayMove, "e2e4", 0},
        {"castling, the rook put down last", BoardChanged, after({}, castlingFen), "r3k2r/8/8/8/8/8/8/R4RK1", {},
            DgtAction::PlayMove, "e1g1", 0},
        {"a promotion", BoardChanged, after({}, "8/4P3/8/8/8/k7/8/K7 w - - 0 1"), "4Q3/8/8/8/8/k7/8/K7", {},
            DgtAction::PlayMove, "e7e8q", 0},
        {"the position one move back", BoardChanged, after({"e2e4"}), Start, {}, DgtAction::TakeBack, nullptr, 1},
        {"two moves back", BoardChanged, after({"e2e4", "e7e5"}), Start, {}, DgtAction::TakeBack, nullptr, 2},
        {"a piece lifted changes nothing", BoardChanged, after({}), NoWhiteKing, {}, DgtAction::None, nullptr, 0},
        {"the same position changes nothing", BoardChanged, after({"e2e4"}),
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", {}, DgtAction::None, nullptr, 0},
        {"no move while a dialog is open", BoardChanged, after({}), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
            {true, false, false}, DgtAction::None, nullptr, 0},
        {"the start position: new game", StartingPosition, after({"e2e4"}), Start, {}, DgtAction::NewGame, nullptr, 0},
        {"not while the editor is open", StartingPosition, after({}), Start, {false, true, false}, DgtAction::None,
            nullptr, 0},
        {"white king back, white to move: move now", WhiteMoveNow, after({}), Start, {}, DgtAction::MoveNow, nullptr,
            0},
        {"white king back, black to move: nothing", WhiteMoveNow, after({"e2e4"}), Start, {}, DgtAction::None, nullptr,
            0},
        {"black king back, black to move", BlackMoveNow, after({"e2e4"}), Start, {}, DgtAction::MoveNow, nullptr, 0},
        {"not in analysis", WhiteMoveNow, after({}), Start, {false, false, true}, DgtAction::None, nullptr, 0},
        {"both kings off: the editor", SetupEntered, after({}), NoKings, {}, DgtAction::EnterEditor, nullptr, 0},
        {"new position in the editor", NewPositionBlackToMove, after({}), Start, {true, true, false},
            DgtAction::EditorNewPosition, nullptr, 0},
        {"new position without the editor", NewPositionWhiteToMove, after({}), Start, {}, DgtAction::None, nullptr, 0},
        {"a clock text", WhiteClockTimeChanged, after({}), Start, {}, DgtAction::ShowClock, nullptr, 0},
        // A box or dialog open: the game it may be showing stays as it is.
        {"no new game while a dialog is open", StartingPosition, after({"e2e4"}), Start, {true, false, false},
            DgtAction::None, nullptr, 0},
        {"no move now while a dialog is open", WhiteMoveNow, after({}), Start, {true, false, false}, DgtAction::None,
            nullptr, 0},
        {"no editor while a dialog is open", SetupEntered, after({}), NoKings, {true, false, false}, DgtAction::None,
            nullptr, 0},
        {"a result", ResultWhiteWins, after({}), "8/8/8/3k4/4K3/8/8/8", {}, DgtAction::None, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDgtRecognizer r;
        // The board is read once so the recognizer holds the oriented board that decideDgtAction
        // compares with the position.
        r.boardChanged(fieldsOf(c.board));
        const CDgtDecision d = decideDgtAction(c.code, c.position, r, c.context);
        EXPECT_EQ(d.action, c.action);
        if (c.move) {
            EXPECT_EQ(writeCoordinate(d.move), c.move);
        }
        EXPECT_EQ(d.plies, c.plies);
    }
    CDgtRecognizer r;
    r.boardChanged(fieldsOf(Start));
    // The decision names the side: Black for BlackMoveNow with black to move, White for a white
    // new position inside the editor.
    EXPECT_EQ(decideDgtAction(BlackMoveNow, after({"e2e4"}), r, {}).side, Black);
    EXPECT_EQ(decideDgtAction(NewPositionWhiteToMove, after({}), r, {false, true, false}).side, White);
}

} // namespace
