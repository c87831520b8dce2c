/*
 * Implements the position editor's two pages and the loop that runs them. edit() copies the game's
 * position into the application's edit position and switches the board view to its editor layout.
 * It then alternates a canvas dialog drawn by CEditorBoardPage with a form from CEditorDetailsPage
 * until acceptSetup and isValidSetup both pass, or until the user closes a refused board page
 * unchanged. The board page lays out its palette and buttons from the view's layout, and
 * boardPageClient measures those same rectangles to size the dialog. When the final FEN differs
 * from the game's, a new game rooted at that FEN goes to the host.
 */
#include "app/editor/PositionEditor.h"

#include "board/BoardLayout.h"
#include "board/Commands.h"

#include <algorithm>
#include <optional>

namespace qm {

namespace {

namespace Id = EditorId;
using K = DialogControl::Kind;

// Zero means no en-passant square wherever this file reads or writes CPosition::enPassant; the
// details page also tests onBoard before showing a file.
constexpr Square NoEnPassant = 0;

struct ButtonInfo {
    int id;
    const char* label;
};
// The order matters: buttonRect takes each button's slot from its index here, so Clear is 0, Reset
// is 1 and Undo is 2.
constexpr ButtonInfo Buttons3[] = {{Id::Clear, "Clear"}, {Id::Reset, "Reset"}, {Id::Undo, "Undo"}};

// Counts the pieces again after cells were written directly.
void recount(CPosition& position)
{
    // placePiece writes board cells directly, so pieceCount must be rebuilt; only the cells that
    // onBoard accepts out of the 128 are counted.
    int n = 0;
    for (int s = 0; s < 128; ++s)
        if (onBoard(s) && position.board[s] != Empty)
            ++n;
    position.pieceCount = std::uint8_t(n);
}

void setSide(CPosition& position, Colour side)
{
    position.sideToMove = side;
    // Both fields are written together so they stay opposite through 1 - side.
    position.sideNotToMove = std::uint8_t(1 - side);
}

struct CastlingHome {
    CastlingRight right;
    Square king, rook;
    PieceCode kingPiece, rookPiece;
};
// The home squares for each right; castlingPossible needs the exact king and rook codes there, so
// a white rook on h8 does not enable Black 0-0.
constexpr CastlingHome CastlingHomes[] = {
    {WhiteShort, sq::e1, sq::h1, WhiteKing, WhiteRook},
    {WhiteLong, sq::e1, sq::a1, WhiteKing, WhiteRook},
    {BlackShort, sq::e8, sq::h8, BlackKing, BlackRook},
    {BlackLong, sq::e8, sq::a8, BlackKing, BlackRook},
};

// Builds a checkbox; the castling boxes use `enabled` to grey out rights whose pieces are not at
// home.
DialogControl check(int id, const char* label, bool on, bool enabled)
{
    DialogControl c;
    c.kind = K::Check;
    c.id = id;
    c.label = label;
    c.checked = on;
    c.enabled = enabled;
    return c;
}

} // namespace

// The test runs on a copy rebuilt from FEN, so clearing castling and en passant never touches the
// editor's position; only the side to move may be written back. For example, a setup that is valid
// only with Black to move but was entered with White fails the first test, passes the second, and
// leaves the position with Black to move.
bool acceptSetup(CPosition& position)
{
    CPosition bare;
    bare.setFromFen(position.writeFen());
    bare.castlingRights = 0;
    bare.enPassant = NoEnPassant;
    if (bare.isValidSetup())
        return true;
    setSide(bare, Colour(bare.sideNotToMove));
    if (!bare.isValidSetup())
        return false;
    setSide(position, Colour(bare.sideToMove));
    return true;
}

// Looks up the right's row; a right that is not in CastlingHomes yields false.
bool castlingPossible(const CPosition& position, CastlingRight right)
{
    for (const CastlingHome& h : CastlingHomes)
        if (h.right == right)
            return position.board[h.king] == h.kingPiece && position.board[h.rook] == h.rookPiece;
    return false;
}

// A tap on an occupied square clears it whatever the palette holds, so replacing a piece takes two
// taps; the function returns false only for an off-board square or a pawn on the first or last
// rank.
bool placePiece(CPosition& position, Square square, PieceCode palette)
{
    if (!onBoard(square))
        return false;
    if (position.board[square] != Empty) {
        position.board[square] = Empty;
    } else {
        if (typeOf(palette) == Pawn && (rankOf(square) == 0 || rankOf(square) == 7))
            return false;
        // One king of each colour: a new one moves it.
        if (typeOf(palette) == King)
            for (int s = 0; s < 128; ++s)
                if (onBoard(s) && position.board[s] == palette) {
                    // Only the first king of that colour found is removed, then the scan stops.
                    position.board[s] = Empty;
                    break;
                }
        position.board[square] = palette;
    }
    recount(position);
    return true;
}

Size boardPageClient(CBoardView& view, Size window)
{
    CPosition scratch;
    // Measures a throwaway page built on a scratch position, since the layout depends only on the
    // view and the window; two pixels of margin are added.
    const int bottom = CEditorBoardPage(view, scratch, std::string(), window).contentBottom() + 2;
    // The width stays the window's; the height is cut to the window when the content would be
    // taller.
    return {window.width, std::min(window.height, bottom)};
}

int rootPlyOf(int moveNumber, bool black)
{
    // Worked values: move 1 with White to move gives -1, move 1 with Black gives 0, and move 10
    // with Black gives 18; each full move adds two plies.
    return 2 * moveNumber + (black ? 1 : 0) - 3;
}

// ---- Board page -------------------------------------------------------------

CEditorBoardPage::CEditorBoardPage(
    CBoardView& view, CPosition& position, std::string undoFen, Size client, const CBitmap* texture)
    : m_view(view)
    , m_position(position)
    , m_undoFen(std::move(undoFen))
    , m_client(client)
    , m_texture(texture)
{
}

bool CEditorBoardPage::verticalPalette() const
{
    const int row = m_view.layoutIndex();
    // Layout rows 6, 11 and 13 stack the palette in two columns beside the board; every other row
    // lays it out in two rows.
    return row == 6 || row == 11 || row == 13;
}

Point CEditorBoardPage::paletteOrigin() const
{
    const BoardLayout& l = m_view.layout();
    // Row 4 puts the horizontal palette right of the board, half a square down; the vertical rows
    // start it past the board and its right strip; the rest place it below the board.
    switch (m_view.layoutIndex()) {
    case 4:
        return {9 * l.squareWidth + l.squareWidth / 2, l.squareHeight / 2};
    case 6:
    case 11:
    case 13:
        return {l.rightStripWidth + 8 * l.squareWidth + l.boardX, 0};
    default:
        return {16, 9 * l.squareHeight - 2};
    }
}

Rect CEditorBoardPage::paletteCell(PieceCode piece) const
{
    const BoardLayout& l = m_view.layout();
    // The piece's index in PaletteTypes, from pawn 0 to king 5.
    const int type = int(std::find(PaletteTypes.begin(), PaletteTypes.end(), typeOf(piece)) - PaletteTypes.begin());
    const int black = isBlackPiece(piece) ? 1 : 0;
    const Point o = paletteOrigin();
    // Horizontal example with 30 by 30 squares: the black knight sits at the origin plus (30, 29)
    // and the white knight at the origin plus (30, 0).
    if (verticalPalette())
        return Rect::fromSize(o.x + black * l.squareWidth, o.y + type * l.squareHeight, l.squareWidth, l.squareHeight);
    // The black row overlaps the white one by a pixel.
    return Rect::fromSize(
        o.x + type * l.squareWidth, o.y + black * (l.squareHeight - 1), l.squareWidth, l.squareHeight);
}

PieceCode CEditorBoardPage::paletteAt(Point p) const
{
    const BoardLayout& l = m_view.layout();
    const Point o = paletteOrigin();
    // Points above or left of the palette give Empty, and so does a zero-sized layout, which would
    // otherwise divide by zero below.
    if (p.x < o.x || p.y < o.y || l.squareWidth <= 0 || l.squareHeight <= 0)
        return Empty;
    int type, colour;
    if (verticalPalette()) {
        if (p.x > o.x + 2 * l.squareWidth || p.y > o.y + 7 * l.squareHeight)
            return Empty;
        type = (p.y - o.y) / l.squareHeight;
        colour = (p.x - o.x) / l.squareWidth;
    } else {
        if (p.x > o.x + 7 * l.squareWidth || p.y > o.y + 2 * l.squareHeight)
            return Empty;
        type = (p.x - o.x) / l.squareHeight;
        colour = (p.y - o.y) / l.squareWidth;
    }
    // A point on the palette's far edge divides to one past the last type or colour; such a point
    // is rejected here.
    if (type < 0 || type >= int(PaletteTypes.size()) || colour < 0 || colour > 1)
        return Empty;
    return pieceOf(colour == 1 ? Black : White, PaletteTypes[std::size_t(type)]);
}

Rect CEditorBoardPage::buttonRect(int id) const
{
    // Beside a horizontal palette where the screen leaves room, else below
    // it; one above the other below a vertical palette.
    const BoardLayout& l = m_view.layout();
    const Point o = paletteOrigin();
    int index = 0;
    // An id that is neither Clear nor Reset takes slot 2, the Undo slot.
    while (index < 2 && Buttons3[index].id != id)
        ++index;
    if (verticalPalette()) {
        // Under a vertical palette the buttons are two squares wide and at least 16 pixels high,
        // stacked with two-pixel gaps from six squares below the palette's top.
        const int h = std::max(16, l.squareHeight / 2 - 1);
        return Rect::fromSize(o.x, o.y + 6 * l.squareHeight + 4 + index * (h + 2), 2 * l.squareWidth, h);
    }
    const int right = o.x + 6 * l.squareWidth + 4;
    // At least 48 pixels beside the palette's six cells are needed for a column of buttons; with
    // 30-pixel squares the buttons are (60 - 1) / 3 = 19 pixels apart and 18 high, spanning the
    // palette's two rows.
    if (m_client.width - right >= 48) {
        const int h = (2 * l.squareHeight - 1) / 3;
        return Rect::fromSize(right, o.y + index * h, m_client.width - right - 4, h - 1);
    }
    // Otherwise three 20-pixel-high buttons sit side by side under the palette; with 30-pixel
    // squares each is (180 - 4) / 3 = 58 wide, with two-pixel gaps.
    const int w = (6 * l.squareWidth - 4) / 3;
    return Rect::fromSize(o.x + index * (w + 2), o.y + 2 * l.squareHeight + 4, w, 20);
}

int CEditorBoardPage::contentBottom() const
{
    const BoardLayout& l = m_view.layout();
    int bottom = l.boardY + 8 * l.squareHeight + l.bottomStripHeight;
    // The black king's cell is the lowest in either palette arrangement, so its bottom is the
    // palette's bottom.
    bottom = std::max(bottom, paletteCell(BlackKing).bottom);
    for (const ButtonInfo& b : Buttons3)
        bottom = std::max(bottom, buttonRect(b.id).bottom);
    return bottom;
}

void CEditorBoardPage::paint(CCanvas& dc)
{
    const BoardLayout& l = m_view.layout();
    // The client area in light squares; the board covers its own tiles.
    const Rect client{0, 0, m_client.width, m_client.height};
    // Only the 60-pixel tiles that reach past the board's eight squares are drawn, leaving the
    // board's own area to paintBoard; without a texture the background is left alone.
    if (m_texture)
        for (int y = 0; y < m_client.height; y += 60)
            for (int x = 0; x < m_client.width; x += 60)
                if (x + 60 > 8 * l.squareWidth || y + 60 > 8 * l.squareHeight)
                    dc.blit({x, y}, *m_texture, Rect::fromSize(0, 0, 60, 60));
    m_view.paintBoard(dc, client, l.squareWidth, l.squareHeight, m_position, NoPick, false, client);
    m_view.paintCoordinates(dc);
    for (Colour c : {White, Black})
        for (PieceType t : PaletteTypes) {
            const Rect r = paletteCell(pieceOf(c, t));
            m_view.drawPieceAt(dc, {r.left, r.top}, pieceOf(c, t));
        }
    // The chosen palette piece gets a red frame drawn one pixel inside its cell's right and bottom
    // edges.
    const Rect frame = paletteCell(m_palette);
    Pen red;
    red.colour = FrameRed;
    dc.setPen(red);
    dc.setBrush(Brush{});
    const Rect inner{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
    dc.line({inner.left, inner.top}, {inner.right, inner.top});
    dc.line({inner.right, inner.top}, {inner.right, inner.bottom});
    dc.line({inner.right, inner.bottom}, {inner.left, inner.bottom});
    dc.line({inner.left, inner.bottom}, {inner.left, inner.top});
    dc.setPen(Pen{});
    // The buttons are drawn by hand: a grey face, a one-pixel outline and a centred label; penUp
    // and itemPoint hit the same buttonRect.
    for (const ButtonInfo& b : Buttons3) {
        const Rect r = buttonRect(b.id);
        dc.fillRect(r, rgb(212, 208, 200));
        dc.line({r.left, r.top}, {r.right - 1, r.top});
        dc.line({r.right - 1, r.top}, {r.right - 1, r.bottom - 1});
        dc.line({r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1});
        dc.line({r.left, r.bottom - 1}, {r.left, r.top});
        dc.setTextColour(RgbBlack);
        dc.drawText(r, b.label, AlignHCenter | AlignVCenter);
    }
}

bool CEditorBoardPage::penUp(Point p)
{
    // Hit tests go board first, then palette, then buttons; a tap on a board square places or
    // removes a piece using the current palette piece.
    const Square square = m_view.squareFromPoint(p.x, p.y);
    if (square != NoPick) {
        placePiece(m_position, square, m_palette);
        return false;
    }
    if (const PieceCode piece = paletteAt(p); piece != Empty) {
        m_palette = piece;
        return false;
    }
    // Undo reloads the FEN the game showed when the editor opened, not the state before the last
    // tap.
    for (const ButtonInfo& b : Buttons3)
        if (buttonRect(b.id).contains(p)) {
            if (b.id == Id::Clear)
                m_position.clearPosition();
            else if (b.id == Id::Reset)
                m_position.setStartPosition();
            else
                m_position.setFromFen(m_undoFen);
        }
    return false;
}

bool CEditorBoardPage::itemPoint(std::string_view item, Point& out) const
{
    // Only the three button labels are matched; the point returned is the button's centre.
    for (const ButtonInfo& b : Buttons3)
        if (item == b.label) {
            const Rect r = buttonRect(b.id);
            out = {r.left + r.width() / 2, r.top + r.height() / 2};
            return true;
        }
    return false;
}

// ---- Details page -----------------------------------------------------------

CEditorDetailsPage::CEditorDetailsPage(CPosition& position, bool compact, IDialogs& dialogs)
    : m_position(position)
    , m_dialogs(dialogs)
{
    // Compact layouts use their own form id, together with the shorter side labels below.
    m_form.name = compact ? std::to_string(Id::CompactDetailsPage) : std::to_string(Id::DetailsPage);
    m_form.title = "Setup board";
    m_form.helpAnchor = "SetupBoard";
    m_form.events = this;

    // The drop-down's index is the file plus one, with 0 for none; an en-passant square on file e
    // selects E at index 5.
    DialogControl file;
    file.kind = K::DropDown;
    file.id = Id::EnPassantFile;
    file.label = "Enpassant File";
    file.items = {"none", "A", "B", "C", "D", "E", "F", "G", "H"};
    file.selected
        = position.enPassant != NoEnPassant && onBoard(position.enPassant) ? fileOf(position.enPassant) + 1 : 0;

    DialogControl side;
    side.kind = K::Radio;
    side.id = Id::SideToMove;
    side.label = "Side to move";
    side.items = compact ? std::vector<std::string>{"White", "Black"}
                         : std::vector<std::string>{"White to move", "Black to move"};
    side.selected = position.sideToMove == Black ? 1 : 0;

    DialogControl number;
    number.kind = K::Spin;
    number.id = Id::MoveNumber;
    number.label = "First move No.";
    number.minimum = 1;
    number.maximum = 999;
    // A move number outside the spin's range of 1 to 999 is clamped when shown.
    number.value = std::clamp(int(position.moveNumber), 1, 999);

    // Each castling box starts checked from the position's rights and is enabled only when
    // castlingPossible finds its king and rook at home.
    const auto right = [&](int id, const char* label, CastlingRight r) {
        return check(id, label, (position.castlingRights & r) != 0, castlingPossible(position, r));
    };
    m_form.controls = {
        file,
        right(Id::WhiteShort, "White 0-0", WhiteShort),
        right(Id::WhiteLong, "White 0-0-0", WhiteLong),
        right(Id::BlackShort, "Black 0-0", BlackShort),
        right(Id::BlackLong, "Black 0-0-0", BlackLong),
        side,
        number,
    };
}

bool CEditorDetailsPage::onControl(FormDialog& form, int id)
{
    // Cancel closes the form and leaves the position as it was; any other control that is not OK
    // keeps the form open.
    if (id == FormCancel)
        return true;
    if (id != FormOk)
        return false;
    const DialogControl& side = *form.control(Id::SideToMove);
    // With no radio selected, the form stays open after a warning.
    if (side.selected < 0) {
        m_dialogs.messageBox(SideToMoveMessage, ProgramTitle, Buttons::Ok, BoxIcon::Warning);
        return false;
    }
    setSide(m_position, side.selected == 1 ? Black : White);
    const int file = form.control(Id::EnPassantFile)->selected;
    // The en-passant square is the one the double-stepping pawn passed: rank index 5 when White
    // moves next, 2 when Black does; file D with White to move gives d6.
    m_position.enPassant = file <= 0 ? NoEnPassant : makeSquare(file - 1, m_position.sideToMove == White ? 5 : 2);
    std::uint8_t rights = 0;
    // A right counts only if its box is both checked and enabled, so a right whose pieces have
    // left home is dropped.
    for (const auto& [control, right] : {std::pair{Id::WhiteShort, WhiteShort}, std::pair{Id::WhiteLong, WhiteLong},
             std::pair{Id::BlackShort, BlackShort}, std::pair{Id::BlackLong, BlackLong}})
        if (const DialogControl* c = form.control(control); c->checked && c->enabled)
            rights |= right;
    m_position.castlingRights = rights;
    m_position.moveNumber = std::int16_t(form.control(Id::MoveNumber)->value);
    return true;
}

// ---- The editor -------------------------------------------------------------

CPositionEditor::CPositionEditor(CAppState& app, IWindowHost& window, IDialogs& dialogs, CCommandTable& commands,
    CBoardView& view, IEditorHost& host, std::filesystem::path bitmapDir)
    : m_app(app)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_view(view)
    , m_host(host)
    , m_bitmapDir(std::move(bitmapDir))
{
    // Registers edit() as the Setup board command under the name editPosition.
    commands.wire(cmd::SetupBoard, "editPosition", [this] { edit(); });
}

void CPositionEditor::edit()
{
    // Training stops even when the editor is already open; that second call then returns at once.
    m_host.stopTraining();
    if (m_open)
        return;
    m_open = true;
    // Pick markers are cleared so that no selection shows on the editor's board.
    m_view.setPicks(NoPick, NoPick);
    const std::string before = m_host.gamePositionFen();
    CPosition& position = m_app.editPosition;
    position.setFromFen(before);

    // The game's layout row and flip are saved for restoring after the pages; the editor draws
    // unflipped so the palette and coordinates line up.
    const int gameRow = m_app.layoutIndex;
    const bool flipped = m_view.flipped();
    {
        CModalScope modal(m_app);
        m_view.setFlipped(false);
        m_view.selectLayout(gameRow, 1);
        // The page takes what its board, palette and buttons need, so that it
        // fits the screen with the dialog's own buttons below.
        const Size client = boardPageClient(m_view, m_window.clientSize());
        // Layout rows 5 and 12 get the compact details form.
        const bool compact = gameRow == 5 || gameRow == 12;
        // A texture that fails to load yields no bitmap, and the page then leaves its background
        // alone.
        const std::optional<CBitmap> texture = CBitmap::load(m_bitmapDir / (std::to_string(m_view.texture()) + ".png"));
        CanvasDialog page{std::to_string(m_view.layout().setupDialog), "Setup board", "SetupBoard", {0, 0}, client};
        bool refused = false;
        for (;;) {
            // A new board page is built each round, so the palette choice returns to the white
            // king.
            CEditorBoardPage board(m_view, position, before, client, texture ? &*texture : nullptr);
            // OK and Cancel close the page alike; it is shown again until
            // the position may be legal.
            const std::string shown = position.writeFen();
            m_dialogs.canvasDialog(page, board);
            // acceptSetup may swap the side to move here, before the details page shows it.
            if (!acceptSetup(position)) {
                // Closed again at once after the refusal, unchanged: the
                // user gives up, and the game's position stays (a script
                // out of answers would otherwise never leave).
                if (refused && position.writeFen() == shown) {
                    position.setFromFen(before);
                    break;
                }
                m_dialogs.messageBox(IllegalPositionMessage, ProgramTitle, Buttons::Ok, BoxIcon::Warning);
                refused = true;
                continue;
            }
            // A passed check resets the give-up rule, so giving up needs a refusal followed by an
            // unchanged close.
            refused = false;
            CEditorDetailsPage details(position, compact, m_dialogs);
            m_dialogs.formDialog(details.form());
            // The full test includes the castling rights and the en-passant square just chosen;
            // failing it goes back to the board page.
            if (position.isValidSetup())
                break;
            m_dialogs.messageBox(IllegalPositionMessage, ProgramTitle, Buttons::Ok, BoxIcon::Warning);
        }
        // Restores the game's layout and orientation inside the modal scope, then rebuilds the
        // toolbar.
        m_view.selectLayout(gameRow, 0);
        m_view.setFlipped(flipped);
        m_view.createToolbarButtons();
    }

    // An unchanged position, including one restored by giving up, starts no game.
    if (position.writeFen() != before) {
        m_host.autosave();
        // The half-move clock is zeroed before the FEN is written, so the new game starts with it
        // at 0.
        position.halfMoveClock = 0;
        const std::string fen = position.writeFen();
        // The search is stopped and its display reset before the game is replaced.
        m_host.stopSearch();
        m_host.resetSearchInfo();
        // The root node carries the ply from rootPlyOf, and the FEN tag holds the start position;
        // the game has no moves yet.
        auto game = std::make_unique<CGame>();
        game->setRoot(std::make_unique<CGameNode>(
            NoMove, "root", rootPlyOf(position.moveNumber, position.sideToMove == Black), "rootnode"));
        game->setTag("FEN", fen);
        m_host.startGame(std::move(game));
    }
    // m_open is cleared last, after the repaint, so a call made while this runs still returns
    // early.
    m_window.invalidateAll(true);
    m_open = false;
}

} // namespace qm
