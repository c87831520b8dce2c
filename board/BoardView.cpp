/*
 * Draws the board for the current layout row: textured squares, pieces cut from the piece strips,
 * coordinate strips around the board, selection frames, the last-move arrow, legal-move dots and
 * the tool buttons. Square rectangles come from squareRectIn, and paintBoard draws only squares
 * meeting a clip, so changes of marks or moves either invalidate squares for a later paint or
 * redraw them at once through drawNow. Bitmaps are files named by resource id plus ".png" in the
 * folder given to loadGraphics; setPieceSet and setTexture reload only once that has run.
 */
#include "board/BoardView.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace qm {

namespace {

// The window texts of the tool-tip buttons: no label, "~~", the tool tip.
constexpr const char* ToolButtonTexts[cmd::ToolButtonCount] = {
    "~~New game",
    "~~Setup position",
    "~~Load game",
    "~~Save game",
    "~~Options",
    "~~Level",
    "~~Start replay",
    "~~Take back 10 moves",
    "~~Play next 10 moves",
};

// Callers turn an empty result into a null CBitmap and test isNull later.
std::optional<CBitmap> loadBitmap(const std::filesystem::path& dir, const std::string& name)
{
    return CBitmap::load(dir / (name + ".png"));
}

} // namespace

// White pieces take cells 0 to 5 and black ones 6 to 11, in byType's order; codes at or above 14,
// or of a type above Queen, have none. A black piece of type 3 gets 3 + 6 = 9, and drawPiece cuts
// it at x = 9 * squareWidth.
int pieceCell(PieceCode piece)
{
    static constexpr int byType[6] = {5, 2, 1, 3, 0, 4}; // king, bishop, knight, rook, pawn, queen
    if (piece >= 14 || typeOf(piece) > Queen)
        return -1;
    return byType[typeOf(piece)] + (isBlackPiece(piece) ? 6 : 0);
}

// n counts whole squares travelled, clamped to the AnimationFrames range, and that entry scales
// the distance in 64ths. A bounce always doubles the steps at 8 ms; otherwise setting 1 doubles
// them at 8 ms, 2 takes half again as many at 4 ms, 3 two thirds at 5 ms, and any other value
// keeps them at 20 ms.
AnimationPace animationPace(int distance, int squareWidth, int speedSetting, bool bounce)
{
    const int n = squareWidth > 0 ? std::clamp(distance / squareWidth, 0, int(AnimationFrames.size()) - 1) : 0;
    int steps = distance * AnimationFrames[std::size_t(n)] / 64;
    if (bounce)
        return {steps * 2, 8};
    switch (speedSetting) {
    case 1:
        return {steps * 2, 8};
    case 2:
        return {steps * 3 / 2, 4};
    case 3:
        return {(steps * 2) / 3, 5};
    default:
        return {steps, 20};
    }
}

