/*
 * Counts the leaf positions of the legal move tree to a given depth by making and unmaking each
 * legal move in turn, so the position ends as it began.
 */
#include "rules/Perft.h"

namespace qm {

std::uint64_t perft(CPosition& position, int depth)
{
    if (depth <= 0)
        return 1;
    // At the last ply the legal moves are only counted, not played.
    if (depth == 1)
        return std::uint64_t(position.countLegalMoves());
    CMoveList moves(CMoveList::Scratch);
    position.generateLegalMoves(moves);
    std::uint64_t nodes = 0;
    // A full list falls back to the unbounded vector of moves.
    if (moves.overflowed) {
        // More moves than a list holds: a board no game reaches.
        for (const CMove& m : position.allLegalMoves()) {
            position.makeMove(m);
            nodes += perft(position, depth - 1);
            position.unmakeMove();
        }
        return nodes;
    }
    for (const CMove& m : moves) {
        position.makeMove(m);
        nodes += perft(position, depth - 1);
        position.unmakeMove();
    }
    return nodes;
}

} // namespace qm
