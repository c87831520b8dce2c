/*
 * Checks CPosition's move generation and move making against fixed positions. It covers the order
 * moves come out in, packed move values, en passant, promotions, castling conditions, clock and
 * castling-right updates, lookups by square or index, perft node counts, and lists that overflow
 * their capacity. Each test builds its own CPosition, which holds the initial position until
 * setFromFen replaces it, so no state passes between tests. The helpers turn two-letter text into
 * a Square, list legal moves as SAN in generator order, and play SAN moves in sequence. Tests that
 * make and take back moves also check that the history count returns to where it was.
 */
#include "rules/Notation.h"
#include "rules/Perft.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qm;

namespace {

// Reads only the first two characters, so the text must hold at least two; nothing here checks
// that they name a real square.
Square at(const char* text)
{
    return squareFromText(text[0], text[1]);
}

// Keeps the generator's order and passes false as writeSan's third argument, so no check marks are
// appended, letting tests compare whole ordered lists.
std::vector<std::string> legalSan(CPosition& p)
{
    CMoveList moves;
    p.generateLegalMoves(moves);
    std::vector<std::string> out;
    for (const CMove& m : moves)
        out.push_back(writeSan(p, m, false));
    return out;
}

// A failed ASSERT_NE inside this void helper only returns from the helper, so the calling test
// goes on with the moves played so far.
void play(CPosition& p, std::initializer_list<const char*> sans)
{
    for (const char* san : sans) {
        CMove m = readSan(p, san);
        ASSERT_NE(m, NoMove) << san;
        p.makeMove(m);
    }
}

} // namespace

TEST(MoveGen, StartPositionOrder)
{
    CPosition p;
    // The list shows the generator walking the board file by file from a1: the a2 pawn's moves
    // come before the b1 knight's, and the g1 knight's moves come before the g2 pawn's.
    EXPECT_EQ(legalSan(p),
        (std::vector<std::string>{"a3", "a4", "Na3", "Nc3", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4", "f3", "f4",
            "Nf3", "Nh3", "g3", "g4", "h3", "h4"}));
}

TEST(MoveGen, MoveValues)
{
    // NullMove packs to zero, while the castling constant packs one value per byte, as the shifts
    // by 8, 16 and 24 show.
    EXPECT_EQ(NullMove.value(), 0u);
    EXPECT_EQ(WhiteShortCastling.value(), 64u | 0u << 8 | 96u << 16 | 39u << 24);
    EXPECT_LT(std::int32_t(CMove(0, 4, 17, 128 + 12).value()), 0); // a capture reads negative
    EXPECT_EQ(CMove(), DefaultMove);
    // Both moves carry flags 7, yet only the first is quiet, so isQuiet depends on more than the
    // flags argument.
    EXPECT_TRUE(CMove(16, 2, 34, 7).isQuiet());
    EXPECT_FALSE(CMove(1, 4, 2, 7).isQuiet());
}

TEST(MoveGen, EnPassant)
{
    CPosition p;
    play(p, {"e4"});
    // No black pawn could take after e4, so no en passant square is recorded. After d5, e5 and f5,
    // a black pawn stands beside the white pawn on e5, so f6 is recorded.
    EXPECT_EQ(p.enPassant, 0); // no black pawn beside e4
    play(p, {"d5", "e5", "f5"});
    EXPECT_EQ(p.enPassant, at("f6"));
    CMoveList moves;
    p.generateLegalMoves(moves);
    bool found = false;
    for (const CMove& m : moves)
        found = found || (m.from == at("e5") && m.to == at("f6") && m.flags == 204);
    EXPECT_TRUE(found);
    // findMove takes 0 as the promotion piece for a move that is no promotion.
    CMove ep = p.findMove(at("e5"), at("f6"), 0);
    p.makeMove(ep);
    EXPECT_EQ(p.board[at("f5")], Empty);
    // The pawn taken en passant stands on f5, not on the target square f6, and the count drops
    // from 32 to 31.
    EXPECT_EQ(p.pieceCount, 31);
    // Taking the move back puts the black pawn on f5 again, not on f6.
    p.unmakeMove();
    EXPECT_EQ(p.board[at("f5")], BlackPawn);
}

