/*
 * Picks and plays the click for a displayed move: moveClipName maps the move to one of eight clip
 * names, and playMoveSound checks the setting and squares before passing that name to the sink.
 */
#include "peripherals/sound/MoveSounds.h"

#include <array>

namespace qm {

std::string_view moveClipName(CMove move)
{
    static constexpr std::array<std::string_view, 8> Names{
        "MOVE1", "MOVE2", "MOVE3", "MOVE4", "MOVE5", "MOVE6", "MOVE7", "MOVE8"};
    int kind; // 0 quiet minor, 1 quiet major, 2 light capture, 3 heavy capture
    if (move.isCapture()) {
        kind = isLightCapture(move) ? 2 : 3;
    } else {
        const PieceCode mover = typeOf(move.piece);
        kind = mover == Pawn || mover == Knight || mover == Bishop ? 0 : 1;
    }
    // Example: a knight taking a queen on e4 is kind 3, plus 4 for the centre, giving index 7,
    // "MOVE8".
    return Names[std::size_t(kind + (isCentreSquare(move.to) ? 4 : 0))];
}

void playMoveSound(ISoundSink& sink, CMove move, bool soundEffects)
{
    if (!soundEffects)
        return;
    if (!onBoard(move.from) || !onBoard(move.to)) {
        sink.playDefault();
        return;
    }
    if (move == NullMove) // a passed turn moves nothing
        return;
    sink.playClip(moveClipName(move));
}

} // namespace qm
