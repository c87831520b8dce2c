#pragma once
// "Moves" (the current game as PGN text: read it, pick a move to go to or
// to comment) and "Comment move" (a move's comment and glyph; promote or
// delete the line it starts), on the platform's form dialogs.

#include "app/gamemoves/MovesText.h"
#include "app/settings/Settings.h"
#include "app/state/CommandTable.h"
#include "game/Game.h"
#include "platform/Dialogs.h"

#include <string>

namespace qm {

// What the dialogs need of the program: the current game and its current
// move, and the game flow's ways of changing them.
class IGameMovesHost {
public:
    virtual ~IGameMovesHost() = default;
    // None when there is no game.
    virtual CGame* game() = 0;
    virtual CGameNode* currentNode() = 0;
    // The board then shows the position after the node.
    virtual void goToNode(CGameNode* node) = 0;
    // Removes the line that starts with the node, asking first when it holds
    // more than 2 moves, keeping the current move out of it; 1 when removed.
    virtual int deleteLine(CGameNode* node) = 0;
    // A comment, glyph or line changed: the window shows it again.
    virtual void gameChanged() { }
};

// Control ids of "Moves".
namespace MovesDialogId {
inline constexpr int Text = 370;
inline constexpr int Lines = 372;
inline constexpr int Comments = 373;
inline constexpr int Info = 374;
inline constexpr int Comment = 375;
} // namespace MovesDialogId

// Control ids of "Comment move".
namespace CommentDialogId {
inline constexpr int Move = 451;
inline constexpr int Comment = 452;
inline constexpr int FirstGlyph = 453; // "None", then glyphs 1..6: id = 453 + glyph
inline constexpr int DeleteLine = 460;
inline constexpr int PromoteLine = 461;
} // namespace CommentDialogId

// The longest comment the dialog keeps.
inline constexpr std::size_t MaxMoveComment = 511;

// The glyph choice of "Comment move": 0 ("None") to 6 ("?!"). "None" leaves
// a glyph above 6 (one the dialog has no button for) as it is.
void setMoveGlyph(CGame& game, CGameNode& node, int glyph);
// Makes the node its parent's main continuation; the Result becomes "*" when
// it was not. The game is marked modified either way.
void promoteLine(CGame& game, CGameNode& node);
// The comment as the dialog leaves it: at most MaxMoveComment characters,
// '}' turned into ')'. True (and the game marked modified) when it changed.
bool applyMoveComment(CGame& game, CGameNode& node, std::string_view text);

class CGameMovesDialogs {
public:
    // Wires "Game moves..." and "Comment move..." into `commands`.
    CGameMovesDialogs(IDialogs& dialogs, CSettings& settings, IGameMovesHost& host, CCommandTable& commands);

    // Command "Game moves...".
    void showGameMoves();
    // Command "Comment move..." and the comment button of "Moves": the node
    // given (the move list's entry under a tap-and-hold), else the current
    // move.
    void commentMove(CGameNode* node = nullptr);

    static constexpr int MovesTimerMs = 200;

private:
    IDialogs& m_dialogs;
    CSettings& m_settings;
    IGameMovesHost& m_host;
};

} // namespace qm
