#pragma once
// The words that announce a move and the state of the game after it. A word
// is the name of a recorded file in the announcement folder ("Knight",
// "Efrom", "5to", "Takes", "0-0", "Check" ...); the functions here only say
// which words, in order; CAnnouncer plays them.

#include "rules/Move.h"
#include "rules/Position.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The setting "Announce moves": which moves are spoken and how fully.
enum class AnnounceMode : int { Off = 0, Brief = 1, Verbose = 2, All = 3 };
// 0..3 as stored; anything else is Off.
AnnounceMode announceModeFromSetting(int value);

using Words = std::vector<std::string>;

// The file word and the rank word of a square: "Efrom" and "4to" (or
// "4from" when `from`). The file word ends in "from" for either square.
void appendSquareWords(Words& out, Square square, bool from);
// "King", "Queen", "Rook", "Bishop", "Knight", "Pawn" for a piece code of
// either colour; "" for empty and off-board codes.
std::string_view pieceWord(PieceCode code);

// The full form: the moving piece (a pawn for a promotion), its from-square,
// "Takes" and the captured piece, the to-square, the piece promoted to,
// "EnPassant"; "0-0" or "0-0-0" for castling. Nothing in mode Off or for a
// move off the board.
Words moveFullWords(CMove move, AnnounceMode mode);

// The move as the mode speaks it, without the game state: castling as
// "0-0" / "0-0-0"; Verbose and All the full form; Brief follows the SAN
// text `san` the game recorded for the move (only the from-square's file or
// rank when the text disambiguates, "Takes" without the captured piece),
// then the piece promoted to and "EnPassant".
Words moveWords(CMove move, std::string_view san, AnnounceMode mode);

// What is said after a move, in `after` (the position the move made):
// "Checkmate", "Stalemate", or "Drawoffer" (threefold repetition, fifty-move
// rule, insufficient material) when the game is over; otherwise "Check" when
// the side to move is in check and a DGT board is configured (without one
// the screen shows the check). Nothing in mode Off or for a move off the
// board. `after` is unchanged afterwards.
Words gameStateWords(CMove move, CPosition& after, AnnounceMode mode, bool boardConfigured);

// Every word the functions above can produce, each once.
const Words& allAnnouncementWords();

} // namespace qm