// (ux, uy) is the unit vector from `to` back to `from`, and w, 9 % of the square width, is half
// the shaft's width. The head's base lies 4.6 w back from `to`, its barbs 2.4 w further out and
// 2.3 w further back, and p[7] sits 2.4 w from `from` toward `to`, notching the tail. Equal points
// give ux = uy = 0.
std::array<Point, 8> arrowPolygon(Point from, Point to, int squareWidth)
{
    const float w = 0.09f * float(squareWidth);
    const float dx = float(from.x - to.x), dy = float(from.y - to.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = length > 0 ? dx / length : 0.0f, uy = length > 0 ? dy / length : 0.0f;
    const float r = w * ux, o = w * uy;
    const auto at = [](Point base, float x, float y) { return Point{int(float(base.x) + x), int(float(base.y) + y)}; };
    const Point head = at(to, float(int(4.6f * r)), float(int(4.6f * o)));
    std::array<Point, 8> p;
    p[0] = at(from, -o, r);
    p[1] = at(head, -o, r);
    p[2] = at(p[1], 2.3f * r - 2.4f * o, 2.4f * r + 2.3f * o);
    p[3] = to;
    p[5] = at(head, o, -r);
    p[4] = at(p[5], 2.3f * r + 2.4f * o, 2.3f * o - 2.4f * r);
    p[6] = at(from, o, -r);
    p[7] = at(from, -2.4f * r, -2.4f * o);
    return p;
}

// Starts on layout row 0, with the client rectangle of the window's current size and the strip ids
// of piece set 0.
CBoardView::CBoardView(IWindowHost& window, const CGeneralSettings& settings, IBoardClient& client)
    : m_window(window)
    , m_settings(settings)
    , m_client(client)
    , m_layout(LayoutTable[0])
{
    const Size c = m_window.clientSize();
    m_clientRect = {0, 0, c.width, c.height};
    setPieceSet(0);
}

CBoardView::~CBoardView() = default;

// ---- Graphics -------------------------------------------------------------

bool CBoardView::loadGraphics(const std::filesystem::path& bitmapDir)
{
    // The folder and the loaded flag are set first so later piece-set, texture and
    // coordinate-strip changes load from it; clearing the cache makes coordinate strips reload
    // from the new folder.
    m_bitmapDir = bitmapDir;
    m_graphicsLoaded = true;
    m_coordinateStrips.clear();
    loadPieceStrips();
    loadTexture();
    auto small = loadBitmap(bitmapDir, std::to_string(SmallIconStrip));
    auto large = loadBitmap(bitmapDir, std::to_string(LargeIconStrip));
    m_smallIcons = small ? std::move(*small) : CBitmap();
    m_largeIcons = large ? std::move(*large) : CBitmap();
    // True only when the texture, both icon strips and every piece strip loaded; coordinate strips
    // load on demand and are not checked.
    bool complete = !m_texture.isNull() && !m_smallIcons.isNull() && !m_largeIcons.isNull();
    for (const CBitmap& b : m_strips)
        complete = complete && !b.isNull();
    return complete;
}

void CBoardView::loadPieceStrips()
{
    for (std::size_t i = 0; i < m_strips.size(); ++i) {
        auto b = loadBitmap(m_bitmapDir, std::to_string(m_pieceIds[i]));
        m_strips[i] = b ? std::move(*b) : CBitmap();
    }
}

void CBoardView::loadTexture()
{
    auto b = loadBitmap(m_bitmapDir, std::to_string(m_textureId));
    m_texture = b ? std::move(*b) : CBitmap();
}

void CBoardView::setPieceSet(int set)
{
    // A set outside 0..5 becomes 0; the ids follow pieceStripId, 700 + 10 * set + size.
    m_pieceSet = set >= 0 && set < PieceSetCount ? set : 0;
    for (int i = 0; i < 5; ++i)
        m_pieceIds[std::size_t(i)] = pieceStripId(m_pieceSet, i);
    if (m_graphicsLoaded)
        loadPieceStrips();
}

int CBoardView::textureIdOf(SquareTexture texture)
{
    switch (texture) {
    case SquareTexture::Brown:
        return 137;
    case SquareTexture::BlueMarble:
        return 138;
    case SquareTexture::GreenMarble:
        return 139;
    case SquareTexture::Slate:
        return 140;
    case SquareTexture::RedMarble:
        return 141;
    case SquareTexture::Maple:
        return 154;
    case SquareTexture::Cherry:
        return 155;
    case SquareTexture::Oak:
        return 156;
    case SquareTexture::BlackMarble:
        return 165;
    case SquareTexture::LightBlueMarble:
        return 166;
    case SquareTexture::DarkBlueMarble:
        return 167;
    }
    // A value outside the listed ones gets 137, the first entry of Textures.
    return 137;
}

void CBoardView::setTexture(int id)
{
    m_textureId = textureInfo(id).id;
    if (m_graphicsLoaded)
        loadTexture();
}

// ---- Layout and geometry --------------------------------------------------

void CBoardView::selectLayout(int start, int mode)
{
    const Size screen = m_window.screenSize();
    m_layoutIndex = selectLayoutIndex(start, mode, screen.width, screen.height);
    m_layout = LayoutTable[std::size_t(m_layoutIndex)];
}

// The current row starts the scan, so it stays when it still fits the screen in mode 0; the
// buttons are rebuilt for the row found.
void CBoardView::fitToScreen()
{
    const Size c = m_window.clientSize();
    m_clientRect = {0, 0, c.width, c.height};
    selectLayout(m_layoutIndex, 0);
    createToolbarButtons();
}

Rect CBoardView::squareRectIn(const Rect& area, int squareWidth, int squareHeight, Square square, bool flipped) const
{
    const int column = flipped ? 7 - fileOf(square) : fileOf(square);
    const int line = flipped ? rankOf(square) : 7 - rankOf(square);
    return Rect::fromSize(area.left + m_layout.boardX + column * squareWidth,
        area.top + m_layout.boardY + line * squareHeight, squareWidth, squareHeight);
}

Rect CBoardView::squareRect(Square square) const
{
    return squareRectIn(m_clientRect, m_layout.squareWidth, m_layout.squareHeight, square, m_flipped);
}

Square CBoardView::squareFromPoint(int x, int y) const
{
    // Wide arithmetic: any int is a point, if far off the board.
    const long long bx = static_cast<long long>(x) - m_clientRect.left - m_layout.boardX;
    const long long by = static_cast<long long>(y) - m_clientRect.top - m_layout.boardY;
    if (bx < 0 || by < 0 || m_layout.squareWidth <= 0 || m_layout.squareHeight <= 0)
        return NoPick;
    const long long column = bx / m_layout.squareWidth, line = by / m_layout.squareHeight;
    if (column > 7 || line > 7)
        return NoPick;
    return m_flipped ? makeSquare(int(7 - column), int(line)) : makeSquare(int(column), int(7 - line));
}

// ---- Painting -------------------------------------------------------------

void CBoardView::drawTexture(CCanvas& dc, const Rect& r, bool dark)
{
    // The light square is the texture's left half, the dark one its right half.
    dc.blit({r.left, r.top}, m_texture,
        Rect::fromSize(dark ? 60 : 0, 0, std::min(r.width(), 60), std::min(r.height(), 60)));
}

// The strip is the layout's piece size clamped to 0..4; the cell is cut at cell * squareWidth
// across and pieceOffset down, and drawn with transparency. Codes without a cell draw nothing.
void CBoardView::drawPiece(CCanvas& dc, Point at, PieceCode piece)
{
    const int cell = pieceCell(piece);
    if (cell < 0)
        return;
    const CBitmap& strip = m_strips[std::size_t(std::clamp(m_layout.pieceSize, 0, 4))];
    dc.blitTransparent(at, strip,
        Rect::fromSize(cell * m_layout.squareWidth, m_layout.pieceOffset, m_layout.squareWidth, m_layout.squareHeight));
}

// The hidden square gets its texture but no piece, which is how a lifted piece leaves its start
// square empty; a dot is an ellipse over the middle third.
void CBoardView::drawSquare(CCanvas& dc, const Rect& r, Square square, const CPosition& position, Square hidden)
{
    drawTexture(dc, r, (fileOf(square) + rankOf(square)) % 2 == 0);
    if (square != hidden)
        drawPiece(dc, {r.left, r.top}, position.board[square]);
    if (m_dotsShown && m_dots[square]) {
        const int w = r.width(), h = r.height();
        dc.setPen(Pen{});
        dc.setBrush(Brush{MarkYellow});
        dc.ellipse({r.left + w / 3, r.top + h / 3, r.right - w / 3, r.bottom - h / 3});
    }
}

// The lines run along the last pixels inside r, at right - 1 and bottom - 1, with a pen at least
// one pixel wide, reset afterwards.
void CBoardView::drawFrame(CCanvas& dc, const Rect& r)
{
    dc.setPen(Pen{FrameRed, std::max(1, m_layout.frameWidth)});
    const Point topLeft{r.left, r.top}, bottomLeft{r.left, r.bottom - 1};
    const Point bottomRight{r.right - 1, r.bottom - 1}, topRight{r.right - 1, r.top};
    dc.line(topLeft, bottomLeft);
    dc.line(bottomLeft, bottomRight);
    dc.line(bottomRight, topRight);
    dc.line(topRight, topLeft);
    dc.setPen(Pen{});
}

void CBoardView::drawArrow(CCanvas& dc, const Rect& area, int squareWidth, int squareHeight, bool flipped)
{
    if (!m_settings.highlightLastMove || m_arrow == NoMove || !onBoard(m_arrow.from) || !onBoard(m_arrow.to))
        return;
    const Rect f = squareRectIn(area, squareWidth, squareHeight, m_arrow.from, flipped);
    const Rect t = squareRectIn(area, squareWidth, squareHeight, m_arrow.to, flipped);
    const auto polygon = arrowPolygon({f.left + f.width() / 2, f.top + f.height() / 2},
        {t.left + t.width() / 2, t.top + t.height() / 2}, squareWidth);
    dc.setPen(Pen{});
    dc.setBrush(Brush{MarkYellow});
    dc.polygon(polygon);
}

void CBoardView::paintBoard(CCanvas& dc, const Rect& area, int squareWidth, int squareHeight, const CPosition& position,
    Square hidden, bool flipped, const Rect& clip)
{
    // An area too small for eight squares each way draws nothing, frames and arrow included.
    if (area.height() < 8 * squareHeight || area.width() < 8 * squareWidth)
        return;
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const Square s = makeSquare(file, rank);
            const Rect r = squareRectIn(area, squareWidth, squareHeight, s, flipped);
            if (r.intersects(clip))
                drawSquare(dc, r, s, position, hidden);
        }
    // The arrow belongs to the view's own position object; a board painted from another one gets
    // none.
    if (&position == m_position)
        drawArrow(dc, area, squareWidth, squareHeight, flipped);
    // Frames come last so they lie over the pieces.
    for (Square picked : {m_pickedFrom, m_pickedTo}) {
        if (!onBoard(picked))
            continue;
        const Rect r = squareRectIn(area, squareWidth, squareHeight, picked, flipped);
        if (r.intersects(clip))
            drawFrame(dc, r);
    }
}

