// Geometry, painting and commands of the board view, checked on the pixels
// of a headless canvas against the committed bitmaps.
#include "BoardFixture.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

CBitmap bitmap(int id)
{
    auto b = CBitmap::load(bitmapDir() / (std::to_string(id) + ".png"));
    // A bitmap that fails to load becomes an empty CBitmap, so pixel checks on it fail instead of
    // crashing.
    return b ? *b : CBitmap();
}

TEST(BoardGeometry, SquaresAndPointsMapBothWaysInEveryRow)
{
    const struct {
        Size screen;
        int row;
    } rows[] = {{{240, 320}, 0}, {{240, 320}, 1}, {{320, 240}, 3}, {{240, 240}, 5}, {{480, 640}, 7}, {{480, 640}, 8},
        {{640, 480}, 10}, {{480, 480}, 12}};
    for (const auto& r : rows)
        for (bool flipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "row " << r.row << (flipped ? " flipped" : ""));
            BoardFixture f(r.screen, r.row);
            ASSERT_EQ(f.view.layoutIndex(), r.row);
            f.view.setFlipped(flipped);
            const BoardLayout& l = f.view.layout();
            const Rect topLeft = f.view.squareRect(flipped ? sq("h1") : sq("a8"));
            // The square drawn at the top left is a8 unflipped and h1 flipped. It must start
            // exactly at the layout's board origin.
            EXPECT_EQ(topLeft, Rect::fromSize(l.boardX, l.boardY, l.squareWidth, l.squareHeight));
            const Rect bottomRight = f.view.squareRect(flipped ? sq("a8") : sq("h1"));
            EXPECT_EQ(bottomRight.right, l.boardX + 8 * l.squareWidth);
            EXPECT_EQ(bottomRight.bottom, l.boardY + 8 * l.squareHeight);
            // Walks all 128 indexes; onBoard keeps only those that are real squares.
            for (int i = 0; i < 128; ++i) {
                if (!onBoard(i))
                    continue;
                const Rect q = f.view.squareRect(Square(i));
                // Both the first and the last pixel of each square map back to it, so neighbouring
                // squares neither overlap nor leave gaps.
                EXPECT_EQ(f.view.squareFromPoint(q.left, q.top), i);
                EXPECT_EQ(f.view.squareFromPoint(q.right - 1, q.bottom - 1), i);
            }
            // One pixel past each edge of the 8 by 8 area, and a point far off the canvas, give
            // NoPick.
            EXPECT_EQ(f.view.squareFromPoint(l.boardX - 1, l.boardY), NoPick);
            EXPECT_EQ(f.view.squareFromPoint(l.boardX, l.boardY - 1), NoPick);
            EXPECT_EQ(f.view.squareFromPoint(l.boardX + 8 * l.squareWidth, l.boardY), NoPick);
            EXPECT_EQ(f.view.squareFromPoint(l.boardX, l.boardY + 8 * l.squareHeight), NoPick);
            EXPECT_EQ(f.view.squareFromPoint(-5000, -5000), NoPick);
        }
}

TEST(BoardPainting, TextureHalvesAndTransparentPieces)
{
    for (int row : {1, 3}) {
        SCOPED_TRACE(row);
        // Row 1 is laid out on a 240x320 screen and row 3 on 320x240.
        BoardFixture f({row == 1 ? 240 : 320, row == 1 ? 320 : 240}, row);
        const CBitmap texture = bitmap(137);
        const CBitmap strip = bitmap(701);
        const int offset = f.view.layout().pieceOffset;
        // a3 is dark (the texture's right half), b3 light (its left half).
        const Rect a3 = f.view.squareRect(sq("a3")), b3 = f.view.squareRect(sq("b3"));
        for (int y = 0; y < a3.height(); ++y)
            for (int x = 0; x < a3.width(); ++x) {
                // The dark half of the texture starts at column 60, so a dark square copies from x
                // + 60 and a light square from x.
                ASSERT_EQ(f.pixel(a3.left + x, a3.top + y), texture.pixel(60 + x, y));
                ASSERT_EQ(f.pixel(b3.left + x, b3.top + y), texture.pixel(x, y));
            }
        // The white king on e1 (cell 5): its key pixels show the texture
        // (e1 is dark), the others the strip, from the row's piece offset.
        const Rect e1 = f.view.squareRect(sq("e1"));
        int keyed = 0, drawn = 0;
        for (int y = 0; y < e1.height(); ++y)
            for (int x = 0; x < e1.width(); ++x) {
                // The strip holds 24-pixel piece cells side by side; cell 5 starts at x = 120. The
                // row's pieceOffset picks the vertical band.
                const Rgb source = strip.pixel(5 * 24 + x, y + offset);
                const bool transparent = sameRgb(source, TransparentKey);
                (transparent ? keyed : drawn)++;
                ASSERT_EQ(f.pixel(e1.left + x, e1.top + y), transparent ? texture.pixel(60 + x, y) : source);
            }
        // Both counts must pass 50, so the king really has keyed and drawn pixels and the
        // comparison cannot pass on one kind alone.
        EXPECT_GT(keyed, 50);
        EXPECT_GT(drawn, 50);
    }
}

