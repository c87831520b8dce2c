/*
 * Computes a static score for a Board, in centipawns, from the view of the side to move. evaluate
 * first builds both colours' pawn-attack sets. It then calls evaluateSide once per colour, and
 * each call adds that colour's material, table, pawn-structure, mobility, king-attack and
 * king-shield terms to its own midgame/endgame Score. Both calls also add piece weights to one
 * shared phase counter. evaluate then takes White minus Black, adds a mop-up term against a bare
 * king, blends midgame and endgame by phase, shrinks small pawnless edges and flips the sign for
 * Black to move.
 */
#include "engines/quill/Eval.h"

#include <algorithm>
#include <cstdlib>

namespace quill {

namespace {

// Tables are written as seen from White with rank 8 on top; White's square
// sq reads entry sq ^ 56, Black's reads entry sq.
const int PawnMg[64] = {0, 0, 0, 0, 0, 0, 0, 0, 50, 50, 50, 50, 50, 50, 50, 50, 15, 15, 25, 35, 35, 25, 15, 15, 5, 5,
    10, 25, 25, 10, 5, 5, 0, 0, 5, 20, 20, 5, 0, 0, 5, -5, -5, 5, 5, -5, -5, 5, 5, 10, 10, -20, -20, 10, 10, 5, 0, 0, 0,
    0, 0, 0, 0, 0};
// Read through pstIndex like PawnMg; only pawns and kings have separate midgame and endgame
// tables, while the other pieces use one table for both halves (rooks halve theirs in the
// endgame).
const int PawnEg[64]
    = {0, 0, 0, 0, 0, 0, 0, 0, 80, 80, 80, 80, 80, 80, 80, 80, 45, 45, 45, 45, 45, 45, 45, 45, 25, 25, 25, 25, 25, 25,
        25, 25, 12, 12, 12, 12, 12, 12, 12, 12, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const int KnightPst[64] = {-50, -40, -30, -30, -30, -30, -40, -50, -40, -20, 0, 0, 0, 0, -20, -40, -30, 0, 10, 15, 15,
    10, 0, -30, -30, 5, 15, 20, 20, 15, 5, -30, -30, 0, 15, 20, 20, 15, 0, -30, -30, 5, 10, 15, 15, 10, 5, -30, -40,
    -20, 0, 5, 5, 0, -20, -40, -50, -40, -30, -30, -30, -30, -40, -50};
const int BishopPst[64] = {-20, -10, -10, -10, -10, -10, -10, -20, -10, 0, 0, 0, 0, 0, 0, -10, -10, 0, 5, 10, 10, 5, 0,
    -10, -10, 5, 5, 10, 10, 5, 5, -10, -10, 0, 10, 10, 10, 10, 0, -10, -10, 10, 10, 10, 10, 10, 10, -10, -10, 5, 0, 0,
    0, 0, 5, -10, -20, -10, -10, -10, -10, -10, -10, -20};
const int RookPst[64] = {0, 0, 0, 0, 0, 0, 0, 0, 5, 10, 10, 10, 10, 10, 10, 5, -5, 0, 0, 0, 0, 0, 0, -5, -5, 0, 0, 0, 0,
    0, 0, -5, -5, 0, 0, 0, 0, 0, 0, -5, -5, 0, 0, 0, 0, 0, 0, -5, -5, 0, 0, 0, 0, 0, 0, -5, 0, 0, 0, 5, 5, 0, 0, 0};
const int QueenPst[64] = {-20, -10, -10, -5, -5, -10, -10, -20, -10, 0, 0, 0, 0, 0, 0, -10, -10, 0, 5, 5, 5, 5, 0, -10,
    -5, 0, 5, 5, 5, 5, 0, -5, 0, 0, 5, 5, 5, 5, 0, -5, -10, 5, 5, 5, 5, 5, 0, -10, -10, 0, 5, 0, 0, 0, 0, -10, -20, -10,
    -10, -5, -5, -10, -10, -20};
const int KingMg[64] = {-30, -40, -40, -50, -50, -40, -40, -30, -30, -40, -40, -50, -50, -40, -40, -30, -30, -40, -40,
    -50, -50, -40, -40, -30, -30, -40, -40, -50, -50, -40, -40, -30, -20, -30, -30, -40, -40, -30, -30, -20, -10, -20,
    -20, -20, -20, -20, -20, -10, 15, 15, -5, -10, -10, -5, 15, 15, 20, 30, 10, 0, 0, 10, 30, 20};
const int KingEg[64] = {-50, -40, -30, -20, -20, -30, -40, -50, -30, -20, -10, 0, 0, -10, -20, -30, -30, -10, 20, 30,
    30, 20, -10, -30, -30, -10, 30, 40, 40, 30, -10, -30, -30, -10, 30, 40, 40, 30, -10, -30, -30, -10, 20, 30, 30, 20,
    -10, -30, -30, -30, 0, 0, 0, 0, -30, -30, -50, -30, -30, -30, -30, -30, -30, -50};

const int MaterialMg[6] = {82, 337, 365, 477, 1025, 0};
const int MaterialEg[6] = {94, 281, 297, 512, 936, 0};
// Summed into the shared phase counter for every knight, bishop, rook and queen of both colours;
// evaluate caps the sum at 24, where 24 means pure midgame and 0 pure endgame.
const int PhaseWeight[6] = {0, 1, 1, 2, 4, 0};
// Indexed by rank counted from the pawn's own side (rel in evaluateSide).
const int PassedMg[8] = {0, 5, 10, 15, 30, 50, 80, 0};
const int PassedEg[8] = {0, 10, 15, 30, 55, 95, 150, 0};
// Indexed by attackUnits capped at 15; the value is added to the attacking side's midgame score
// only.
const int KingAttackPenalty[16] = {0, 0, 10, 25, 45, 70, 100, 135, 175, 220, 270, 320, 370, 420, 470, 500};

// xor 56 flips the rank and keeps the file, so White's square 8 (file 0, one rank up) reads entry
// 48, the second row from the bottom of a table written rank 8 first.
int pstIndex(int colour, int sq)
{
    return colour == White ? sq ^ 56 : sq;
}
// King-move distance, the larger of the file and rank gaps: square 0 to square 10 (two files, one
// rank) gives 2.
int distance(int a, int b)
{
    return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b)));
}
// 0 on the four centre squares and 3 on any edge square; the larger of the file and rank distances
// counts, so file 5 rank 0 gives 3.
int centreDistance(int sq)
{
    int f = fileOf(sq), r = rankOf(sq);
    return std::max(f < 4 ? 3 - f : f - 4, r < 4 ? 3 - r : r - 4);
}