void CBoardView::paint(CCanvas& dc, const Rect& dirty)
{
    if (m_position == nullptr)
        return;
    // The dirty rectangle is cut to the client area, but the coordinate strips are repainted on
    // every call.
    paintBoard(dc, m_clientRect, m_layout.squareWidth, m_layout.squareHeight, *m_position, NoPick, m_flipped,
        dirty.intersected(m_clientRect));
    paintCoordinates(dc);
}

void CBoardView::paintCoordinates(CCanvas& dc)
{
    if (m_layoutIndex == 0 || m_layoutIndex == 6 || m_layoutIndex == 7 || m_layoutIndex == 13)
        return;
    const BoardLayout& l = m_layout;
    const int x0 = m_clientRect.left, y0 = m_clientRect.top;
    // Borders are tiled with the texture's dark half (x offset 60) when its entry says so, else
    // its light half, in pieces of at most 60 x 60; the strips go over them, the second id of each
    // pair when flipped. On row 1 the 16 x 212 left border takes tiles 60, 60, 60 and 32 high.
    const int border = textureInfo(m_textureId).darkBorder ? 60 : 0;
    const int rightX = l.leftStripWidth + 8 * l.squareWidth;
    const int bottomY = l.boardY + 8 * l.squareHeight;
    const auto fill = [&](int x, int y, int w, int h) { // border half, in pieces of at most 60 x 60
        for (int py = 0; py < h; py += 60)
            for (int px = 0; px < w; px += 60)
                dc.blit({x0 + x + px, y0 + y + py}, m_texture,
                    Rect::fromSize(border, 0, std::min(60, w - px), std::min(60, h - py)));
    };
    const auto strip = [&](int id, int x, int y, int w, int h) {
        if (id == 0 || w <= 0 || h <= 0)
            return;
        if (const CBitmap* b = coordinateStrip(id))
            dc.blitTransparent({x0 + x, y0 + y}, *b, Rect::fromSize(0, 0, w, h));
    };
    fill(0, 0, l.leftStripWidth, l.sideStripLength);
    fill(rightX, 0, l.rightStripWidth, l.sideStripLength);
    // Top and bottom strips, with the fill under them, exist only on rows with a nonzero top strip
    // length.
    if (l.topStripLength > 0) {
        fill(l.leftStripWidth, 0, l.topStripLength, l.boardY);
        fill(l.leftStripWidth, bottomY, l.topStripLength, l.bottomStripHeight);
    }
    const std::size_t o = m_flipped ? 1 : 0;
    strip(l.leftStrip[o], 0, 0, l.leftStripWidth, l.sideStripLength);
    strip(l.rightStrip[o], rightX, 0, l.rightStripWidth, l.sideStripLength);
    if (l.topStripLength > 0) {
        strip(l.topStrip[o], l.leftStripWidth, 0, l.topStripLength, l.boardY);
        strip(l.bottomStrip[o], l.leftStripWidth, bottomY, l.topStripLength, l.bottomStripHeight);
    }
}

