#pragma once
// The short click that accompanies a move shown on the board: one of eight
// clips by the kind of move and whether it ends in the centre.

#include "platform/Sound.h"
#include "rules/Move.h"

#include <string_view>

namespace qm {

// Files c..f and ranks 3..6.
constexpr bool isCentreSquare(Square square)
{
    return onBoard(square) && fileOf(square) >= 2 && fileOf(square) <= 5 && rankOf(square) >= 2 && rankOf(square) <= 5;
}

// A capture of a pawn, knight or bishop, or a rook taken by a rook.
constexpr bool isLightCapture(CMove move)
{
    const PieceCode taken = typeOf(move.captured());
    return taken == Pawn || taken == Knight || taken == Bishop || (taken == Rook && typeOf(move.piece) == Rook);
}

// "MOVE1" quiet pawn, knight or bishop move; "MOVE2" quiet rook, queen or
// king move; "MOVE3" light capture; "MOVE4" any other capture; "MOVE5" to
// "MOVE8" the same when the move ends in the centre. The move must be on
// the board.
std::string_view moveClipName(CMove move);

// The sound of a move shown on the board, nothing when `soundEffects` is
// off. A move whose from-square is off the board (NoMove: a drag that made
// no move) plays the platform's default sound; a passed turn (NullMove)
// plays nothing. Returns at once.
void playMoveSound(ISoundSink& sink, CMove move, bool soundEffects);

} // namespace qm
