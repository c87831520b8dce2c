/*
 * Checks the conversions between text and moves: normalising SAN, reading SAN in its many
 * tolerated spellings, writing SAN with check marks and disambiguation, and reading and writing
 * coordinate text. makeMoveText applies a move given as text. A seeded random-play test ties
 * reading and writing together over many positions. Reading is checked to leave both the position
 * and its history as they were, so a reader may be called on a live game. Expected results here
 * fix the tie-break rules for under-disambiguated or pinned pieces, so changes to the reader's
 * matching order show up as failures.
 */
#include "rules/Notation.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace qm;

namespace {

// Reads only the first two characters; there is no bounds or range check.
Square at(const char* text)
{
    return squareFromText(text[0], text[1]);
}

// Maps NoMove to a fixed word so that expected failures can sit in the same string table as real
// moves.
std::string coordinateOrNoMove(CMove m)
{
    return m == NoMove ? "NoMove" : writeCoordinate(m);
}

} // namespace

// The cases show check and annotation marks, '=' and most capture x's removed. Piece letters other
// than B are lowercased, while B stays upper so it is not read as the b-file. A spaced " e.p." is
// kept, while a joined "ep" after a square is dropped. The 22-character last input comes back cut
// to its first 19 characters.
TEST(Notation, Normalise)
{
    struct Case {
        const char* text;
        const char* normalised;
    } cases[] = {
        {"Nf3+", "nf3"},
        {"exd6 e.p.", "ed6 e.p."},
        {"exd6ep", "ed6"},
        {"O-O-O", "ooo"},
        {"0-0-0", "ooo"},
        {"e8=Q!", "e8q"},
        {"Bxc6", "Bc6"},
        {"bxc6", "bc6"},
        {"NXf3", "nxf3"},
        {"Qh4#", "qh4"},
        {"Nf3!?", "nf3"},
        {"ep", "ep"},
        {"Kep", "kep"},
        {"a1b2c3d4e5f6g7h8a1b2c3", "a1b2c3d4e5f6g7h8a1b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseSan(c.text), c.normalised) << c.text;
}

TEST(Notation, ReadSan)
{
    // Each case reads one text from one FEN. Shortcut forms must still name a legal move, a
    // missing promotion piece is rejected except in the four-character long form, and a pinned
    // candidate is passed over in favour of another piece or gives NoMove.
    struct Case {
        const char* fen;
        const char* text;
        const char* expected; // coordinate text or NoMove
    } cases[] = {
        // The start position: pushes, knight forms, long forms.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e3", "e2e3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nc3", "b1c3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "N1c3", "b1c3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nbc3", "b1c3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "b1c3", "b1c3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nb1c3", "b1c3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Ng1-f3", "g1f3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Pe4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "nf3", "g1f3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3!?", "g1f3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", "NoMove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e5", "NoMove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nd2", "NoMove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", "NoMove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "O-O", "NoMove"},
        // Two knights reach d2: under-disambiguated takes the first in
        // table order from d2 (f3), or the other when f3 is pinned.
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", "f3d2"}, {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", "f3d2"}, {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "Nd2", "b1d2"},
        // Disambiguated forms name the first such piece in square order that
        // may legally go; a pinned one is passed over.
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "R1a3", "a1a3"}, {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "R5a3", "a5a3"},
        {"4k3/8/8/R7/8/2R5/8/R3K3 w - - 0 1", "Raa3", "a1a3"}, {"4k3/8/8/8/8/8/8/R2RK3 w - - 0 1", "Rdc1", "d1c1"},
        {"4k3/8/8/8/1b6/8/3N4/1N2K3 w - - 0 1", "Ndc4", "NoMove"},
        {"4k3/8/8/8/1b6/8/3N4/1N2K3 w - - 0 1", "N1d2", "NoMove"},
        {"4k3/8/8/8/1b6/2N5/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
        {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "Nfd2", "NoMove"},
        {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "Nbd2", "b1d2"},
        // Promotions: the long form gives the queen, '=N' the knight.
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8", "e7e8q"}, {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e8=N", "e7e8n"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e8N", "e7e8n"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e8", "NoMove"}, // a promotion needs its piece
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", "NoMove"}, {"6rk/5P2/8/8/8/8/8/K7 w - - 0 1", "fxg8=Q", "f7g8q"},
        {"6rk/5P2/8/8/8/8/8/K7 w - - 0 1", "fg8", "NoMove"}, {"6rk/5P2/8/8/8/8/8/K7 w - - 0 1", "fg8Q", "f7g8q"},
        // En passant, with its tolerated spellings.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "exd6", "e5d6"}, {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "exd6ep", "e5d6"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "ed6", "e5d6"}, {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2", "exd6", "NoMove"},
        // Castling with letters or digits, with check marks.
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "e1g1"}, {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "0-0", "e1g1"},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O+", "e1g1"}, {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "0-0-0", "e8c8"},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "O-O", "NoMove"},
        // Captured-piece forms.
        {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 3 3", "Bb5xNc6", "b5c6"},
        {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 3 3", "Bxc6", "b5c6"},
        {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 3 3", "BxNc6", "NoMove"},
        {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 3 3", "Nxe5", "f3e5"},
        // Double steps: blocked on the square passed over, or for black.
        {"4k3/8/8/8/8/4N3/4P3/4K3 w - - 0 1", "e4", "NoMove"}, {"4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", "d5", "d7d5"},
        {"4k3/3p4/3n4/8/8/8/8/4K3 b - - 0 1", "d5", "NoMove"},
        // Shortcut texts that name no legal move fall through to matching.
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e8", "NoMove"}, // push onto the last rank, no pawn
        {"4k3/8/8/8/8/8/3P4/3QK3 w - - 0 1", "ed3", "NoMove"}, // pawn capture of an own... no pawn
        {"4k3/8/8/8/8/8/3PQ3/4K3 w - - 0 1", "de3", "NoMove"}, // capture of an own piece
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "de3", "NoMove"}, // en passant onto a non-ep square
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "ae3", "NoMove"}, // a file that is no neighbour
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", "d3", "NoMove"}, // pinned pawn
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", "d4", "NoMove"},
        {"4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "Nf3", "NoMove"}, // pinned knight
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "Rd1", "NoMove"}, // onto an own piece... no move
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "Ke1", "NoMove"},
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "q3", "NoMove"}, // not a file letter
        {"3k4/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8", "NoMove"}, // promotion square occupied
    };
    for (const auto& c : cases) {
        CPosition p;
        // Each case starts from a fresh position, so cases cannot affect one another.
        p.setFromFen(c.fen);
        const std::string before = p.writeFen();
        EXPECT_EQ(coordinateOrNoMove(readSan(p, c.text)), c.expected) << c.fen << " / " << c.text;
        // Reading must not leave a move made or the board altered, whether it succeeds or not.
        EXPECT_EQ(p.writeFen(), before);
        EXPECT_EQ(p.historyCount(), 0);
    }
}