// Strips are cached by id, failed loads included as null bitmaps, so a missing file is tried once;
// one asked for before loadGraphics stays missing until loadGraphics clears the cache.
const CBitmap* CBoardView::coordinateStrip(int id)
{
    auto it = m_coordinateStrips.find(id);
    if (it == m_coordinateStrips.end()) {
        auto b = m_graphicsLoaded ? loadBitmap(m_bitmapDir, std::to_string(id)) : std::nullopt;
        it = m_coordinateStrips.emplace(id, b ? std::move(*b) : CBitmap()).first;
    }
    return it->second.isNull() ? nullptr : &it->second;
}

void CBoardView::invalidateSquare(Square square)
{
    if (onBoard(square))
        m_window.invalidate(squareRect(square), false);
}

void CBoardView::redrawSquare(CCanvas& dc, Square square)
{
    if (!onBoard(square) || m_position == nullptr)
        return;
    drawSquare(dc, squareRect(square), square, *m_position, NoPick);
}

void CBoardView::redrawSquareNow(Square square)
{
    if (!onBoard(square) || m_position == nullptr)
        return;
    m_window.drawNow([&](CCanvas& dc) { redrawSquare(dc, square); });
}

// ---- Marks ----------------------------------------------------------------

void CBoardView::setPicks(Square from, Square to)
{
    repick(from, to, false);
}

