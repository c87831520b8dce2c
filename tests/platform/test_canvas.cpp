/*
 * Checks a memory-backed canvas by drawing into small surfaces and comparing pixel masks. A
 * parameterised table of shape cases each draws through CCanvas, and rowsOf then turns the
 * top-left 8 x 8 pixels into strings in which '#' marks the case's ink colour. Further tests check
 * that ellipses stay symmetric and that blits clip, honour the transparent key and survive
 * overlapping self-copies. They also check the text runs the canvas records with their fixed-cell
 * sizes, and that out-of-range pixel access and a zero-size canvas are tolerated.
 */
#include "CanvasText.h"
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using qm::test::rowsOf;

namespace {

constexpr Rgb Red = rgb(255, 0, 0);
constexpr Rgb Yellow = rgb(250, 250, 80);

// One table row: the name becomes the gtest instance name, draw does the work, and only pixels
// equal to ink show as '#' in rows.
struct ShapeCase {
    const char* name;
    std::function<void(CCanvas&)> draw;
    Rgb ink;
    std::vector<std::string> rows; // the 8 x 8 top-left corner after drawing
};

class ShapeTest : public testing::TestWithParam<ShapeCase> { };

TEST_P(ShapeTest, DrawsExactPixels)
{
    CMemoryCanvas canvas(8, 8);
    GetParam().draw(canvas);
    // Any colour other than the ink, including the white the canvas starts with, compares as '.'.
    EXPECT_EQ(rowsOf(canvas, {0, 0, 8, 8}, GetParam().ink), GetParam().rows);
}

const ShapeCase shapeCases[] = {
    {"FillRectExcludesRightAndBottom",
        [](CCanvas& c) {
            // Right and bottom are exclusive, so {1, 1, 4, 3} covers x 1..3 and y 1..2, three
            // columns by two rows.
            c.fillRect({1, 1, 4, 3}, Red);
        },
        Red, {"........", ".###....", ".###....", "........", "........", "........", "........", "........"}},
    {"FillRectClipsToSurface",
        [](CCanvas& c) {
            // The rectangle spans x and y from -3 to 1, and the surface keeps only 0..1 of each,
            // giving a 2 x 2 corner.
            c.fillRect({-3, -3, 2, 2}, Red);
        },
        Red, {"##......", "##......", "........", "........", "........", "........", "........", "........"}},
    {"FillRectClipsToClip",
        [](CCanvas& c) {
            // The fill is intersected with the clip, so only the clip's 2 x 2 square at (2, 2) is
            // painted.
            c.setClip({2, 2, 4, 4});
            c.fillRect({0, 0, 8, 8}, Red);
        },
        Red, {"........", "........", "..##....", "..##....", "........", "........", "........", "........"}},
    {"LineLeavesOutEndPoint",
        [](CCanvas& c) {
            c.setPen({Red, 1});
            // From x 0 to x 5 the pixels 0..4 are set; the end point stays unpainted.
            c.line({0, 0}, {5, 0});
        },
        Red, {"#####...", "........", "........", "........", "........", "........", "........", "........"}},
    {"DiagonalLine",
        [](CCanvas& c) {
            c.setPen({Red, 1});
            // Stepping one pixel in x and y at a time, the end point (4, 4) is again left out, so
            // the diagonal stops at (3, 3).
            c.line({0, 0}, {4, 4});
        },
        Red, {"#.......", ".#......", "..#.....", "...#....", "........", "........", "........", "........"}},
    {"WidePenStampsSquare",
        [](CCanvas& c) {
            c.setPen({Red, 2});
            // The line's points run from y 1 to 3, and each stamps a 2 x 2 square down and right
            // of itself, so columns 1..2 and rows 1..4 turn red.
            c.line({1, 1}, {1, 4});
        },
        Red, {"........", ".##.....", ".##.....", ".##.....", ".##.....", "........", "........", "........"}},
    {"NullPenDrawsNoLine",
        [](CCanvas& c) {
            // With black as the ink an all-dot result means nothing at all was drawn on the white
            // surface.
            c.setPen(Pen::null());
            c.line({0, 0}, {7, 7});
        },
        RgbBlack, {"........", "........", "........", "........", "........", "........", "........", "........"}},
    {"RectangleOutlineInside",
        [](CCanvas& c) {
            c.setPen({Red, 1});
            // The outline lies inside the rectangle: columns 1..5 and rows 1..4, not out to the
            // exclusive edges 6 and 5.
            c.rectangle({1, 1, 6, 5});
        },
        Red, {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........", "........", "........"}},
    {"RectangleBrushFillsInside",
        [](CCanvas& c) {
            c.setBrush({Red});
            // The pen is left at its default, so the red brush appears only inside the one-pixel
            // outline, at columns 2..4 and rows 2..3.
            c.rectangle({1, 1, 6, 5});
        },
        Red, {"........", "........", "..###...", "..###...", "........", "........", "........", "........"}},
    {"RectangleWithoutPenFillsAll",
        [](CCanvas& c) {
            c.setPen(Pen::null());
            c.setBrush({Red});
            // With no pen the brush covers the whole rectangle, the same pixels that fillRect
            // gives.
            c.rectangle({1, 1, 4, 3});
        },
        Red, {"........", ".###....", ".###....", "........", "........", "........", "........", "........"}},
    {"EllipseFillByPixelCentres",
        [](CCanvas& c) {
            c.setPen(Pen::null());
            c.setBrush({Yellow});
            // A pixel is filled when its centre lies inside the ellipse. In row 0 the centre y of
            // 0.5 is 3.5 from the middle of a radius-4 circle, which allows horizontal distances
            // under about 1.94, so only x 2..5 qualify.
            c.ellipse({0, 0, 8, 8});
        },
        Yellow, {"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."}},
    {"EllipseOutlineRing",
        [](CCanvas& c) {
            c.setPen({Red, 1});
            c.setBrush(Brush::null());
            // The one-pixel ring follows the outer edge of the filled shape.
            c.ellipse({0, 0, 8, 8});
        },
        Red, {"..####..", ".#....#.", "#......#", "#......#", "#......#", "#......#", ".#....#.", "..####.."}},
    {"TriangleEvenOddFill",
        [](CCanvas& c) {
            c.setPen(Pen::null());
            c.setBrush({Red});
            const Point pts[] = {{0, 0}, {8, 0}, {0, 8}};
            // Testing pixel centres against x + y < 8, row 0 keeps x 0..6 and row 7 keeps nothing.
            c.polygon(pts);
        },
        Red, {"#######.", "######..", "#####...", "####....", "###.....", "##......", "#.......", "........"}},
    {"PolygonOutlineClosesShape",
        [](CCanvas& c) {
            c.setPen({Red, 1});
            c.setBrush(Brush::null());
            const Point pts[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
            // The outline runs back from the last point to the first, which draws the left edge in
            // column 1.
            c.polygon(pts);
        },
        Red, {"........", ".#####..", ".#...#..", ".#...#..", ".#...#..", ".#####..", "........", "........"}},
    {"SelfIntersectingPolygonLeavesCentreEmpty",
        [](CCanvas& c) {
            c.setPen(Pen::null());
            c.setBrush({Red});
            // Two overlapping squares traced as one outline: the overlap is outside (even-odd).
            const Point pts[] = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {6, 2}, {6, 6}, {0, 6}, {0, 0}};
            c.polygon(pts);
        },
        Red, {"####....", "####....", "##..##..", "##..##..", "######..", "######..", "........", "........"}},
};

// Each instance is named from ShapeCase::name, so the names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Canvas, ShapeTest, testing::ValuesIn(shapeCases),
    [](const testing::TestParamInfo<ShapeCase>& i) { return i.param.name; });

TEST(CanvasEllipse, IsSymmetricInOddAndEvenBoxes)
{
    // Both odd and even widths and heights are covered, down to a single pixel.
    for (const Rect box : {Rect{0, 0, 7, 5}, Rect{0, 0, 10, 6}, Rect{0, 0, 11, 11}, Rect{0, 0, 1, 1}}) {
        CMemoryCanvas c(12, 12);
        c.setPen({Red, 1});
        c.setBrush({Yellow});
        c.ellipse(box);
        for (int y = 0; y < box.bottom; ++y)
            for (int x = 0; x < box.right; ++x) {
                const Rgb p = c.pixel(x, y);
                // Mirrored pixels must match across the vertical axis, for example x 0 and x 6 in
                // the 7-wide box.
                EXPECT_EQ(p, c.pixel(box.right - 1 - x, y)) << x << "," << y;
                EXPECT_EQ(p, c.pixel(x, box.bottom - 1 - y)) << x << "," << y;
            }
        // The column just past the exclusive right edge must stay white, so the outline does not
        // spill over.
        EXPECT_EQ(c.pixel(box.right, 0), RgbWhite);
    }
}

TEST(CanvasBlit, CopiesClipsAndKeys)
{
    // A 4 x 2 red source with the key colour at (1, 0) and yellow at (2, 1): its rows read "#.##"
    // and "##.#" in red.
    CBitmap src(4, 2, Red);
    src.setPixel(1, 0, TransparentKey);
    src.setPixel(2, 1, Yellow);

    struct Case {
        const char* name;
        Point dest;
        Rect source;
        bool transparent;
        std::vector<std::string> rows; // '#' = red from the source
    } cases[] = {
        {"plain", {1, 1}, {0, 0, 4, 2}, false, {"......", ".#.##.", ".##.#.", "......"}},
        {"keyed", {1, 1}, {0, 0, 4, 2}, true, {"......", ".#.##.", ".##.#.", "......"}},
        {"negativeDest", {-2, -1}, {0, 0, 4, 2}, false, {".#....", "......", "......", "......"}},
        {"sourceBeyondBitmap", {0, 0}, {2, 0, 10, 10}, false, {"##....", ".#....", "......", "......"}},
        {"sourceStartsLeftOfBitmap", {0, 0}, {-1, 0, 3, 1}, false, {".#.#..", "......", "......", "......"}},
    };
    for (const Case& k : cases) {
        CMemoryCanvas c(6, 4);
        if (k.transparent)
            c.blitTransparent(k.dest, src, k.source);
        else
            c.blit(k.dest, src, k.source);
        EXPECT_EQ(rowsOf(c, c.bounds(), Red), k.rows) << k.name;
        if (std::string(k.name) == "plain" || std::string(k.name) == "keyed") {
            // A plain blit copies the key colour as it is to (2, 1); the keyed blit leaves the
            // white there.
            EXPECT_EQ(c.pixel(2, 1), k.transparent ? RgbWhite : TransparentKey) << k.name;
        }
    }
}

TEST(CanvasBlit, OverlappingSelfCopyKeepsSource)
{
    CMemoryCanvas c(6, 1);
    for (int x = 0; x < 6; ++x)
        c.setPixel(x, 0, rgb(x, 0, 0));
    // Source and destination overlap. A naive left-to-right copy would smear pixel 0, so the
    // expected shift proves the source is read as it was before the copy.
    c.blit({1, 0}, c, {0, 0, 5, 1});
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(c.pixel(x, 0), rgb(x - 1, 0, 0));
}

TEST(MemoryCanvas, RecordsTextAndMeasuresFixedCells)
{
    CMemoryCanvas c(100, 20);
    c.setFont({10, false});
    c.setTextColour(Red);
    // Cells are 6 pixels wide at height 10, and the trailing non-ASCII character counts as one
    // cell, so five cells give 30.
    EXPECT_EQ(c.textSize("Hash´"), (Size{5 * 6, 10}));
    c.drawText({0, 0, 50, 10}, "Hashsize", AlignRight);
    c.setClip({60, 0, 100, 20});
    // This run lies wholly outside the clip at x 60..100, so it is not recorded.
    c.drawText({0, 0, 50, 10}, "clipped away");
    ASSERT_EQ(c.textRuns().size(), 1u);
    EXPECT_EQ(c.textRuns()[0].text, "Hashsize");
    EXPECT_EQ(c.textRuns()[0].colour, Red);
    EXPECT_EQ(c.textRuns()[0].align, AlignRight);
}

TEST(MemoryCanvas, OutOfRangeReadsAndWritesAreHarmless)
{
    CMemoryCanvas c(2, 2);
    c.setPixel(-1, 0, Red);
    c.setPixel(2, 2, Red);
    // Reads outside the surface give 0, not the white background.
    EXPECT_EQ(c.pixel(-1, 0), 0u);
    EXPECT_EQ(c.pixel(5, 5), 0u);
    // After shrinking to 0 x 0, the fill and the blit must touch nothing.
    c.resize(0, 0);
    c.fillRect({0, 0, 5, 5}, Red);
    c.blit({0, 0}, CBitmap(3, 3, Red), {0, 0, 3, 3});
    EXPECT_EQ(c.width(), 0);
}

} // namespace