TEST(MoveGen, PromotionOrder)
{
    CPosition p;
    p.setFromFen("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
    CMoveList moves;
    // Generates only the e7 pawn's moves. The expected list puts the push before the capture of
    // the d8 rook, and gives each promotion in the order queen, knight, rook, bishop.
    p.generateLegalPieceMoves(at("e7"), moves);
    std::vector<std::string> got;
    for (const CMove& m : moves)
        got.push_back(writeSan(p, m, false));
    EXPECT_EQ(got, (std::vector<std::string>{"e8=Q", "e8=N", "e8=R", "e8=B", "exd8=Q", "exd8=N", "exd8=R", "exd8=B"}));
    // As the test composes them, a promotion's flags add 16, and a capture also adds 128 plus the
    // code of the captured piece.
    EXPECT_EQ(moves[0].flags, 16 + 7);
    EXPECT_EQ(moves[4].flags, 16 + 128 + BlackRook);
    EXPECT_EQ(moves[1].piece, WhiteKnight);
}

TEST(MoveGen, Castling)
{
    // Each FEN sets up one condition for each castling side. For example, the f8 rook bars the
    // short side through f1, the b8 rook's attack on b1 still allows the long side, and a knight
    // on b1 bars it.
    struct Case {
        const char* fen;
        bool shortAllowed;
        bool longAllowed;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true}, {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true}, // f1 attacked
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false}, // in check
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", false, true}, // g1 occupied
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true}, // only b1 attacked
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false}, // c1 attacked
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false}, // b1 occupied
    };
    for (const Case& c : cases) {
        CPosition p;
        p.setFromFen(c.fen);
        // findMove returns the shared castling constant only when the king's two-square move is
        // legal in that position.
        EXPECT_EQ(p.findMove(sq::e1, sq::g1, 0) == WhiteShortCastling, c.shortAllowed) << c.fen;
        EXPECT_EQ(p.findMove(sq::e1, sq::c1, 0) == WhiteLongCastling, c.longAllowed) << c.fen;
    }
}

TEST(MoveGen, CastlingMovesTheRookAndResetsTheClock)
{
    CPosition p;
    p.setFromFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 1");
    // Black's castling drops both black rights and sets the clock from 7 to 0, and the move number
    // advances because Black moved.
    p.makeMove(BlackLongCastling);
    EXPECT_EQ(p.board[sq::c8], BlackKing);
    EXPECT_EQ(p.board[sq::d8], BlackRook);
    EXPECT_EQ(p.board[sq::a8], Empty);
    EXPECT_EQ(p.castlingRights, WhiteShort | WhiteLong);
    EXPECT_EQ(p.halfMoveClock, 0);
    EXPECT_EQ(p.moveNumber, 2);
    // The h1 rook leaves its corner, so White's short right goes; this quiet rook move raises the
    // clock from 0 to 1.
    p.makeMove(p.findMove(sq::h1, makeSquare(7, 1), 0));
    EXPECT_EQ(p.halfMoveClock, 1);
    EXPECT_EQ(p.castlingRights, WhiteLong);
}

TEST(MoveGen, CapturingARookRemovesItsRight)
{
    CPosition p;
    p.setFromFen("r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1");
    // Rh1xh8 removes two rights at once: Black's short right, because its rook is taken, and
    // White's, because its rook leaves h1. Only Black's long right is left.
    p.makeMove(p.findMove(sq::h1, sq::h8, 0));
    EXPECT_EQ(p.castlingRights, BlackLong);
}

TEST(MoveGen, TakeBackRecountsTheClock)
{
    CPosition p;
    p.setFromFen("4k3/8/8/8/8/8/8/4K1N1 w - - 10 30");
    // The knight move raises the clock from the FEN's 10 to 11.
    p.makeMove(p.findMove(sq::g1, makeSquare(5, 2), 0));
    EXPECT_EQ(p.halfMoveClock, 11);
    p.unmakeMove();
    // Taking back does not restore the FEN's 10. It recounts the clock over the history, which is
    // now empty, so the result is 0, while the move number goes back to 30.
    EXPECT_EQ(p.halfMoveClock, 0);
    EXPECT_EQ(p.moveNumber, 30);
    p.unmakeMove(); // empty history: nothing happens
    EXPECT_EQ(p.writeFen(), "4k3/8/8/8/8/8/8/4K1N1 w - - 0 30");
}