TEST(BoardPainting, SelectionFramesAreRedOnTheEdges)
{
    for (int row : {1, 8}) {
        SCOPED_TRACE(row);
        // Row 8 is checked at double the screen size, so the frame width from the layout is
        // exercised at a larger scale.
        BoardFixture f({240 * (row == 8 ? 2 : 1), 320 * (row == 8 ? 2 : 1)}, row);
        f.view.setPicks(sq("e4"), sq("d5"));
        f.window.paint();
        const int width = f.view.layout().frameWidth;
        for (Square s : {sq("e4"), sq("d5")}) {
            const Rect r = f.view.squareRect(s);
            const int midX = r.left + r.width() / 2, midY = r.top + r.height() / 2;
            EXPECT_EQ(f.pixel(r.left, midY), FrameRed);
            EXPECT_EQ(f.pixel(r.right - 1, midY), FrameRed);
            EXPECT_EQ(f.pixel(midX, r.top), FrameRed);
            EXPECT_EQ(f.pixel(midX, r.bottom - 1), FrameRed);
            // One pixel inside the frame width, and the square's centre, must not be red, so the
            // frame is not a filled square.
            EXPECT_NE(f.pixel(r.left + width + 1, midY), FrameRed);
            EXPECT_NE(f.pixel(midX, midY), FrameRed);
        }
        f.view.clearSelection();
        f.window.paint();
        const Rect r = f.view.squareRect(sq("e4"));
        // After clearSelection and a paint, the edge that was red on e4 is red no longer.
        EXPECT_NE(f.pixel(r.left, r.top + r.height() / 2), FrameRed);
    }
}

TEST(BoardPainting, LastMoveArrowFromSquareCentreToSquareCentre)
{
    BoardFixture f;
    f.setFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    f.view.setLastMoveArrow(CMove(sq("e2"), WhitePawn, sq("e4"), Empty));
    f.window.paint();
    const Point tip = f.centre(sq("e4"));
    const Rgb atTip = f.pixel(tip.x, tip.y);
    // The tip may land on the arrow's fill or on its black outline.
    EXPECT_TRUE(atTip == MarkYellow || atTip == RgbBlack);
    // The shaft crosses the middle of e3 about 4 pixels wide (2 x 0.09 x 24).
    const Point mid = f.centre(sq("e3"));
    int wide = 0;
    // Counts arrow pixels over a 17-pixel scan across e3's centre. Three to six keeps the shaft
    // thin without fixing its exact rounding.
    for (int x = mid.x - 8; x <= mid.x + 8; ++x) {
        const Rgb p = f.pixel(x, mid.y);
        wide += p == MarkYellow || p == RgbBlack;
    }
    EXPECT_GE(wide, 3);
    EXPECT_LE(wide, 6);
    // Off the arrow the squares are untouched.
    const Rect c3 = f.view.squareRect(sq("c3"));
    // c3 lies off the arrow and is dark, so it keeps the dark texture half.
    EXPECT_EQ(f.pixel(c3.left + 3, c3.top + 3), bitmap(137).pixel(60 + 3, 3));

    // With the setting off, and on any position other than the game's, no arrow.
    f.settings.highlightLastMove = 0;
    f.window.invalidateAll(false);
    f.window.paint();
    EXPECT_NE(f.pixel(mid.x, mid.y), MarkYellow);
    f.settings.highlightLastMove = 1;
    // editor is a copy, not the position the view was given. Even with the setting back on,
    // painting it shows no yellow pixel.
    CPosition editor(f.position);
    CMemoryCanvas canvas(240, 320);
    f.view.paintBoard(canvas, canvas.bounds(), 24, 24, editor, NoPick, false, canvas.bounds());
    int yellow = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            yellow += canvas.pixel(x, y) == MarkYellow;
    EXPECT_EQ(yellow, 0);
}

