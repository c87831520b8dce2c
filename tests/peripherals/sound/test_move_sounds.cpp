// Which clip each kind of move plays, through the recording sound sink.
#include "peripherals/sound/MoveSounds.h"
#include "rules/Notation.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace {

// The standard starting position, White to move.
constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads san in the position of the FEN; an unreadable move gives NoMove, which the test rejects
// before using it.
CMove moveOf(const char* fen, const char* san)
{
    CPosition position;
    position.setFromFen(fen);
    return readSan(position, san);
}

} // namespace

TEST(MoveSounds, ClipByKindOfMoveAndCentre)
{
    // In these rows the clips MOVE5 to MOVE8 appear only for to-squares in c3..f6, each four above
    // its edge counterpart: a3 gives MOVE1 and e4 MOVE5, Rxa2 taking a pawn MOVE3 and Rxd4 taking
    // a knight MOVE7. Castling O-O ends the king on g1, off the centre, hence MOVE2.
    struct Case {
        const char* fen;
        const char* san;
        const char* clip;
    } cases[] = {
        // Quiet moves: the piece on the to-square decides; c3..f6 is the centre.
        {Start, "a3", "MOVE1"},
        {Start, "Nh3", "MOVE1"},
        {Start, "e4", "MOVE5"},
        {Start, "Nf3", "MOVE5"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra7", "MOVE2"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ke2", "MOVE2"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Rd1", "MOVE2"},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "Qd4", "MOVE6"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "MOVE2"},
        {"4k3/8/8/8/3K4/8/8/8 w - - 0 1", "Ke5", "MOVE6"},
        // A quiet promotion: the new queen stands on the to-square.
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=Q", "MOVE2"},
        {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=N", "MOVE1"},
        // Captures: the captured piece decides; a rook taken by a rook is light.
        {"4k3/8/8/8/8/8/p7/R3K3 w - - 0 1", "Rxa2", "MOVE3"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Rxa8+", "MOVE3"},
        {"q3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Rxa8+", "MOVE4"},
        {"r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "Qxa8+", "MOVE4"},
        {"4k3/8/8/8/8/8/b7/R3K3 w - - 0 1", "Rxa2", "MOVE3"},
        {"4k3/8/8/8/3n4/8/8/3RK3 w - - 0 1", "Rxd4", "MOVE7"},
        {"4k3/8/8/8/3q4/8/8/3RK3 w - - 0 1", "Rxd4", "MOVE8"},
        {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "Rxd5", "MOVE7"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "exd5", "MOVE7"},
        // En passant takes a pawn, in the centre here.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "MOVE7"},
        {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", "axb6", "MOVE3"},
        // A capturing promotion on the edge: a pawn takes, not a rook.
        {"3n1k2/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=Q+", "MOVE3"},
        {"3r1k2/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=Q+", "MOVE4"},
        {"3q1k2/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=Q+", "MOVE4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.san);
        const CMove move = moveOf(c.fen, c.san);
        ASSERT_NE(move, NoMove);
        EXPECT_EQ(moveClipName(move), c.clip);
        // A fresh sink for each row, so played() holds only this move's sound.
        CRecordingSoundSink sink;
        playMoveSound(sink, move, true);
        // With sound on, exactly one clip plays, and it must be the one moveClipName names, with
        // the clip: prefix.
        EXPECT_EQ(sink.played(), std::vector<std::string>{std::string("clip:") + c.clip});
    }
}

TEST(MoveSounds, NoMoveSoundOffAndPassedTurn)
{
    // NoMove with sound on plays the default sound; sound off silences everything; NullMove plays
    // nothing even with sound on.
    struct Case {
        CMove move;
        bool on;
        std::vector<std::string> played;
    } cases[] = {
        {NoMove, true, {"default"}},
        {NoMove, false, {}},
        {moveOf(Start, "e4"), false, {}},
        {NullMove, true, {}},
    };
    for (const Case& c : cases) {
        CRecordingSoundSink sink;
        // A new sink for each row, so an empty played() means nothing sounded at all.
        playMoveSound(sink, c.move, c.on);
        EXPECT_EQ(sink.played(), c.played);
    }
}

TEST(MoveSounds, CentreIsFilesCToFRanksThreeToSix)
{
    // Counts the centre among every square value below 128; 16 is four files by four ranks.
    int centre = 0;
    for (int square = 0; square < 128; ++square)
        if (isCentreSquare(Square(square)))
            ++centre;
    EXPECT_EQ(centre, 16);
    EXPECT_TRUE(isCentreSquare(squareFromText('c', '3')));
    EXPECT_TRUE(isCentreSquare(squareFromText('f', '6')));
    EXPECT_FALSE(isCentreSquare(squareFromText('b', '4')));
    EXPECT_FALSE(isCentreSquare(squareFromText('e', '7')));
    // NoSquare lies outside the centre too.
    EXPECT_FALSE(isCentreSquare(NoSquare));
}