TEST(MoveGen, NullMovePassesTheTurn)
{
    CPosition p;
    play(p, {"e4", "d5", "e5", "f5"});
    // After the black double step set f6, a null move clears the en passant square and passes the
    // turn, and it is still stored as the last move.
    p.makeMove(NullMove);
    EXPECT_EQ(p.enPassant, 0);
    EXPECT_EQ(p.sideToMove, Black);
    EXPECT_EQ(p.lastMove(), NullMove);
    p.unmakeMove();
    // Taking the null move back restores the en passant square it had cleared.
    EXPECT_EQ(p.enPassant, at("f6"));
}

TEST(MoveGen, Lookups)
{
    CPosition p;
    p.setFromFen("4k3/4P3/8/8/8/8/8/1N2KN2 w - - 0 1");
    // Knights on b1 and f1 both reach d2. findUniqueMoveTo gives AmbiguousMove for more than one
    // match and NoMove for none, as h5 shows below.
    EXPECT_EQ(p.findUniqueMoveTo(at("d2")), AmbiguousMove);
    CMove promo = p.findUniqueMoveTo(at("e8"));
    EXPECT_EQ(promo, NoMove); // e8 is occupied by the black king
    p.setFromFen("7k/4P3/8/8/8/8/8/1N2KN2 w - - 0 1");
    promo = p.findUniqueMoveTo(at("e8"));
    // Of the four promotion moves to e8, the unique lookup settles on the queen and does not
    // report them as ambiguous.
    EXPECT_EQ(promo.piece, WhiteQueen);
    EXPECT_TRUE(promo.isPromotion());
    EXPECT_EQ(p.findUniqueMoveFrom(at("e7")).piece, WhiteQueen);
    EXPECT_EQ(p.findUniqueMoveFrom(at("b1")), AmbiguousMove);
    EXPECT_EQ(p.findUniqueMoveTo(at("h5")), NoMove);
    EXPECT_EQ(p.findMove(at("e7"), at("e8"), WhiteKnight).piece, WhiteKnight);
    // A promotion piece passed for a move that is no promotion is ignored, so the plain knight
    // move is found.
    EXPECT_EQ(p.findMove(at("b1"), at("c3"), WhiteRook), CMove(at("b1"), WhiteKnight, at("c3"), 7));
    EXPECT_EQ(p.findMove(at("b1"), at("b3"), 0), NoMove);
    // A from-square that is not a legal move's origin, or is NoSquare, gives NoMove.
    EXPECT_EQ(p.findMove(NoSquare, at("b3"), 0), NoMove);
}

TEST(MoveGen, NthPieceAndMove)
{
    CPosition p;
    // Counts only the side to move's pieces in board order, a1, a2, b1, and so on. White has 16
    // pieces, so index 16 is past the end.
    EXPECT_EQ(p.nthPiece(0), sq::a1);
    EXPECT_EQ(p.nthPiece(2), sq::b1);
    EXPECT_EQ(p.nthPiece(16), NoSquare);
    // Index 0 of the b1 knight is Na3, as in the start-position order, so index 1 is Nc3 and index
    // 2 is past its two moves. An empty square has none.
    EXPECT_EQ(p.nthPieceMove(sq::b1, 1), CMove(sq::b1, WhiteKnight, at("c3"), 7));
    EXPECT_EQ(p.nthPieceMove(sq::b1, 2), NoMove);
    EXPECT_EQ(p.nthPieceMove(at("e4"), 0), NoMove);
}

TEST(MoveGen, FindMoveToBoard)
{
    CPosition p;
    play(p, {"e4", "d5"});
    // A copy plays the capture so that its board can be matched. An unchanged board matches no
    // move, and the lookup leaves the history at the two moves played.
    CPosition after = p;
    play(after, {"exd5"});
    EXPECT_EQ(p.findMoveToBoard(after.board), p.findMove(at("e4"), at("d5"), 0));
    EXPECT_EQ(p.findMoveToBoard(p.board), NoMove);
    EXPECT_EQ(p.historyCount(), 2);
}

