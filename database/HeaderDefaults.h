#pragma once
// Completing a game's header before it is written anywhere: the two player
// names (the user and the program), the date, on request the time of day,
// and the result when the move shown gave mate.

#include <string>
#include <string_view>

namespace qm {

class CGame;
class CPosition;

// The program's own player name.
inline constexpr std::string_view ProgramPlayerName = "Quillmarsh";

struct CLocalTime {
    int year = 0, month = 0, day = 0; // month 1..12
    int hour = 0, minute = 0, second = 0; // hour 0..23
};

// The device's local date and time now.
CLocalTime localTimeNow();

// What the defaults are taken from besides the game.
struct CHeaderContext {
    int sideToMove = 0; // in the position shown: 0 white, 1 black
    bool mateOrStalemate = false; // the position shown ends the game so
    std::string shownSan; // SAN of the move shown; "" at the start
    std::string ownerName;
    CLocalTime now;
};

// The context for a position shown after the node whose SAN is shownSan:
// side to move and game status from the position, the owner name read now,
// the local time now.
CHeaderContext headerContextFor(CPosition& shown, std::string_view shownSan);

// Player names when both are empty and the game is not over in the
// position shown (the side to move is the user's); Date when empty
// (yyyy.mm.dd); with withTime the Time tag (hh:mm:ss), always; Result when
// it is the empty text and the move shown gave mate.
void applyHeaderDefaults(CGame& game, const CHeaderContext& context, bool withTime);

// The user's name from an account entry: the GECOS field up to its first
// comma, or the login name when that is empty. Either may be null.
std::string ownerNameFromAccount(const char* gecos, const char* login);
// The name of the user running the program from the account database; ""
// when the account cannot be read.
std::string readOwnerName();

} // namespace qm