// White pawns attack up by 7 and 9, Black pawns down by 9 and 7; each mask drops bits that wrapped
// onto the opposite edge file, e.g. a White pawn on file 0 shifted by 7 would land on file 7.
Bitboard pawnAttacksOf(const Board& b, int colour)
{
    Bitboard p = b.byType[colour][Pawn];
    if (colour == White)
        return ((p << 7) & ~fileMask(7)) | ((p << 9) & ~fileMask(0));
    return ((p >> 9) & ~fileMask(7)) | ((p >> 7) & ~fileMask(0));
}

// Whole ranks strictly ahead of sq in colour's direction (a White pawn on rank 5 gets ranks 6 and
// 7); callers narrow it with file masks.
Bitboard frontSpan(int colour, int sq)
{
    Bitboard span = 0;
    int r = rankOf(sq);
    for (int rr = colour == White ? r + 1 : r - 1; rr >= 0 && rr < 8; rr += colour == White ? 1 : -1)
        span |= rankMask(rr);
    return span;
}

// Edge files have only one neighbour, so file 0 yields just file 1.
Bitboard adjacentFiles(int f)
{
    return (f > 0 ? fileMask(f - 1) : 0) | (f < 7 ? fileMask(f + 1) : 0);
}

// Midgame and endgame parts stay separate until evaluate blends them by phase.
struct Score {
    int mg = 0, eg = 0;
    void add(int m, int e) { mg += m, eg += e; }
};

