#pragma once
// "Setup board...": the position editor. The board page places pieces from a
// palette by taps; the details page sets en passant, castling rights, the
// side to move and the first move's number. The pages repeat until the
// position is legal; a changed position starts a new game from it.

#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "board/BoardView.h"
#include "game/Game.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace qm {

// What the editor asks of the program. The functions shared with the game
// flow's and the frame's hosts have their names, so one answer serves all.
class IEditorHost {
public:
    virtual ~IEditorHost() = default;
    virtual void stopTraining() { }
    virtual void autosave() { }
    virtual void stopSearch() { }
    virtual void resetSearchInfo() { }
    // The position the game shows, as FEN: read when the editor opens and by
    // "Undo".
    virtual std::string gamePositionFen() const = 0;
    // Makes `game` (a root and its "FEN" tag, no moves) the current game.
    virtual void startGame(std::unique_ptr<CGame> game) = 0;
};

// The editor's messages.
inline constexpr const char* IllegalPositionMessage = "The position isn\u00b4t legal!";
inline constexpr const char* SideToMoveMessage = "Please set side to move!";

// Control ids of the details page and the board page's buttons.
namespace EditorId {
inline constexpr int DetailsPage = 119;
inline constexpr int CompactDetailsPage = 194;
inline constexpr int EnPassantFile = 1029;
inline constexpr int WhiteShort = 1021;
inline constexpr int WhiteLong = 1022;
inline constexpr int BlackShort = 1023;
inline constexpr int BlackLong = 1024;
inline constexpr int SideToMove = 1025; // radio buttons: White 1025, Black 1026
inline constexpr int MoveNumber = 1008;
inline constexpr int Clear = 1030;
inline constexpr int Reset = 1032;
inline constexpr int Undo = 1033;
} // namespace EditorId

// The palette's piece types in their order within one colour.
inline constexpr std::array<PieceType, 6> PaletteTypes = {Pawn, Knight, Bishop, Rook, Queen, King};

// The board page's test before it closes: the position without castling
// rights and en-passant square must be a legal setup as it is, or with the
// side to move exchanged (the position then takes that side). False when
// neither is.
bool acceptSetup(CPosition& position);
// Whether a castling right may be set: its king and rook stand on their
// home squares.
bool castlingPossible(const CPosition& position, CastlingRight right);
// A pen-up on `square` of the board page with `palette` chosen: an occupied
// square is emptied; an empty one receives the piece (a king first leaves
// its old square; a pawn is never put on rank 1 or 8). False when nothing
// changed.
bool placePiece(CPosition& position, Square square, PieceCode palette);
// The root ply of a game that starts at move `moveNumber` with `black` to move.
int rootPlyOf(int moveNumber, bool black);

// The board page: the editor row's board with its coordinate strips, the
// palette and the Clear, Reset and Undo buttons, all drawn by the program.
class CEditorBoardPage final : public ICanvasDialogContent {
public:
    // `position` is the editor's; "Undo" reads `undoFen`; the area beside
    // the board shows the light half of `texture` (none: left alone).
    CEditorBoardPage(
        CBoardView& view, CPosition& position, std::string undoFen, Size client, const CBitmap* texture = nullptr);

    void paint(CCanvas& dc) override;
    bool penUp(Point p) override;
    // "Clear", "Reset", "Undo" and the palette's pieces ("white knight").
    bool itemPoint(std::string_view item, Point& out) const override;

    PieceCode palettePiece() const { return m_palette; }
    // The palette cell of a piece, in client pixels.
    Rect paletteCell(PieceCode piece) const;
    // The piece under a client point of the palette, or Empty.
    PieceCode paletteAt(Point p) const;
    Rect buttonRect(int id) const;
    // The lowest pixel row the page draws on, plus one.
    int contentBottom() const;

private:
    bool verticalPalette() const;
    Point paletteOrigin() const;

    CBoardView& m_view;
    CPosition& m_position;
    std::string m_undoFen;
    Size m_client;
    const CBitmap* m_texture;
    PieceCode m_palette = WhiteKing;
};

// The details page: its form, filled from the editor position; OK takes the
// entries over into it.
// The board page's client area in a window's: what its board, palette and
// buttons need, so that it fits the screen with the dialog's own buttons
// below. `view` is on the editor row.
Size boardPageClient(CBoardView& view, Size window);

class CEditorDetailsPage final : public IFormEvents {
public:
    CEditorDetailsPage(CPosition& position, bool compact, IDialogs& dialogs);
    FormDialog& form() { return m_form; }
    bool onControl(FormDialog& form, int id) override;

private:
    CPosition& m_position;
    IDialogs& m_dialogs;
    FormDialog m_form;
};

class CPositionEditor {
public:
    // The board page's background is the texture from `bitmapDir`.
    CPositionEditor(CAppState& app, IWindowHost& window, IDialogs& dialogs, CCommandTable& commands, CBoardView& view,
        IEditorHost& host, std::filesystem::path bitmapDir);

    // Command "Setup board..." (and the DGT board's setup event): the pages
    // until the position is legal, then a new game when it changed.
    void edit();
    bool isOpen() const { return m_open; }

private:
    CAppState& m_app;
    IWindowHost& m_window;
    IDialogs& m_dialogs;
    CBoardView& m_view;
    IEditorHost& m_host;
    std::filesystem::path m_bitmapDir;
    bool m_open = false;
};

} // namespace qm