TEST(BoardPainting, ArrowPolygonGeometry)
{
    // e2-e4 on 24-pixel squares: tip at the target centre, shaft about 4 wide.
    const auto p = arrowPolygon({100, 170}, {100, 122}, 24);
    EXPECT_EQ(p[3], (Point{100, 122}));
    // Points 0 and 6 are the two tail corners of the shaft, so their x distance is the shaft
    // width.
    EXPECT_NEAR(std::abs(p[0].x - p[6].x), 4, 1);
    EXPECT_EQ(p[0].y, 170);
    EXPECT_LT(p[7].y, 170); // the tail's notch points into the shaft
    EXPECT_GT(p[7].y, p[1].y);
    // A knight move points diagonally: its barbs are offset in both axes.
    const auto k = arrowPolygon({112, 260}, {136, 212}, 24);
    EXPECT_EQ(k[3], (Point{136, 212}));
    EXPECT_NE(k[1].x, k[5].x);
    EXPECT_NE(k[1].y, k[5].y);
    // A degenerate arrow does not divide by zero.
    const auto d = arrowPolygon({50, 50}, {50, 50}, 24);
    // With tail and tip at the same point, the first corner stays at that point instead of
    // becoming undefined.
    EXPECT_EQ(d[0], (Point{50, 50}));
}

TEST(BoardPainting, CoordinatesOverTheBorderHalf)
{
    BoardFixture f;
    f.view.paintCoordinates(f.window.canvas());
    const CBitmap left = bitmap(130), texture = bitmap(137); // Brown: dark border half
    // Checks every third line of the 16-pixel left border down to y = 212. Transparent pixels must
    // show the texture, which repeats every 60 lines.
    for (int y = 0; y < 212; y += 3)
        for (int x = 0; x < 16; ++x) {
            const Rgb s = left.pixel(x, y);
            ASSERT_EQ(f.pixel(x, y), sameRgb(s, TransparentKey) ? texture.pixel(60 + x, y % 60) : s) << x << "," << y;
        }
    f.view.setFlipped(true);
    f.view.paintCoordinates(f.window.canvas());
    const CBitmap flippedTop = bitmap(134);
    for (int x = 0; x < 192; ++x) {
        const Rgb s = flippedTop.pixel(x, 7);
        if (!sameRgb(s, TransparentKey)) {
            ASSERT_EQ(f.pixel(16 + x, 7), s);
        }
    }
}

TEST(BoardPainting, SmallAreasDrawNothing)
{
    BoardFixture f;
    CMemoryCanvas canvas(240, 320, RgbWhite);
    // Areas one pixel short of eight 24-pixel squares, first in width and then in height, leave
    // the canvas white. This is checked on a 7-pixel grid.
    f.view.paintBoard(
        canvas, Rect::fromSize(0, 0, 24 * 8 - 1, 320), 24, 24, f.position, NoPick, false, canvas.bounds());
    f.view.paintBoard(
        canvas, Rect::fromSize(0, 0, 240, 24 * 8 - 1), 24, 24, f.position, NoPick, false, canvas.bounds());
    for (int y = 0; y < 320; y += 7)
        for (int x = 0; x < 240; x += 7)
            ASSERT_EQ(canvas.pixel(x, y), RgbWhite);
}

