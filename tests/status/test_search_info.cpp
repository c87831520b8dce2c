// CSearchInfo: the engine's reports as the status display reads them.

#include "engine/SearchInfo.h"
#include "rules/Notation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace qm;

namespace {

CPosition fromFen(std::string_view fen)
{
    CPosition p;
    p.setFromFen(fen);
    return p;
}

// Turns a coordinate move such as "e7e5" into a move of the given position, so tests can compare
// moves without building them by hand.
CMove coordinate(std::string_view fen, std::string_view text)
{
    CPosition p = fromFen(fen);
    return readCoordinate(p, text);
}

// The start with Black to move, for Black's replies.
constexpr std::string_view BlackToMove = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";

// Black to move at move 12 of an Italian game.
constexpr std::string_view Move12 = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 12";

} // namespace

TEST(SearchInfoPv, ConvertsTheLineToNumberedSan)
{
    struct Case {
        std::string_view fen;
        int firstPly;
        const char* pv;
        std::string san;
    };
    // firstPly counts half moves from 0, so ply 23 is Black's twelfth move, written "12..", and
    // ply 78 is White's fortieth.
    const Case cases[] = {
        {StartFen, 0, "e2e4 e7e5", "1.e4 e5"},
        {StartFen, 0, "e2e4 e7e5 g1f3", "1.e4 e5 2.Nf3"},
        {Move12, 23, "g8f6 e1g1 f8c5", "12..Nf6 13.O-O Bc5"},
        // Reading stops at the first illegal or unreadable move.
        {StartFen, 0, "e2e4 e7e6 e4e6 g1f3", "1.e4 e6"},
        {StartFen, 0, "e2e4 xyz e7e5", "1.e4"},
        {StartFen, 0, "e2e5 e7e5", ""},
        {StartFen, 0, "e7e5 e2e4", ""}, // a move of the side not to move
        {StartFen, 0, "", ""},
        // The engine's verdict closes the line.
        {StartFen, 0, "e2e4 e7e5!", "1.e4 e5!"},
        {StartFen, 0, "e2e4?", "1.e4?"},
        // Blanks of any kind and number separate moves.
        {StartFen, 0, "  e2e4\t e7e5  ", "1.e4 e5"},
        // Check and promotion in SAN.
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 40", 78, "b7b8q e8d7 b8b7", "40.b8=Q+ Kd7 41.Qb7+"},
    };
    for (const Case& c : cases) {
        CSearchInfo info;
        const CPosition position = fromFen(c.fen);
        // onDepth comes before onPv, and the PV takes the most recent depth, 7, as its pvDepth.
        info.setSearchPosition(position, c.firstPly);
        info.onDepth(7, 12);
        info.onPv(c.pv, 35);
        const SearchSnapshot s = info.snapshot();
        EXPECT_EQ(s.pvSan, c.san) << c.pv;
        EXPECT_EQ(s.pvText, c.pv);
        EXPECT_EQ(s.pvDepth, 7);
        EXPECT_EQ(s.score, 35);
        // The score is kept together with the side to move in the searched position.
        EXPECT_EQ(s.scoreSide, Colour(position.sideToMove));
        // pvVersion counts onPv calls: 1 here, and 4000 after 4000 reports in the thread test.
        EXPECT_EQ(s.pvVersion, 1u);
        // The searched position is left as it was.
        EXPECT_EQ(info.searchPosition().writeFen(), position.writeFen()) << c.pv;
        EXPECT_EQ(info.searchPosition().historyCount(), position.historyCount());
    }
}