TEST(Notation, WriteSan)
{
    // Each case gives a move in coordinate text and the exact SAN expected with check marks. That
    // SAN must also read back to the same move.
    struct Case {
        const char* fen;
        const char* move; // coordinate text
        const char* san;
    } cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
        {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "b1d2", "Nd2"}, // the pinned knight does not count
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
        {"4k3/8/8/R7/8/2R5/8/R3K3 w - - 0 1", "a1a3", "Ra1a3"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
        {"3r4/4Pk2/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "exd8=N+"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", "e8=Q+"},
        {"6rk/5Ppp/8/3B4/8/8/8/K7 w - - 0 1", "f7g8q", "fxg8=Q#"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O+"},
        {"k7/7R/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O"},
        {"3k4/1R6/8/8/8/8/8/4K2R w K - 0 1", "h1h8", "Rh8#"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6"},
        {"4k3/8/8/8/8/8/4K3/8 w - - 0 1", "e2d3", "Kd3"},
    };
    for (const auto& c : cases) {
        CPosition p;
        p.setFromFen(c.fen);
        const std::string t = c.move;
        // A fifth character names the promotion piece. Subtracting 32 turns the ASCII lowercase
        // letter into upper case, for example 'n' to 'N', which codeFromFenLetter reads as a white
        // piece. typeOf drops that colour and pieceOf gives the piece to the side to move, so
        // "e7d8n" asks for a white knight.
        CMove m = p.findMove(at(t.c_str()), at(t.c_str() + 2),
            t.size() > 4 ? pieceOf(Colour(p.sideToMove), typeOf(codeFromFenLetter(char(t[4] - 32)))) : 0);
        ASSERT_NE(m, NoMove) << c.fen << " " << c.move;
        // The third argument true appends '+' or '#', as the check and mate cases show.
        EXPECT_EQ(writeSan(p, m, true), c.san) << c.fen;
        EXPECT_EQ(readSan(p, c.san), m) << c.san;
        EXPECT_EQ(p.historyCount(), 0);
    }
}

TEST(Notation, ForcedDisambiguation)
{
    CPosition p;
    CMove m = p.findMove(sq::g1, at("f3"), 0);
    // The last two arguments force disambiguation even though Ng1 is the only knight reaching f3.
    // The first forces the rank, giving N1f3, the second the file, giving Ngf3, and both together
    // give the full square.
    EXPECT_EQ(writeSan(p, m, false, nullptr, false, true), "Ngf3");
    EXPECT_EQ(writeSan(p, m, false, nullptr, true, false), "N1f3");
    EXPECT_EQ(writeSan(p, m, false, nullptr, true, true), "Ng1f3");
}

TEST(Notation, Coordinates)
{
    // The promotion letter is written in lower case, whatever the colour, and only for promotions.
    // NullMove has its own word.
    EXPECT_EQ(writeCoordinate(CMove(at("b2"), BlackKnight, sq::a1, 16 + 128 + WhiteRook)), "b2a1n");
    EXPECT_EQ(writeCoordinate(CMove(at("e2"), WhitePawn, at("e4"), 7)), "e2e4");
    EXPECT_EQ(writeCoordinate(NullMove), "null");
}

TEST(Notation, ReadCoordinate)
{
    // Each case reads coordinate text from a FEN and writes the result back. An empty string
    // stands for NoMove.
    struct Case {
        const char* fen;
        const char* text;
        const char* written; // the move read, written back; "" for NoMove
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 e7e5 g1f3", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4q", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "i2i4", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", ""},
        {"7k/4P3/8/8/8/8/8/K7 w - - 3 1", "e7e8N", "e7e8n"}, {"7k/4P3/8/8/8/8/8/K7 w - - 3 1", "e7e8r", "e7e8r"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 3 1", "e7e8", "e7e8q"}, {"7k/4P3/8/8/8/8/8/K7 w - - 3 1", "e7e8x", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e1g1"}, {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "e5d6"},
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", ""}, // pinned
    };
    for (const auto& c : cases) {
        CPosition p;
        p.setFromFen(c.fen);
        const CMove m = readCoordinate(p, c.text);
        EXPECT_EQ(m == NoMove ? std::string() : writeCoordinate(m), c.written) << c.text;
        // Comparing against the input text requires every FEN in the table to already be in the
        // form writeFen produces.
        EXPECT_EQ(p.writeFen(), c.fen) << "the position is unchanged";
    }
}

TEST(Notation, MakeMoveText)
{
    // Each case applies a text move and compares the whole resulting FEN, including the clock,
    // move number, rights and en passant square.
    struct Case {
        const char* fen;
        const char* text;
        const char* after;
    } cases[] = {
        {"7k/4P3/8/8/8/8/8/K7 w - - 3 1", "e7e8Q", "4Q2k/8/8/8/8/8/8/K7 b - - 4 1"},
        {"7k/4P3/8/8/8/8/8/K7 w - - 3 1", "e7e8q", "4Q2k/8/8/8/8/8/8/K7 b - - 4 1"},
        {"k7/8/8/8/8/8/1p6/K7 b - - 0 1", "b2b1N", "k7/8/8/8/8/8/8/Kn6 w - - 1 2"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 1 2"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
        {"rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2d4",
            "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 1 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "null", "4k3/8/8/8/8/8/8/4K3 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1", "4k3/8/8/8/8/8/8/4K3 b - - 1 1"},
    };
    for (const auto& c : cases) {
        CPosition p;
        p.setFromFen(c.fen);
        makeMoveText(p, c.text);
        EXPECT_EQ(p.writeFen(), c.after) << c.text;
        // After makeMoveText the last move reads as NullMove in every case of this table.
        EXPECT_EQ(p.lastMove(), NullMove);
    }
}

// Random games: every legal move's SAN reads back as that move, in every
// form the reader tolerates; random texts never give an illegal move.
TEST(Notation, RandomGamesRoundTrip)
{
    // A fixed seed makes every run play the same games and try the same random texts.
    std::mt19937 rng(12345);
    // Holds the characters the SAN reader tolerates, so random texts often come close to real
    // moves.
    const char alphabet[] = "abcdefgh12345678NBRQKOo0x+#=-!?pe";
    for (int game = 0; game < 60; ++game) {
        CPosition p;
        // Each game ends at 150 plies or sooner, when the side to move has no legal move.
        for (int ply = 0; ply < 150; ++ply) {
            CMoveList legal;
            p.generateLegalMoves(legal);
            if (legal.empty())
                break;
            for (const CMove& m : legal) {
                // Every legal move, not only the one played, is written and read back in each
                // position reached.
                const std::string san = writeSan(p, m, true);
                ASSERT_EQ(readSan(p, san), m) << p.writeFen() << " " << san;
                // The long form is not tried for promotions, since the SAN reader turns e7e8 into
                // the queen and rejects a piece suffix there, nor for castling.
                if (!m.isPromotion() && !m.isCastling()) {
                    ASSERT_EQ(readSan(p, writeCoordinate(m)), m) << p.writeFen();
                }
            }
            for (int k = 0; k < 20; ++k) {
                std::string text;
                // Texts are 1 to 6 characters long. sizeof alphabet minus one leaves out the
                // terminating NUL.
                int len = 1 + int(rng() % 6);
                for (int i = 0; i < len; ++i)
                    text += alphabet[rng() % (sizeof alphabet - 1)];
                CMove m = readSan(p, text);
                if (m == NoMove)
                    continue;
                bool found = false;
                for (const CMove& l : legal)
                    found = found || l == m;
                // Any move the reader gives for a random text must be in the legal list; NoMove is
                // accepted.
                ASSERT_TRUE(found) << p.writeFen() << " '" << text << "'";
            }
            // The modulo over the move count picks a legal move to play next, and legal is known
            // not to be empty here.
            p.makeMove(legal[int(rng() % unsigned(legal.count))]);
        }
    }
}