// All terms are added from us's view into s; pawnAttacks is indexed by colour and is built once by
// evaluate because mobility needs the other side's pawn attacks.
void evaluateSide(const Board& b, int us, Score& s, int& phase, const Bitboard pawnAttacks[2])
{
    const int them = us ^ 1;
    const Bitboard ownPawns = b.byType[us][Pawn], enemyPawns = b.byType[them][Pawn];
    const int enemyKing = b.kingSquare(them), ownKing = b.kingSquare(us);
    const Bitboard kingZone = KingAttacks[enemyKing] | bit(enemyKing);
    // A piece's mobility ignores squares holding its own pieces and squares the enemy pawns
    // attack.
    const Bitboard mobilityArea = ~b.byColour[us] & ~pawnAttacks[them];
    int attackUnits = 0, attackers = 0;

    for (Bitboard p = ownPawns; p;) {
        int sq = popLsb(p);
        int rel = us == White ? rankOf(sq) : 7 - rankOf(sq);
        s.add(MaterialMg[Pawn] + PawnMg[pstIndex(us, sq)], MaterialEg[Pawn] + PawnEg[pstIndex(us, sq)]);
        int f = fileOf(sq);
        if (!(ownPawns & adjacentFiles(f)))
            s.add(-10, -15);
        // Only a pawn with another own pawn ahead on its file is penalised, because frontSpan
        // looks forward only.
        if (ownPawns & fileMask(f) & frontSpan(us, sq))
            s.add(-10, -20);
        // Passed-pawn test: no enemy pawn ahead on the same or either adjacent file.
        Bitboard front = frontSpan(us, sq) & (fileMask(f) | adjacentFiles(f));
        if (!(enemyPawns & front)) {
            s.add(PassedMg[rel], PassedEg[rel]);
            int promo = us == White ? 56 + f : f;
            // King race scaled by rank: rel 5, enemy king 4 steps from the promotion square and
            // own king 2 steps away gives (4-2)*4*5/2 = 20 endgame points.
            s.add(0, (distance(enemyKing, promo) - distance(ownKing, promo)) * 4 * rel / 2);
            int stop = us == White ? sq + 8 : sq - 8;
            // A piece on the square directly ahead costs a third of the passed bonus, e.g. rel 6
            // loses 150/3 = 50 endgame points.
            if (b.occupied & bit(stop))
                s.add(-PassedMg[rel] / 3, -PassedEg[rel] / 3);
        }
    }

    for (int type = Knight; type <= Queen; ++type) {
        for (Bitboard p = b.byType[us][type]; p;) {
            int sq = popLsb(p);
            int idx = pstIndex(us, sq);
            phase += PhaseWeight[type];
            Bitboard att = 0;
            switch (type) {
            case Knight:
                att = KnightAttacks[sq];
                s.add(MaterialMg[type] + KnightPst[idx], MaterialEg[type] + KnightPst[idx]);
                break;
            case Bishop:
                // Own queens are removed from the occupancy, so a bishop counts squares behind its
                // own queen on the same diagonal; rooks also look through own rooks.
                att = bishopAttacks(sq, b.occupied ^ b.byType[us][Queen]);
                s.add(MaterialMg[type] + BishopPst[idx], MaterialEg[type] + BishopPst[idx]);
                break;
            case Rook: {
                att = rookAttacks(sq, b.occupied ^ b.byType[us][Queen] ^ b.byType[us][Rook]);
                s.add(MaterialMg[type] + RookPst[idx], MaterialEg[type] + RookPst[idx] / 2);
                Bitboard file = fileMask(fileOf(sq));
                // A file with no own pawn gets 25/10 when it has no pawns at all, and 12/5 when
                // enemy pawns remain.
                if (!(file & ownPawns))
                    s.add(file & enemyPawns ? 12 : 25, file & enemyPawns ? 5 : 10);
                int rel = us == White ? rankOf(sq) : 7 - rankOf(sq);
                if (rel == 6)
                    s.add(10, 20);
                break;
            }
            default:
                att = queenAttacks(sq, b.occupied);
                s.add(MaterialMg[type] + QueenPst[idx], MaterialEg[type] + QueenPst[idx]);
                break;
            }
            // Each mobility term is centred on a typical count; a knight with 8 safe squares gains
            // 4*(8-4) = 16 in both halves, and one with 2 loses 8.
            int mob = popCount(att & mobilityArea);
            switch (type) {
            case Knight:
                s.add(4 * (mob - 4), 4 * (mob - 4));
                break;
            case Bishop:
                s.add(5 * (mob - 6), 5 * (mob - 6));
                break;
            case Rook:
                s.add(2 * (mob - 6), 4 * (mob - 6));
                break;
            default:
                s.add(1 * (mob - 12), 2 * (mob - 12));
                break;
            }
            if (att & kingZone) {
                ++attackers;
                // Each attacked square of the king zone weighs 4 for a queen, 3 for a rook and 2
                // for a knight or bishop.
                attackUnits += popCount(att & kingZone) * (type == Queen ? 4 : type == Rook ? 3 : 2);
            }
        }
    }
    // The bishop count alone decides this; square colours are not checked.
    if (popCount(b.byType[us][Bishop]) >= 2)
        s.add(30, 50);

    // King attack: counted only with two attackers, which keeps lone
    // checks from looking like an attack.
    if (attackers >= 2 && b.byType[us][Queen])
        s.add(KingAttackPenalty[std::min(attackUnits, 15)], 0);

    // Own king: table and pawn shield.
    s.add(KingMg[pstIndex(us, ownKing)], KingEg[pstIndex(us, ownKing)]);
    int kf = fileOf(ownKing);
    // The shield only counts for a king on files 0-2 or 5-7; on files 3-4 only the table applies.
    if (kf <= 2 || kf >= 5) {
        Bitboard shieldFiles = fileMask(kf) | adjacentFiles(kf);
        int kr = rankOf(ownKing);
        // The two ranks in front of the king, clamped at the board edge, so a king on the last
        // rank sees only that rank.
        Bitboard near = us == White ? (rankMask(std::min(kr + 1, 7)) | rankMask(std::min(kr + 2, 7)))
                                    : (rankMask(std::max(kr - 1, 0)) | rankMask(std::max(kr - 2, 0)));
        int shield = popCount(ownPawns & shieldFiles & near);
        // Three shield pawns score 0, one scores -24; more than three gives a bonus.
        s.add((shield - 3) * 12, 0);
        // Each of up to three files around the king with no own pawn at all costs 15.
        for (int f = std::max(kf - 1, 0); f <= std::min(kf + 1, 7); ++f)
            if (!(ownPawns & fileMask(f)))
                s.add(-15, 0);
    }
}

} // namespace