TEST(SearchInfoPv, LongTextsAreCutToTheirFields)
{
    CSearchInfo info;
    CPosition start;
    start.setStartPosition();
    info.setSearchPosition(start, 0);
    std::string pv;
    // The PV is 2000 characters of repeated knight moves followed by a verdict.
    for (int i = 0; i < 100; ++i)
        pv += "g1f3 g8f6 f3g1 f6g8 ";
    pv += "e2e4!";
    info.onPv(pv.c_str(), 0);
    SearchSnapshot s = info.snapshot();
    // The raw text is cut at PvTextLimit characters without regard for move boundaries.
    EXPECT_EQ(s.pvText, pv.substr(0, PvTextLimit));
    ASSERT_LE(s.pvSan.size(), PvTextLimit);
    EXPECT_EQ(s.pvSan.substr(0, 20), "1.Nf3 Nf6 2.Ng1 Ng8 ");
    // Whole moves only, and the verdict still at the end.
    EXPECT_EQ(s.pvSan.back(), '!');
    const std::string beforeVerdict = s.pvSan.substr(0, s.pvSan.size() - 1);
    EXPECT_TRUE(beforeVerdict.ends_with("Nf3") || beforeVerdict.ends_with("Nf6") || beforeVerdict.ends_with("Ng1")
        || beforeVerdict.ends_with("Ng8"))
        << s.pvSan;

    info.onCurrentMove("e2e4-and-much-more-text", 3, 20);
    s = info.snapshot();
    // The current move is cut to 15 characters, and text that is not a legal move is shown as it
    // came.
    EXPECT_EQ(s.currentMoveText, "e2e4-and-much-m");
    EXPECT_EQ(s.currentMoveSan, "e2e4-and-much-m");

    // A null text clears the PV and the current move.
    info.onPv(nullptr, 5);
    info.onCurrentMove(nullptr, 1, 20);
    s = info.snapshot();
    EXPECT_EQ(s.pvText, "");
    EXPECT_EQ(s.pvSan, "");
    EXPECT_EQ(s.currentMoveSan, "");
}

TEST(SearchInfoProgress, CurrentMoveIndexAndSan)
{
    struct Step {
        const char* text;
        int index, count;
        std::string san;
        int shown;
    };
    // An engine that counts from 0 is shown from 1 for the rest of the search.
    const Step fromZero[] = {{"e2e4", 0, 20, "e4", 1}, {"d2d4", 1, 20, "d4", 2}, {"g1f3", 19, 20, "Nf3", 20}};
    // From an engine that counts from 1, indexes are shown as given, and an unreadable or illegal
    // move is shown as its raw text.
    const Step fromOne[] = {{"e2e4", 1, 20, "e4", 1}, {"zz", 2, 20, "zz", 2}, {"e2e5", 3, 20, "e2e5", 3}};
    for (const auto* steps : {fromZero, fromOne}) {
        CSearchInfo info;
        CPosition start;
        start.setStartPosition();
        info.setSearchPosition(start, 0);
        for (int i = 0; i < 3; ++i) {
            const Step& step = steps[i];
            info.onCurrentMove(step.text, step.index, step.count);
            const SearchSnapshot s = info.snapshot();
            EXPECT_EQ(s.currentMoveText, step.text);
            EXPECT_EQ(s.currentMoveSan, step.san);
            EXPECT_EQ(s.shownIndex(), step.shown) << step.text;
            EXPECT_EQ(s.rootMoveCount, step.count);
        }
        // reset clears the offset learned from the first report, so the next search can count from
        // 0 or from 1 again.
        info.reset();
        EXPECT_EQ(info.snapshot().indexOffset, 0);
    }
}

TEST(SearchInfoProgress, NodesPerSecondAndClearing)
{
    CSearchInfo info;
    info.setNpsTimes(1000, 1100);
    // Nodes per second is nodes × 1000 divided by the milliseconds from npsBaseMs to lastNodeMs,
    // which onNodes sets: 5000 nodes from 1000 to 3000 ms give 2500, and 1 node over 3 ms gives
    // 333.
    info.onNodes(5000, 3000);
    info.onDepth(9, 14);
    EXPECT_EQ(info.snapshot().nodesPerSecond(), 2500);
    info.onNodes(1, 1003);
    EXPECT_EQ(info.snapshot().nodesPerSecond(), 333); // truncated
    // An interval of zero or less gives 0.
    info.setNpsTimes(1000, 1000);
    EXPECT_EQ(info.snapshot().nodesPerSecond(), 0); // no time, no figure
    info.setNpsTimes(2000, 1000);
    EXPECT_EQ(info.snapshot().nodesPerSecond(), 0);

    CPosition start;
    start.setStartPosition();
    info.setSearchPosition(start, 0);
    info.onCurrentMove("e2e4", 0, 20);
    info.onPv("e2e4 e7e5", 20);
    // clearProgress zeroes nodes, depth, move index, count and texts, and restarts the timing at
    // the given time, with lastNodeMs 100 ms after it.
    info.clearProgress(5000);
    SearchSnapshot s = info.snapshot();
    EXPECT_EQ(s.nodes, 0u);
    EXPECT_EQ(s.depth, 0);
    EXPECT_EQ(s.shownIndex(), 0);
    EXPECT_EQ(s.rootMoveCount, 0);
    EXPECT_EQ(s.pvSan, "");
    EXPECT_EQ(s.currentMoveSan, "");
    EXPECT_EQ(s.npsBaseMs, 5000u);
    EXPECT_EQ(s.lastNodeMs, 5100u);

    info.onPv("e2e4", 20);
    info.clearPv();
    s = info.snapshot();
    EXPECT_EQ(s.pvText, "");
    EXPECT_EQ(s.pvSan, "");
    EXPECT_EQ(s.pvDepth, 0);

    // Reset keeps the engine thread's search flags.
    info.thinking = true;
    info.ponderFinished = true;
    info.reset();
    EXPECT_TRUE(info.thinking);
    EXPECT_FALSE(info.ponderFinished);
    // reset empties the expected replies, so the first slot holds NoMove.
    EXPECT_EQ(info.expectedReplies()[0], NoMove);
}