// Only squares whose role changed are touched: from picks (a, b) to (a, c), a is skipped and b and
// c are redrawn. Redrawn at once, a newly picked square gets its frame drawn after it; deferred,
// paintBoard draws the frames.
void CBoardView::repick(Square from, Square to, bool redrawNow)
{
    const Square oldFrom = m_pickedFrom, oldTo = m_pickedTo;
    m_pickedFrom = from;
    m_pickedTo = to;
    for (Square s : {oldFrom, oldTo, from, to}) {
        if (!onBoard(s))
            continue;
        const bool changed = (s == oldFrom) != (s == from) || (s == oldTo) != (s == to);
        if (!changed)
            continue;
        if (redrawNow) {
            redrawSquareNow(s);
            if (s == from || s == to)
                m_window.drawNow([&](CCanvas& dc) { drawFrame(dc, squareRect(s)); });
        } else {
            invalidateSquare(s);
        }
    }
}

void CBoardView::clearSelection()
{
    const Square from = m_pickedFrom, to = m_pickedTo;
    m_pickedFrom = m_pickedTo = NoPick;
    invalidateSquare(from);
    invalidateSquare(to);
}

void CBoardView::setLastMoveArrow(CMove move)
{
    // The old arrow's area is invalidated first; an arrow's area is the rectangle joining both
    // squares, since it crosses those between.
    clearLastMoveArrow();
    if (move == NoMove || !onBoard(move.from) || !onBoard(move.to))
        return;
    m_arrow = move;
    m_window.invalidate(squareRect(move.from).united(squareRect(move.to)), false);
}