// True only when neither side has pawns, rooks or queens and at most one knight or bishop is left
// in total: K+B v K is true, K+N v K+B is false.
bool insufficientMaterial(const Board& b)
{
    for (int c = 0; c < 2; ++c)
        if (b.byType[c][Pawn] | b.byType[c][Rook] | b.byType[c][Queen])
            return false;
    int minors = popCount(b.byType[0][Knight] | b.byType[0][Bishop] | b.byType[1][Knight] | b.byType[1][Bishop]);
    return minors <= 1;
}

int evaluate(const Board& b)
{
    Score side[2];
    int phase = 0;
    // Built once and shared because each side's mobility area needs the other side's pawn attacks.
    const Bitboard pawnAttacks[2] = {pawnAttacksOf(b, White), pawnAttacksOf(b, Black)};
    evaluateSide(b, White, side[White], phase, pawnAttacks);
    evaluateSide(b, Black, side[Black], phase, pawnAttacks);
    // Piece weights can exceed 24 after promotions; the cap keeps the blend weights in 0..24.
    phase = std::min(phase, 24);
    int mg = side[White].mg - side[Black].mg;
    int eg = side[White].eg - side[Black].eg;

    // Mop-up: with a lone enemy king, drive it to the edge and come close.
    for (int c = 0; c < 2; ++c) {
        int them = c ^ 1;
        // Applies when one side has only its king and the other has non-pawn material; the 300
        // plus bonus goes only into the endgame half.
        if (b.byColour[them] == b.byType[them][King] && b.hasNonPawnMaterial(c)) {
            // Enemy king in a corner (centre distance 3) with the kings 2 apart gives 30 + 4*5 =
            // 50.
            int bonus
                = 10 * centreDistance(b.kingSquare(them)) + 4 * (7 - distance(b.kingSquare(c), b.kingSquare(them)));
            eg += c == White ? bonus + 300 : -bonus - 300;
        }
    }

    // Phase 24 uses only mg and phase 0 only eg; mg 100, eg 40 at phase 12 gives (1200 + 480) / 24
    // = 70.
    int score = (mg * phase + eg * (24 - phase)) / 24;

    // Without pawns, an advantage below a rook rarely wins.
    int strong = score > 0 ? White : Black;
    // A score of 0 picks Black as the stronger side.
    if (!b.byType[strong][Pawn]) {
        auto material = [&](int c) {
            return 3 * popCount(b.byType[c][Knight] | b.byType[c][Bishop]) + 5 * popCount(b.byType[c][Rook])
                + 9 * popCount(b.byType[c][Queen]);
        };
        // Counted in pawn units; rook versus bishop is 5 - 3 = 2, so the score is divided by 8.
        if (material(strong) - material(strong ^ 1) <= 3)
            score /= 8;
    }
    if (b.side == Black)
        score = -score;
    // The result is from the side to move's view, with 10 added for that side.
    return score + 10;
}

} // namespace quill