TEST(SearchInfoReplies, NewestFirstWithoutRepeats)
{
    const CMove e5 = coordinate(BlackToMove, "e7e5"), c5 = coordinate(BlackToMove, "c7c5"),
                e6 = coordinate(BlackToMove, "e7e6");
    struct Case {
        std::vector<CMove> added;
        std::vector<CMove> expected;
    };
    // Each new reply goes to the front. A move already listed is moved to the front instead of
    // being listed twice, NullMove and NoMove are not added, and slots past the list hold NoMove.
    const Case cases[] = {
        {{e5}, {e5}},
        {{e5, c5}, {c5, e5}},
        {{e5, c5, e5}, {e5, c5}},
        {{e5, c5, e6, c5}, {c5, e6, e5}},
        {{e5, NullMove, NoMove}, {e5}},
    };
    for (const Case& c : cases) {
        CSearchInfo info;
        for (CMove m : c.added)
            info.addExpectedReply(m);
        const auto list = info.expectedReplies();
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i], i < c.expected.size() ? c.expected[i] : NoMove) << i;
    }

    // Eleven different moves: the oldest falls off.
    CSearchInfo info;
    CPosition start;
    start.setStartPosition();
    CMoveList legal;
    start.generateLegalMoves(legal);
    // legal[0] to legal[10] fill a list with room for ten, so legal[0] is dropped and legal[1]
    // ends in the last slot.
    for (int i = 0; i < 11; ++i)
        info.addExpectedReply(legal[i]);
    EXPECT_EQ(info.expectedReplies()[0], legal[10]);
    EXPECT_EQ(info.expectedReplies()[9], legal[1]);
}

TEST(SearchInfoReplies, SecondPvMoveIsExpectedAndFirstLegalIsFound)
{
    CSearchInfo info;
    CPosition start;
    start.setStartPosition();
    info.setSearchPosition(start, 0);
    // The second move of each PV with at least two moves becomes an expected reply: e7e5 first,
    // then d7d5 in front of it.
    info.onPv("e2e4 e7e5 g1f3", 0);
    info.onPv("d2d4", 0); // no second move: nothing added
    info.onPv("d2d4 d7d5", 0);
    const CMove d5 = coordinate(BlackToMove, "d7d5");
    const CMove e5 = coordinate(BlackToMove, "e7e5");
    EXPECT_EQ(info.expectedReplies()[0], d5);
    EXPECT_EQ(info.expectedReplies()[1], e5);
    EXPECT_EQ(info.expectedReplies()[2], NoMove);

    // The newest entry that the side to move may play.
    struct Case {
        std::string_view fen;
        CMove expected;
    };
    // The list holds d5 and then e5; the newest one legal in each position is returned, or NoMove
    // if neither is.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1", d5},
        // d5 occupied by a White pawn: d7d5 is not legal, e7e5 is.
        {"rnbqkbnr/pppppppp/8/3P4/8/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", e5},
        // White to move: neither Black move belongs to the side to move.
        {StartFen, NoMove},
        // Black in check from a bishop on b5: only moves that answer it.
        {"rnbqkbnr/ppp1pppp/8/1B6/8/4P3/PPPP1PPP/RNBQK1NR b KQkq - 0 1", NoMove},
    };
    for (const Case& c : cases) {
        // p is passed to the search, so the check below makes sure the search leaves it unchanged.
        CPosition p = fromFen(c.fen);
        EXPECT_EQ(info.firstLegalExpectedReply(p), c.expected) << c.fen;
        EXPECT_EQ(p.writeFen(), fromFen(c.fen).writeFen());
    }
}