TEST(BoardCommands, ToolButtonsOnlyInRowsOneAndEight)
{
    BoardFixture f;
    f.view.createToolbarButtons();
    ASSERT_EQ(f.window.toolButtons().size(), 9u);
    EXPECT_EQ(f.window.toolButtonRect(390), Rect::fromSize(216, 0, 24, 24));
    // The last button is only 20 pixels high, where the others are 24.
    EXPECT_EQ(f.window.toolButtonRect(398), Rect::fromSize(216, 192, 24, 20));
    EXPECT_EQ(f.window.toolButtonToolTip(397), "Take back 10 moves");
    // The window text is "~~" and the tool tip: no label shows.
    EXPECT_EQ(f.window.toolButtonWindowText(390), "~~New game");
    for (int id : f.window.toolButtons())
        EXPECT_EQ(f.window.toolButtonLabel(id), "") << id;
    EXPECT_EQ(f.window.buttonState(cmd::ToggleLayout), (ButtonState{true, true}));
    // Not pressed: light texture half with the icon over it; pressed: a white rectangle.
    const CBitmap plain = f.window.drawToolButton(395, false);
    const CBitmap icons = bitmap(133);
    // Button 395 is drawn unpressed: its corner shows the light texture half, and the opaque
    // pixels of icon cell 5 sit 4 pixels in from the top left.
    EXPECT_EQ(plain.pixel(1, 1), bitmap(137).pixel(1, 1));
    int iconPixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgb s = icons.pixel(5 * 16 + x, y);
            if (!sameRgb(s, TransparentKey)) {
                ++iconPixels;
                ASSERT_EQ(plain.pixel(4 + x, 4 + y), s);
            }
        }
    EXPECT_GT(iconPixels, 30);
    f.client.replay = true;
    // With the client reporting a replay, button 396 is drawn differently: black at (2,2) and
    // white at (3,12).
    const CBitmap replay = f.window.drawToolButton(396, false);
    EXPECT_EQ(replay.pixel(2, 2), RgbBlack);
    EXPECT_EQ(replay.pixel(3, 12), RgbWhite);

    // Toggling from row 1 goes to row 0. That row has no tool buttons, and the switch invalidates
    // the window with erasing.
    f.view.toggleLayout();
    EXPECT_EQ(f.view.layoutIndex(), 0);
    EXPECT_TRUE(f.window.toolButtons().empty());
    EXPECT_EQ(f.window.buttonState(cmd::ToggleLayout), (ButtonState{false, true}));
    EXPECT_TRUE(f.window.lastInvalidateErased());
    f.view.toggleLayout();
    EXPECT_EQ(f.view.layoutIndex(), 1);
    EXPECT_EQ(f.window.toolButtons().size(), 9u);
}

TEST(BoardCommands, TurningTheScreenMovesToItsRow)
{
    BoardFixture f({240, 320}, 1);
    f.window.resizeScreen({320, 240});
    f.view.fitToScreen();
    // Turning the screen to 320x240 selects row 3 and drops the tool buttons. Turning it back
    // selects row 0, not the starting row 1.
    EXPECT_EQ(f.view.layoutIndex(), 3);
    EXPECT_TRUE(f.window.toolButtons().empty());
    EXPECT_EQ(f.view.clientRect(), (Rect{0, 0, 320, 240}));
    f.window.resizeScreen({240, 320});
    f.view.fitToScreen();
    EXPECT_EQ(f.view.layoutIndex(), 0);
    f.window.resizeScreen({1024, 768}); // no row: the board keeps its row
    f.view.fitToScreen();
    EXPECT_EQ(f.view.layoutIndex(), 0);
    // ... and "Toggle layout" has no other row to go to there.
    for (int i = 0; i < 3; ++i) {
        f.view.toggleLayout();
        EXPECT_EQ(f.view.layoutIndex(), 0);
    }
}

TEST(BoardCommands, FlipTurnsTheBoard)
{
    BoardFixture f;
    f.view.flipBoard();
    EXPECT_TRUE(f.view.flipped());
    EXPECT_EQ(f.window.buttonState(cmd::FlipBoard), (ButtonState{true, true}));
    // Flipped, the square at (16,14), just inside the left border and near the top, is h1.
    EXPECT_EQ(f.view.squareFromPoint(16, 14), sq("h1"));
    f.view.flipBoard();
    EXPECT_FALSE(f.view.flipped());
}

TEST(BoardAnimation, FrameCountsAndIntervals)
{
    const struct {
        int distance, square, speed;
        bool bounce;
        AnimationPace expected;
    } cases[] = {
        {24, 24, 2, false, {18, 4}}, // one square at "Medium": 12 x 3 / 2
        {24, 24, 1, false, {24, 8}}, // "Slow"
        {24, 24, 3, false, {8, 5}}, // "Fast": (12 x 2) / 3
        {24, 24, 0, false, {12, 20}}, // any other value
        {24, 24, 2, true, {24, 8}}, // a hint goes there and back at 8 ms
        {0, 24, 2, false, {0, 4}}, {237, 24, 0, false, {237 * 13 / 64, 20}}, // n = 9
        {5000, 24, 0, false, {5000 * 12 / 64, 20}}, // beyond the table: its last entry
        {100, 0, 0, false, {50, 20}}, // no square width: n = 0
    };
    for (const auto& c : cases) {
        // Each case gives the distance, the square width, the speed setting and whether the move
        // bounces, and fixes both the step count and the interval.
        const AnimationPace p = animationPace(c.distance, c.square, c.speed, c.bounce);
        EXPECT_EQ(p.steps, c.expected.steps) << c.distance << " " << c.speed;
        EXPECT_EQ(p.intervalMs, c.expected.intervalMs) << c.distance << " " << c.speed;
    }
}

} // namespace
} // namespace qm::test