TEST(MoveGen, AttacksAndMissingKing)
{
    CPosition p;
    // This board has a lone white rook and no kings at all.
    p.setFromFen("8/8/8/8/8/8/8/R7 w - - 0 1");
    EXPECT_TRUE(p.isAttackedBy(White, sq::a8));
    EXPECT_FALSE(p.isAttackedBy(White, NoSquare));
    EXPECT_FALSE(p.isInCheck());
    CMoveList moves;
    p.generateLegalMoves(moves);
    EXPECT_EQ(moves.count, 0); // a side without a king has no legal moves
    p.generatePseudoLegalMoves(moves);
    // The pseudo-legal path ignores the missing king and yields the rook's 7 moves along the rank
    // plus 7 along the file.
    EXPECT_EQ(moves.count, 14);
}

TEST(MoveGen, PinsAndDiscoveredChecks)
{
    // Positions whose legal moves exercise every way a move can expose the king.
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    } cases[] = {
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 4, 13931}, // en passant that checks
        {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4, 10138},
    };
    for (const Case& c : cases) {
        CPosition p;
        p.setFromFen(c.fen);
        EXPECT_EQ(perft(p, c.depth), c.nodes) << c.fen;
        // perft must take back every move it makes, so the history is empty again after each
        // count.
        EXPECT_EQ(p.historyCount(), 0);
    }
}

// The second FEN mirrors the first with the colours swapped, so both sides' paths reach the same
// count of 266.
TEST(MoveGen, BoardsWithMoreMovesThanAListHolds)
{
    // Boards no game reaches, as a FEN text may give them: every generator
    // stops at the list's end and says so; the uncapped paths count them all.
    struct Case {
        const char* fen;
        int legal;
    } cases[] = {
        {"QQQQQQQQ/Q6Q/Q6Q/Q2k3Q/Q6Q/Q6Q/Q6Q/QQQQQQQK w - - 0 1", 266},
        {"qqqqqqqk/q6q/q6q/q6q/q2K3q/q6q/q6q/qqqqqqqq b - - 0 1", 266},
    };
    for (const Case& c : cases) {
        CPosition p;
        p.setFromFen(c.fen);
        CMoveList legal;
        p.generateLegalMoves(legal);
        EXPECT_TRUE(legal.overflowed) << c.fen;
        // A capped generator stops exactly at Capacity rather than writing past the list.
        EXPECT_EQ(legal.size(), CMoveList::Capacity) << c.fen;
        CMoveList pseudo(CMoveList::Scratch);
        p.generatePseudoLegalMoves(pseudo);
        EXPECT_TRUE(pseudo.overflowed) << c.fen;
        EXPECT_EQ(pseudo.size(), CMoveList::Capacity) << c.fen;
        CMoveList to(CMoveList::Scratch);
        // A generation aimed at particular squares yields few moves, so it stays inside the
        // capacity on these boards.
        p.generateLegalMovesTo(Square(makeSquare(4, 3)), Square(makeSquare(3, 3)), true, to);
        EXPECT_FALSE(to.overflowed) << c.fen;

        EXPECT_EQ(p.countLegalMoves(), c.legal) << c.fen;
        const std::vector<CMove> all = p.allLegalMoves();
        ASSERT_EQ(int(all.size()), c.legal) << c.fen;
        // The capped list is a prefix of the uncapped one, so both paths generate in the same
        // order.
        EXPECT_TRUE(std::equal(legal.begin(), legal.end(), all.begin())) << c.fen;
        std::uint64_t replies = 0;
        // Counts every reply by making and taking back each move, as a cross-check of perft at
        // depth 2.
        for (const CMove& m : all) {
            p.makeMove(m);
            replies += std::uint64_t(p.countLegalMoves());
            p.unmakeMove();
        }
        EXPECT_EQ(perft(p, 1), std::uint64_t(c.legal)) << c.fen;
        EXPECT_EQ(perft(p, 2), replies) << c.fen;

        // clear also resets the overflow flag, so a list can be reused after it overflows.
        legal.clear();
        EXPECT_FALSE(legal.overflowed);
    }
    CPosition start;
    CMoveList moves;
    start.generateLegalMoves(moves);
    EXPECT_FALSE(moves.overflowed);
}