TEST(SearchInfoReplies, PromotionPieceMustMatch)
{
    const std::string_view fen = "8/1P2k3/8/8/8/8/8/4K3 w - - 0 1";
    CSearchInfo info;
    // The stored reply promotes to a knight and is found again in the same position.
    info.addExpectedReply(coordinate(fen, "b7b8n"));
    CPosition p = fromFen(fen);
    EXPECT_EQ(info.firstLegalExpectedReply(p), coordinate(fen, "b7b8n"));
    // The same squares with another piece is another move.
    EXPECT_NE(coordinate(fen, "b7b8n"), coordinate(fen, "b7b8q"));
}

TEST(ScoreText, MatesPawnsAndTheWhiteView)
{
    struct Case {
        int score;
        Colour side;
        bool forWhite;
        const char* text;
    };
    // Scores above 28000 in size are mates, shown as M and (30000 − |score| + 1) / 2 rounded down:
    // 29997 gives M2 and 28001 gives M1000, while 28000 is still 280.00. Other scores are
    // centipawns shown with two decimals and always a sign. With forWhite set, a score for Black
    // is negated.
    const Case cases[] = {
        {29999, White, false, "+M1"},
        {29999, Black, false, "+M1"},
        {29999, Black, true, "-M1"},
        {29999, White, true, "+M1"},
        {29997, White, false, "+M2"},
        {-29998, White, false, "-M1"},
        {-29998, Black, true, "+M1"},
        {-150, White, false, "-1.50"},
        {-150, Black, true, "+1.50"},
        {150, Black, true, "-1.50"},
        {0, Black, true, "+0.00"},
        {5, White, false, "+0.05"},
        {28000, White, false, "+280.00"},
        {28001, White, false, "+M1000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scoreText(c.score, c.side, c.forWhite), c.text) << c.score << " " << int(c.side) << c.forWhite;
}

// The engine thread reports while the user-interface thread reads; every
// snapshot must be one consistent state (the sanitized builds check the rest).
TEST(SearchInfoThreads, CallbacksAgainstSnapshots)
{
    CSearchInfo info;
    CPosition start;
    start.setStartPosition();
    info.setSearchPosition(start, 0);
    std::atomic<bool> done{false};
    // onDepth(i, i + 5) keeps selectiveDepth at depth + 5, so a snapshot that mixed two reports
    // would fail the check below. The PV text and its SAN must likewise come from one report.
    std::thread engine([&] {
        for (int i = 1; i <= 4000; ++i) {
            info.onNodes(std::uint64_t(i) * 1000, std::uint64_t(i));
            info.onDepth(i, i + 5);
            info.onCurrentMove(i % 2 ? "e2e4" : "d2d4", i % 20, 20);
            info.onPv(i % 2 ? "e2e4 e7e5 g1f3" : "d2d4 d7d5", i);
            info.thinking = (i % 3) != 0;
        }
        done = true;
    });
    int reads = 0;
    // The loop reads until the engine thread is done and at least 10 times, so some snapshots are
    // taken even if the thread finishes first.
    while (!done || reads < 10) {
        const SearchSnapshot s = info.snapshot();
        EXPECT_EQ(s.selectiveDepth, s.depth == 0 ? 0 : s.depth + 5);
        if (!s.pvText.empty()) {
            EXPECT_EQ(s.pvSan, s.pvText == "d2d4 d7d5" ? "1.d4 d5" : "1.e4 e5 2.Nf3");
        }
        EXPECT_TRUE(s.currentMoveSan.empty() || s.currentMoveSan == "e4" || s.currentMoveSan == "d4");
        (void)info.thinking.load();
        (void)info.expectedReplies();
        ++reads;
    }
    engine.join();
    // After 4000 onPv calls the version is 4000, and converting the PVs left the searched position
    // unchanged.
    EXPECT_EQ(info.snapshot().pvVersion, 4000u);
    EXPECT_EQ(info.searchPosition().writeFen(), start.writeFen());
}