void CBoardView::clearLastMoveArrow()
{
    if (m_arrow == NoMove)
        return;
    if (onBoard(m_arrow.from) && onBoard(m_arrow.to))
        m_window.invalidate(squareRect(m_arrow.from).united(squareRect(m_arrow.to)), false);
    m_arrow = NoMove;
}

void CBoardView::showLegalMoveDots(Square square)
{
    clearLastMoveArrow();
    // With no position, an off-board square or an empty one, the arrow is still cleared but the
    // dots stay as they were.
    if (m_position == nullptr || !onBoard(square) || m_position->board[square] == Empty)
        return;
    const std::array<bool, 128> before = m_dots;
    const bool shownBefore = m_dotsShown;
    m_dots.fill(false);
    CMoveList moves;
    m_position->generateLegalPieceMoves(square, moves);
    // At most 30 dots are marked; squares with a new dot and those that showed one are redrawn at
    // once.
    const int count = std::min(moves.size(), 30);
    for (int i = 0; i < count; ++i)
        m_dots[moves[i].to] = true;
    m_dotsShown = count > 0;
    for (int i = 0; i < 128; ++i)
        if (m_dots[std::size_t(i)] || (shownBefore && before[std::size_t(i)]))
            redrawSquareNow(Square(i));
}

void CBoardView::clearLegalMoveDots(Square keep)
{
    if (!m_dotsShown)
        return;
    // The shown flag drops before any redraw, so redrawn squares come out without a dot; the kept
    // square keeps its mark and is only invalidated.
    m_dotsShown = false;
    for (int i = 0; i < 128; ++i) {
        if (!m_dots[std::size_t(i)])
            continue;
        if (i == keep) {
            // The mark stays, but the dot no longer shows.
            invalidateSquare(Square(i));
            continue;
        }
        m_dots[std::size_t(i)] = false;
        redrawSquareNow(Square(i));
    }
}

// ---- Moves shown by the game flow ----------------------------------------

void CBoardView::invalidateMoveSquares(CMove move)
{
    invalidateSquare(move.from);
    invalidateSquare(move.to);
}

void CBoardView::invalidateExtraSquares(CMove move)
{
    // The castled king on file 2 or 6 has the squares on files 0 and 3, or 5 and 7, of its rank
    // repainted.
    if (move.isCastling()) {
        // A move animated backwards runs from the king's castled square.
        const Square king = fileOf(move.from) != 4 ? move.from : move.to;
        const int rank = rankOf(king);
        if (fileOf(king) == 2) {
            invalidateSquare(makeSquare(0, rank));
            invalidateSquare(makeSquare(3, rank));
        } else if (fileOf(king) == 6) {
            invalidateSquare(makeSquare(5, rank));
            invalidateSquare(makeSquare(7, rank));
        }
    } else if (move.isEnPassant()) {
        invalidateSquare(Square(isBlackPiece(move.piece) ? move.to + 1 : move.to - 1));
    }
}

void CBoardView::startReplayTimerIfRunning()
{
    // A quarter second per setting step plus a quarter second: setting 3 gives 1000 ms.
    if (m_client.replayRunning())
        m_window.setTimer(timer::Replay, m_settings.replaySeconds * 250 + 250);
}

void CBoardView::showMove(CMove move, bool animate, bool sound, bool arrow)
{
    // The arrow path already invalidates both squares, so only the other path invalidates them
    // itself.
    if (animate && m_settings.animation != 0) {
        animateMove(move, sound, false, arrow);
        return;
    }
    clearLastMoveArrow();
    if (m_settings.highlightLastMove && arrow)
        setLastMoveArrow(move);
    else
        invalidateMoveSquares(move);
    invalidateExtraSquares(move);
    if (sound)
        m_client.playMoveSound(move);
    startReplayTimerIfRunning();
}

