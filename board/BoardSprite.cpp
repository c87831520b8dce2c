// The piece sprite and the move animation of CBoardView. When a piece is
// lifted, the board as it looks underneath is drawn once into an off-screen
// background; every later position of the piece is composed from it, and
// only the union of the old and new sprite rectangles reaches the window.
#include "board/BoardView.h"

#include <cmath>
#include <utility>

namespace qm {

namespace {

// Marks a sprite operation as running for as long as it lives.
class BusyGuard {
public:
    // Sets the flag on construction and clears it on destruction, so every return path of a sprite
    // operation releases it. It clears rather than restores, and each caller checks that the flag
    // is false before making one.
    explicit BusyGuard(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~BusyGuard() { m_flag = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& m_flag;
};

Colour colourOf(PieceCode piece)
{
    return isBlackPiece(piece) ? Black : White;
}

} // namespace

// Lifts a piece: the board as it should look under the piece is painted once into a fresh
// background, and the sprite's position is recorded. A call during another sprite operation is
// ignored; one while a sprite is already up only moves it.
void CBoardView::beginSprite(PieceCode piece, int x, int y)
{
    if (m_spriteBusy || m_position == nullptr)
        return;
    if (m_spriteActive) {
        moveSprite(piece, x, y);
        return;
    }
    BusyGuard busy(m_spriteBusy);
    const int w = m_layout.squareWidth, h = m_layout.squareHeight;
    m_spriteActive = true;
    m_spritePiece = piece;
    m_spriteStart = squareFromPoint(x, y);
    // The background covers exactly the 8 x 8 squares; `area` is the client rectangle shifted by
    // minus the board origin, the same shift moveSprite applies to window rectangles.
    m_background = std::make_unique<CMemoryCanvas>(8 * w, 8 * h);
    CCanvas& bg = *m_background;
    const Point origin = boardOrigin();
    const Rect area = m_clientRect.translated(-origin.x, -origin.y);
    if (!m_animation) {
        // A drag: the whole background is painted, with the start square's piece left out.
        paintBoard(bg, area, w, h, *m_position, m_spriteStart, m_flipped, bg.bounds());
    } else {
        const MoveAnimation& a = *m_animation;
        const Rect from = squareRectIn(area, w, h, a.move.from, m_flipped);
        const Rect to = squareRectIn(area, w, h, a.move.to, m_flipped);
        const Rect clip = from.united(to);
        CPosition& position = *m_position;
        // The animated piece belongs to the side that just moved and this is no bounce, so the
        // position already holds the move: it is unmade for the painting and made again, with the
        // from square hidden as the piece leaves it.
        if (colourOf(a.piece) == position.sideNotToMove && a.bounce == 0 && position.historyCount() > 0) {
            // The move is already made: draw the board as it was before it.
            const CMove last = position.lastMove();
            position.unmakeMove();
            paintBoard(bg, area, w, h, position, a.move.from, m_flipped, clip);
            position.makeMove(last);
        } else {
            // A bounce leaves from its from square, so that square is hidden; a take-back shown
            // backwards hides nothing.
            paintBoard(bg, area, w, h, position, a.bounce ? a.move.from : NoPick, m_flipped, clip);
            if (a.bounce == 0) {
                // A move shown backwards after a take-back: the piece stands on
                // the target already and must not show twice.
                const auto bare = [&](Square s) {
                    drawTexture(bg, squareRectIn(area, w, h, s, m_flipped), (fileOf(s) + rankOf(s)) % 2 == 0);
                };
                bare(a.move.to);
                // Castling shown backwards: the king's castled square is on file 6 or 2, and the
                // piece beside it on file 5 or 3 is drawn there until finishSprite repaints those
                // squares.
                if (a.move.isCastling()) {
                    const Square king
                        = (fileOf(a.move.from) == 6 || fileOf(a.move.from) == 2) ? a.move.from : a.move.to;
                    const Square rook = makeSquare(fileOf(king) == 6 ? 5 : 3, rankOf(king));
                    const Rect r = squareRectIn(area, w, h, rook, m_flipped);
                    drawPiece(bg, {r.left, r.top}, PieceCode(a.move.piece + 3));
                }
                // The square on the from file and the to rank, where a pawn taken en passant
                // stands, shows empty during the animation.
                if (a.move.isEnPassant())
                    bare(makeSquare(fileOf(a.move.from), rankOf(a.move.to)));
            }
        }
    }
    // m_previous is the window top-left of the last drawn sprite, which moveSprite erases; off the
    // board the sprite is centred on the given point.
    m_previous = onBoard(m_spriteStart) ? Point{squareRect(m_spriteStart).left, squareRect(m_spriteStart).top}
                                        : Point{x - w / 2, y - h / 2};
}

// Composes the piece into the background, copies the union of the old and new sprite rectangles to
// the window, then restores the background so it never keeps a piece.
void CBoardView::moveSprite(PieceCode piece, int x, int y)
{
    if (m_spriteBusy || !m_spriteActive || !m_background)
        return;
    BusyGuard busy(m_spriteBusy);
    const int w = m_layout.squareWidth, h = m_layout.squareHeight;
    const Point origin = boardOrigin();
    const Rect next = Rect::fromSize(x - w / 2, y - h / 2, w, h);
    const Rect inBackground = next.translated(-origin.x, -origin.y);
    CCanvas& bg = *m_background;
    // The w x h patch under the new position is saved before the piece covers it, and the blit
    // after drawNow puts it back.
    CMemoryCanvas saved(w, h);
    saved.blit({0, 0}, bg, inBackground);
    drawPiece(bg, {inBackground.left, inBackground.top}, piece);
    // The union both erases the old sprite, whose area in the background is clean again, and shows
    // the new one.
    const Rect shown = Rect::fromSize(m_previous.x, m_previous.y, w, h).united(next);
    m_window.drawNow([&](CCanvas& dc) {
        dc.blit({shown.left, shown.top}, bg, shown.translated(-origin.x, -origin.y));
    });
    bg.blit({inBackground.left, inBackground.top}, saved, Rect::fromSize(0, 0, w, h));
    m_previous = {next.left, next.top};
}

void CBoardView::releaseSprite()
{
    m_background.reset();
}

// Clears the sprite fields; for an animation it first sets the arrow, repaints the extra squares
// of castling or en passant, plays the sound and restarts the replay timer. m_animation itself is
// reset by the callers.
void CBoardView::finishSprite()
{
    if (m_animation) {
        const MoveAnimation& a = *m_animation;
        if (m_settings.highlightLastMove && a.arrow)
            setLastMoveArrow(a.move);
        invalidateExtraSquares(a.move);
        if (a.sound)
            m_client.playMoveSound(a.move);
        startReplayTimerIfRunning();
    }
    m_spriteActive = false;
    m_spritePiece = Empty;
    m_spriteStart = NoSquare;
}

// Drops a dragged piece: the last frame composed by moveSprite, piece included, stays on the
// window, and no board repaint follows.
void CBoardView::dropSprite(PieceCode piece, int x, int y)
{
    if (m_spriteBusy || !m_spriteActive)
        return;
    moveSprite(piece, x, y);
    // Taken after moveSprite, which would return at once if the flag were already set.
    BusyGuard busy(m_spriteBusy);
    releaseSprite();
    finishSprite();
}

// Ends a sprite by repainting, straight from the position, the last sprite rectangle united with
// the one centred on the end point.
void CBoardView::endSprite(PieceCode, int x, int y)
{
    if (m_spriteBusy || !m_spriteActive)
        return;
    BusyGuard busy(m_spriteBusy);
    releaseSprite();
    const int w = m_layout.squareWidth, h = m_layout.squareHeight;
    const Rect clip
        = Rect::fromSize(m_previous.x, m_previous.y, w, h).united(Rect::fromSize(x - w / 2, y - h / 2, w, h));
    if (m_position) {
        m_window.drawNow([&](CCanvas& dc) {
            const Rect saved = dc.clip();
            dc.setClip(clip);
            paintBoard(dc, m_clientRect, w, h, *m_position, NoPick, m_flipped, clip);
            dc.setClip(saved);
        });
    }
    // After a bounce the end point is the start square, already inside the clip.
    if (!(m_animation && m_animation->bounce))
        invalidateSquare(m_spriteStart);
    clearLastMoveArrow();
    finishSprite();
}

// Only a drag is cancelled; an animation owns the sprite and ends itself. The end point is the
// start square's centre, so the piece is painted back there.
void CBoardView::cancelDrag()
{
    if (!m_spriteActive || m_animation)
        return;
    const int w = m_layout.squareWidth, h = m_layout.squareHeight;
    const Rect start
        = onBoard(m_spriteStart) ? squareRect(m_spriteStart) : Rect::fromSize(m_previous.x, m_previous.y, w, h);
    endSprite(m_spritePiece, start.left + w / 2, start.top + h / 2);
}

// A running animation is first ended at its end point; m_animation is reset before cancelDrag,
// which would otherwise return, and set again before beginSprite so that it paints the animation's
// background.
void CBoardView::animateMove(CMove move, bool sound, bool bounce, bool arrow)
{
    if (m_animation) {
        endSprite(m_animation->piece, m_animation->endX, m_animation->endY);
        m_animation.reset();
        m_window.killTimer(timer::Animation);
    }
    if (!onBoard(move.from) || !onBoard(move.to) || m_position == nullptr)
        return;
    const int w = m_layout.squareWidth, h = m_layout.squareHeight;
    // The sprite has one background, and it now belongs to the animation.
    cancelDrag();
    auto a = std::make_unique<MoveAnimation>();
    const Rect from = squareRect(move.from), to = squareRect(move.to);
    a->startX = from.left + w / 2;
    a->startY = from.top + h / 2;
    a->endX = to.left + w / 2;
    a->endY = to.top + h / 2;
    a->deltaX = a->endX - a->startX;
    a->deltaY = a->endY - a->startY;
    a->step = 0;
    a->move = move;
    a->piece = move.isPromotion() ? pieceOf(colourOf(move.piece), Pawn) : move.piece;
    a->sound = sound;
    a->arrow = arrow;
    a->bounce = bounce ? 1 : 0;
    // Straight-line distance in pixels: a knight's jump on 24-pixel squares, dx 24 and dy 48,
    // gives 53.
    const int distance = int(std::sqrt(double(a->deltaX) * a->deltaX + double(a->deltaY) * a->deltaY));
    const AnimationPace pace = animationPace(distance, w, m_settings.animation, bounce);
    a->steps = pace.steps;
    m_animation = std::move(a);
    beginSprite(m_animation->piece, m_animation->startX, m_animation->startY);
    m_window.setTimer(timer::Animation, pace.intervalMs);
}

void CBoardView::animationTick()
{
    if (!m_animation) {
        m_window.killTimer(timer::Animation);
        return;
    }
    MoveAnimation& a = *m_animation;
    ++a.step;
    // At the end of a bounce's outward leg the sound plays, start and end swap, and the steps
    // restart for the way back.
    if (a.bounce == 1 && a.step >= a.steps) {
        if (a.sound) {
            m_client.playMoveSound(a.move);
            a.sound = false;
        }
        a.step = 0;
        a.deltaX = -a.deltaX;
        a.deltaY = -a.deltaY;
        std::swap(a.startX, a.endX);
        std::swap(a.startY, a.endY);
        a.bounce = 2;
    }
    if (a.step < a.steps) {
        // Integer interpolation: step 3 of 10 with deltaX 48 moves 14 pixels.
        moveSprite(a.piece, a.startX + a.step * a.deltaX / a.steps, a.startY + a.step * a.deltaY / a.steps);
    } else {
        m_window.killTimer(timer::Animation);
        endSprite(a.piece, a.endX, a.endY);
        m_animation.reset();
    }
}

} // namespace qm
