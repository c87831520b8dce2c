/*
 * Fills in missing header values for a game from the position shown and from the running
 * environment. headerContextFor gathers everything the defaults need into one CHeaderContext: the
 * side to move, whether the position is mate or stalemate, the SAN of the move shown, the account
 * owner's name and the local clock. applyHeaderDefaults then writes from that context without
 * reading the position again. The owner's name comes from the password database, cut at the first
 * comma of the GECOS field.
 */
#include "database/HeaderDefaults.h"

#include "game/Game.h"
#include "rules/GameEnd.h"
#include "rules/Position.h"

#include <cstdio>
#include <ctime>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qm {

CLocalTime localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct rather than a shared static one. tm_year counts from
    // 1900 and tm_mon from 0, so tm_mon 0 becomes month 1.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

CHeaderContext headerContextFor(CPosition& shown, std::string_view shownSan)
{
    CHeaderContext c;
    c.sideToMove = shown.sideToMove;
    const CGameState state = getGameState(shown);
    c.mateOrStalemate = state.status == GameCheckmate || state.status == GameStalemate;
    c.shownSan = std::string(shownSan);
    c.ownerName = readOwnerName();
    c.now = localTimeNow();
    return c;
}

void applyHeaderDefaults(CGame& game, const CHeaderContext& c, bool withTime)
{
    // The user is taken to be the side to move, so with Black to move the program's name goes to
    // White.
    if (game.white().empty() && game.black().empty() && !c.mateOrStalemate) {
        if (c.sideToMove == Black) {
            game.setWhite(ProgramPlayerName);
            game.setBlack(c.ownerName);
        } else {
            game.setWhite(c.ownerName);
            game.setBlack(ProgramPlayerName);
        }
    }
    // Large enough for either formatted value; snprintf truncates rather than overrunning.
    char text[64];
    if (game.date().empty()) {
        std::snprintf(text, sizeof text, "%04d.%02d.%02d", c.now.year, c.now.month, c.now.day);
        game.setDate(text);
    }
    // Time is written on every call with withTime, replacing any value it already had.
    if (withTime) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.now.hour, c.now.minute, c.now.second);
        game.setTag("Time", text);
    }
    // A SAN ending in '#' means the move shown gave mate, so the side now to move lost: Black to
    // move gives "1-0".
    if (game.getTag("Result").empty() && !c.shownSan.empty() && c.shownSan.back() == '#')
        game.setResult(c.sideToMove == Black ? "1-0" : "0-1");
}

std::string ownerNameFromAccount(const char* gecos, const char* login)
{
    std::string name = gecos ? gecos : "";
    // find returns npos when there is no comma, and substr then keeps the whole text; "Full
    // Name,Room 4" becomes "Full Name".
    name = name.substr(0, name.find(','));
    if (name.empty() && login)
        name = login;
    return name;
}

std::string readOwnerName()
{
    // sysconf returns -1 when it gives no limit, and 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // An error code and a missing entry (found left null) both give the empty name.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return ownerNameFromAccount(found->pw_gecos, found->pw_name);
}

} // namespace qm