void CBoardView::showTakeback(CMove move)
{
    if (m_settings.animation != 0) {
        // The move runs reversed, from its target back to its start, without sound, bounce or
        // arrow.
        animateMove(CMove(move.to, move.piece, move.from, move.flags), false, false, false);
        return;
    }
    clearLastMoveArrow();
    invalidateSquare(move.to);
    invalidateSquare(move.from);
    invalidateExtraSquares(move);
}

// ---- Tool buttons and commands -------------------------------------------

void CBoardView::createToolbarButtons()
{
    m_window.destroyToolButtons();
    const BoardLayout& l = m_layout;
    // Only rows 1 and 8 have a button column. Buttons stack from the top at buttonX, each cut to
    // the board's bottom: on row 1 that is 6 + 8 * 24 + 14 = 212, so a button at y 192 is 20 high.
    if (m_layoutIndex == 1 || m_layoutIndex == 8) {
        const int bottom = l.bottomStripHeight + 8 * l.squareHeight + l.boardY;
        for (int i = 0; i < cmd::ToolButtonCount; ++i) {
            const int y = i * l.buttonHeight;
            const int h = std::min(l.buttonHeight, bottom - y);
            m_window.createToolButton(cmd::FirstToolButton + i,
                Rect::fromSize(m_clientRect.left + l.buttonX, m_clientRect.top + y, l.buttonWidth, h),
                ToolButtonTexts[i]);
        }
    }
    m_window.setButtonState(cmd::ToggleLayout, ButtonState{l.togglePressed == 1, true});
}

void CBoardView::drawToolbarButton(int id, CCanvas& dc, bool pressed)
{
    if (id < cmd::FirstToolButton || id >= cmd::FirstToolButton + cmd::ToolButtonCount)
        return;
    const int w = dc.width(), h = dc.height();
    // A pressed button, or the replay button while a replay runs, is a white rectangle; otherwise
    // the texture's light half is tiled in 60 x 30 pieces.
    if (pressed || (id == cmd::ReplayToolButton && m_client.replayRunning())) {
        dc.setPen(Pen{});
        dc.setBrush(Brush{RgbWhite});
        dc.rectangle({2, 2, w - 2, h - 1});
    } else {
        for (int y = 0; y < h; y += 30)
            for (int x = 0; x < w; x += 60)
                dc.blit({x, y}, m_texture, Rect::fromSize(0, 0, std::min(60, w - x), std::min(30, h - y)));
    }
    const int icon = m_layout.iconSize;
    // Icons come from the small strip when buttons are 24 wide, else the large one, one icon-sized
    // cell per button.
    const CBitmap& strip = m_layout.buttonWidth == 24 ? m_smallIcons : m_largeIcons;
    dc.blitTransparent({4, 4}, strip, Rect::fromSize((id - cmd::FirstToolButton) * icon, 0, icon, icon));
}

void CBoardView::flipBoard()
{
    // During an animation the board does not flip, but the button is still set back to the current
    // state.
    if (!animating()) {
        m_flipped = !m_flipped;
        m_window.invalidateAll(false);
    }
    m_window.setButtonState(cmd::FlipBoard, ButtonState{m_flipped, true});
}

void CBoardView::toggleLayout()
{
    // During an animation only the button state is restored; otherwise the buttons go, the next
    // playing row is taken, and buttons and window are rebuilt.
    if (animating()) {
        m_window.setButtonState(cmd::ToggleLayout, ButtonState{m_layout.togglePressed == 1, true});
        return;
    }
    m_window.destroyToolButtons();
    const Size screen = m_window.screenSize();
    m_layoutIndex = toggledLayoutIndex(m_layoutIndex, screen.width, screen.height);
    m_layout = LayoutTable[std::size_t(m_layoutIndex)];
    createToolbarButtons();
    m_window.invalidateAll(true);
}

} // namespace qm
