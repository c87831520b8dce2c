// The status area: which text goes into which line in which layout, the
// move list of the landscape rows and its taps, and painting every row.

#include "app/status/StatusArea.h"
#include "tests/status/StatusFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::test;

namespace {

// 1.e4 e5 2.Nf3, White's second move played: Black to move, ply counter 4.
struct Situation {
    // Line builds nodes from the SAN list: nodes[0] is the root and nodes[i] holds the i-th move,
    // so nodes[3] is Nf3 and a game of 16 moves reaches nodes[16].
    Line line{{"e4", "e5", "Nf3"}};

    // Starts from inputFor(row), the fixture's defaults for that layout row, and overrides only
    // the position fields, so each test case changes just what it checks.
    StatusInput at(int row)
    {
        StatusInput in = inputFor(row);
        // currentNode, plyCounter and sideToMove have to agree with each other: the counter is the
        // plies played plus one (three moves give 4). Moving back to nodes[2] later also sets the
        // counter to 3 and White to move.
        in.currentNode = line.nodes[3];
        in.atStart = false;
        in.plyCounter = 4;
        in.sideToMove = Black;
        // The tags are in the order white, black, result, date, event, as the expected line-2
        // texts "Anna - Bert, *" and the date-and-event line show.
        in.tags = {"Anna", "Bert", "*", "2026.01.02", "Club"};
        return in;
    }
};

// Pads with blanks to at least `to` characters and never shortens. For example, padded("1.e4 e5")
// is those 7 characters followed by 92 blanks, which matches the fixed-width text pvForDisplay
// returns.
std::string padded(std::string text, std::size_t to = 99)
{
    // std::max keeps a longer text whole, where resize alone would cut it to `to`.
    text.resize(std::max(text.size(), to), ' ');
    return text;
}

} // namespace

// With width 20, the first 20 characters end inside "3.Bb5", so the cut falls back to the blank
// before it and leaves "1.e4 e5 2.Nf3 Nc6". A result shorter than 99 is then padded to 99.
TEST(StatusTexts, PvForDisplayIsCutAtABlankAndPadded)
{
    EXPECT_EQ(pvForDisplay("1.e4 e5 2.Nf3 Nc6 3.Bb5 a6", 20), padded("1.e4 e5 2.Nf3 Nc6"));
    EXPECT_EQ(pvForDisplay("1.e4 e5", 20), padded("1.e4 e5"));
    EXPECT_EQ(pvForDisplay("", 20), padded(""));
    // "1.e4 e5 2.Nf3 Nc6 a6" is 4+3+6+4+3 = 20 characters, so a text exactly at the width is kept
    // whole.
    EXPECT_EQ(pvForDisplay("1.e4 e5 2.Nf3 Nc6 a6", 20), padded("1.e4 e5 2.Nf3 Nc6 a6")); // exactly the width
    // With no blank to fall back to, the text is cut hard at the width: 10 characters.
    EXPECT_EQ(pvForDisplay("1.Nf3xxxxxxxxxxxxxxxxxxxxxx", 10), padded("1.Nf3xxxxx")); // no blank: cut at the width
    const std::string longPv(150, 'x');
    // A 150-character PV at width 120 comes back exactly 120 long, so padding to 99 never makes a
    // wider result longer.
    EXPECT_EQ(pvForDisplay(longPv, 120).size(), 120u);
}

TEST(StatusTexts, LastMoveTrainingAndComment)
{
    Situation s;
    StatusInput in = s.at(0);
    EXPECT_EQ(lastMoveText(in), "Last move 2. Nf3");
    // Layout row 3 is a landscape row, as LandscapeRows uses it, and it drops "Last" from the
    // label.
    in.layoutIndex = 3;
    EXPECT_EQ(lastMoveText(in), "Move 2. Nf3");
    // Going back to e5 needs the counter and side to move to match that node. With ply 3 and White
    // to move, the number comes out as "1..." instead of "2.".
    in.currentNode = s.line.nodes[2];
    in.plyCounter = 3;
    in.sideToMove = White;
    EXPECT_EQ(lastMoveText(in), "Move 1... e5");
    in.layoutIndex = 0;
    EXPECT_EQ(lastMoveText(in), "Last move 1... e5");
    // NAG 2 appends "?" to the move; the move-list test shows NAG 3 as "!!".
    s.line.nodes[2]->nag = 2;
    EXPECT_EQ(lastMoveText(in), "Last move 1... e5?");

    s.line.nodes[2]->comment = "the usual reply";
    EXPECT_EQ(commentText(in), "the usual reply");
    // In training, the last-move slot names the side to move instead of the move, and the comment
    // is hidden as a single blank.
    in.training = true;
    EXPECT_EQ(lastMoveText(in), "Training: White to move");
    EXPECT_EQ(commentText(in), " ");
    in.sideToMove = Black;
    EXPECT_EQ(trainingText(in), "Training: Black to move");
    // Row 10 uses the short form "Training:Black moves" with no blank after the colon.
    in.layoutIndex = 10;
    EXPECT_EQ(trainingText(in), "Training:Black moves");
    in.sideToMove = White;
    EXPECT_EQ(lastMoveText(in), "Training:White moves");

    // A fresh inputFor(0) has no moves, so both texts are a single blank. Pointing currentNode at
    // the root still gives a blank.
    StatusInput start = inputFor(0);
    EXPECT_EQ(lastMoveText(start), " ");
    EXPECT_EQ(commentText(start), " ");
    start.currentNode = s.line.nodes[0];
    EXPECT_EQ(lastMoveText(start), " ");
}

// Each case applies its lambda to a fresh s.at(row) and checks both lines. Rows 0, 1, 2 and 8 are
// the two-line layouts used here.
TEST(StatusTexts, TwoLineRows)
{
    Situation s;
    struct Case {
        const char* what;
        int row;
        void (*set)(StatusInput&);
        std::string line1, line2;
    };
    const Case cases[] = {
        {"no engine output", 0, [](StatusInput&) {}, "Last move 2. Nf3", "Anna - Bert, *"},
        {"after a level change", 0, [](StatusInput& in) { in.engineOutputHidden = true; }, "Level 5min",
            "Anna - Bert, *"},
        {"one name missing", 0, [](StatusInput& in) { in.tags.black.clear(); }, "Last move 2. Nf3", " "},
        {"game line with date and event", 1, [](StatusInput&) {}, "Last move 2. Nf3",
            "Anna - Bert, *\n2026.01.02,Club"},
        {"normal search, output off", 0,
            [](StatusInput& in) {
                searching(in);
                in.showMainLine = false;
            },
            "Thinking...", ""},
        {"normal search, output hidden", 0,
            [](StatusInput& in) {
                searching(in);
                in.engineOutputHidden = true;
            },
            "Thinking...", ""},
        {"ponder search, output off", 0,
            [](StatusInput& in) {
                searching(in);
                in.showMainLine = false;
                in.pondering = true;
            },
            "Last move 2. Nf3", "Anna - Bert, *"},
        {"hidden, a PV and the main line on", 0,
            [](StatusInput& in) {
                searching(in);
                in.thinking = false;
                in.engineOutputHidden = true;
            },
            "Level 5min", "S=-0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6")},
        {"search shown", 0, searching, "D=5/9 2... Nc6(3/20)", "S=-0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6")},
        {"search shown, White to move", 2,
            [](StatusInput& in) {
                searching(in);
                in.sideToMove = White;
                in.plyCounter = 5;
            },
            "D=5/9 3. Nc6(3/20)", "S=-0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6 4.Ba4 Nf6")},
        {"search shown in analysis, main line off", 0,
            [](StatusInput& in) {
                searching(in);
                in.showMainLine = false;
                in.analysis = true;
            },
            "D=5/9 2... Nc6(3/20)", "S=-0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6")},
        {"score for White", 0,
            [](StatusInput& in) {
                searching(in);
                in.scoreForWhite = true;
            },
            "D=5/9 2... Nc6(3/20)", "S=+0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6")},
        {"wrapping engine line", 8, searching, "D=5/9 2... Nc6(3/20)",
            "Score=-0.25, NPS=2500\nPV(5)=" + padded("2..Nc6 3.Bb5 a6 4.Ba4 Nf6")},
        {"depth below 1 shows the comment", 0,
            [](StatusInput& in) {
                searching(in);
                in.search.depth = 0;
            },
            "D=0/9 2... Nc6(3/20)", "a comment"},
        {"ponder search shown", 0,
            [](StatusInput& in) {
                searching(in);
                in.pondering = true;
                in.ponderMoveSan = "Nc6";
            },
            "D=5/9 ponder 2...Nc6", "S=-0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6")},
        {"finished ponder search with a ponder move", 0,
            [](StatusInput& in) {
                searching(in);
                in.thinking = false;
                in.pondering = true;
                in.ponderFinished = true;
                in.ponderMoveSan = "Nc6";
                in.sideToMove = White;
                in.plyCounter = 5;
            },
            "D=5/9 ponder 3.Nc6", "S=-0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6")},
        {"shown, no search", 0,
            [](StatusInput& in) {
                searching(in);
                in.thinking = false;
            },
            "Last move 2. Nf3", "S=-0.25, PV(5)=" + padded("2..Nc6 3.Bb5 a6")},
        {"searching for a hint", 0, [](StatusInput& in) { in.searchingText = "Searching for hint move...    "; },
            "Searching for hint move...    ", "Anna - Bert, *"},
    };
    // The comment is set on Nf3, the current node of every case, for the depth-below-1 case that
    // expects to see it.
    s.line.nodes[3]->comment = "a comment";
    // Each case starts from a new s.at(row), so no lambda's changes reach the next case.
    for (const Case& c : cases) {
        StatusInput in = s.at(c.row);
        c.set(in);
        const StatusLines lines = statusLines(in);
        EXPECT_EQ(lines.line1, c.line1) << c.what;
        EXPECT_EQ(lines.line2, c.line2) << c.what;
    }
}

// With no moves and no names, both lines of every two-line row are a single blank, not an empty
// string.
TEST(StatusTexts, AtTheStartWithoutNamesLineTwoIsABlank)
{
    for (int row : {0, 1, 7, 8}) {
        StatusInput in = inputFor(row);
        const StatusLines lines = statusLines(in);
        EXPECT_EQ(lines.line1, " ") << row;
        EXPECT_EQ(lines.line2, " ") << row;
    }
}

TEST(StatusTexts, OneLineRows)
{
    Situation s;
    struct Case {
        const char* what;
        void (*set)(StatusInput&);
        std::string line1;
    };
    const Case cases[] = {
        {"search with the main line", searching, "-0.25 2..Nc6 3.Bb5 a6"},
        {"search in analysis",
            [](StatusInput& in) {
                searching(in);
                in.showMainLine = false;
                in.analysis = true;
            },
            "-0.25 2..Nc6 3.Bb5 a6"},
        {"search without output",
            [](StatusInput& in) {
                searching(in);
                in.showMainLine = false;
            },
            "Thinking..."},
        {"ponder search without output",
            [](StatusInput& in) {
                searching(in);
                in.showMainLine = false;
                in.pondering = true;
            },
            "Last move 2. Nf3"},
        {"no search", [](StatusInput&) {}, "Last move 2. Nf3"},
        {"no search, output hidden", [](StatusInput& in) { in.engineOutputHidden = true; }, "Level 5min"},
        {"no search, hidden, training",
            [](StatusInput& in) {
                in.engineOutputHidden = true;
                in.training = true;
            },
            "Training: Black to move"},
    };
    // The same table is run for both one-line rows, so they must give identical texts.
    for (int row : {5, 12}) {
        for (const Case& c : cases) {
            StatusInput in = s.at(row);
            c.set(in);
            const StatusLines lines = statusLines(in);
            EXPECT_EQ(lines.line1, c.line1) << c.what;
            EXPECT_EQ(lines.line2, "") << c.what;
        }
    }
}

TEST(StatusTexts, LandscapeRows)
{
    Situation s;
    struct Case {
        const char* what;
        void (*set)(StatusInput&);
        std::string line1, line2;
    };
    // The landscape engine line fits more of the PV than the two-line rows, up to 4.Ba4 Nf6.
    const std::string engine = "-0.25  " + padded("2..Nc6 3.Bb5 a6 4.Ba4 Nf6");
    const Case cases[] = {
        {"no engine output", [](StatusInput&) {}, "Move 2. Nf3", "a comment"},
        {"hidden, still the last move", [](StatusInput& in) { in.engineOutputHidden = true; }, "Move 2. Nf3",
            "a comment"},
        {"hidden with a PV and the main line",
            [](StatusInput& in) {
                searching(in);
                in.thinking = false;
                in.engineOutputHidden = true;
            },
            "Move 2. Nf3", engine},
        {"search shown", searching, "5/9 Nc6(3/20)", engine},
        {"ponder shown",
            [](StatusInput& in) {
                searching(in);
                in.pondering = true;
                in.ponderMoveSan = "Nc6";
            },
            "ponder 2...Nc6", engine},
        {"depth below 1",
            [](StatusInput& in) {
                searching(in);
                in.search.depth = 0;
            },
            "0/9 Nc6(3/20)", "a comment"},
        {"training", [](StatusInput& in) { in.training = true; }, "Training:Black moves", " "},
    };
    s.line.nodes[3]->comment = "a comment";
    for (int row : {3, 10}) {
        for (const Case& c : cases) {
            StatusInput in = s.at(row);
            c.set(in);
            const StatusLines lines = statusLines(in);
            EXPECT_EQ(lines.whiteName, "Anna");
            EXPECT_EQ(lines.blackName, "Bert");
            EXPECT_EQ(lines.line1, c.line1) << c.what;
            EXPECT_EQ(lines.line2, c.line2) << c.what;
            EXPECT_EQ(lines.moves.size(), 2u);
        }
    }
    StatusInput in = s.at(3);
    in.searchingText = "Searching for threat move...  ";
    const StatusLines lines = statusLines(in);
    EXPECT_EQ(lines.moveListText, "Searching for threat move...  ");
    EXPECT_EQ(lines.line1, "Move 2. Nf3");
}

// moveListRows ends at the current node and shows at most six rows. After Black's move, the next
// number stands alone in a row of its own.
TEST(StatusMoveList, RowsEndWithTheCurrentNode)
{
    const Line game(
        {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3", "d6", "c3", "O-O"});
    struct Row {
        std::string number, white, black;
    };
    struct Case {
        const char* what;
        const CGameNode* current;
        std::vector<Row> rows;
    };
    // rootPly(12, Black) starts the line at move 12 with Black to move. The first row is therefore
    // "12." with "..." in the white cell. A root with Black to move gives no rows at all, while a
    // White root gives a bare "1." row.
    const Line blackFirst({"Nf6", "Bd3", "O-O"}, rootPly(12, Black));
    const Case cases[] = {
        {"no node", nullptr, {}},
        {"the root: White's first move to come", game.nodes[0], {{"1.", "", ""}}},
        {"after White's move", game.nodes[5], {{"1.", "e4", "e5"}, {"2.", "Nf3", "Nc6"}, {"3.", "Bb5", ""}}},
        {"after Black's move: the next number alone", game.nodes[4],
            {{"1.", "e4", "e5"}, {"2.", "Nf3", "Nc6"}, {"3.", "", ""}}},
        {"six rows at most", game.nodes[16],
            {{"4.", "Ba4", "Nf6"}, {"5.", "O-O", "Be7"}, {"6.", "Re1", "b5"}, {"7.", "Bb3", "d6"}, {"8.", "c3", "O-O"},
                {"9.", "", ""}}},
        {"six rows ending with White's move", game.nodes[15],
            {{"3.", "Bb5", "a6"}, {"4.", "Ba4", "Nf6"}, {"5.", "O-O", "Be7"}, {"6.", "Re1", "b5"}, {"7.", "Bb3", "d6"},
                {"8.", "c3", ""}}},
        {"a start with Black to move", blackFirst.nodes[3],
            {{"12.", "...", "Nf6"}, {"13.", "Bd3", "O-O"}, {"14.", "", ""}}},
        {"a root with Black to move", blackFirst.nodes[0], {}},
    };
    for (const Case& c : cases) {
        const std::vector<MoveListRow> rows = moveListRows(c.current);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].number, c.rows[i].number) << c.what << " row " << i;
            EXPECT_EQ(rows[i].white, c.rows[i].white) << c.what << " row " << i;
            EXPECT_EQ(rows[i].black, c.rows[i].black) << c.what << " row " << i;
            // A cell has a node exactly when it shows a move. Neither an empty cell nor the "..."
            // filler has one.
            EXPECT_EQ(rows[i].whiteNode != nullptr, !c.rows[i].white.empty() && c.rows[i].white != "...");
            EXPECT_EQ(rows[i].blackNode != nullptr, !c.rows[i].black.empty());
        }
    }
    // The NAG is added to the move-list text as well: NAG 3 shows as "!!".
    game.nodes[5]->nag = 3;
    EXPECT_EQ(moveListRows(game.nodes[5])[2].white, "Bb5!!");
}

TEST(StatusMoveList, TapsGoBackFromTheCurrentNode)
{
    const Line game({"e4", "e5", "Nf3", "Nc6", "Bb5"});
    for (int row : {3, 10}) {
        StatusInput in = inputFor(row);
        in.currentNode = game.nodes[5];
        in.atStart = false;
        // The geometry is taken from statusGeometry, the same call the paint test checks, so the
        // tap points land in the cells that get drawn.
        const StatusGeometry g = statusGeometry(row, in.layout, in.client);
        const auto centre = [](const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
        struct Tap {
            Point at;
            int steps;
        };
        const Tap taps[] = {
            {centre(moveListCells(g, 0).white), 4}, // e4
            {centre(moveListCells(g, 0).black), 3}, // e5
            {centre(moveListCells(g, 1).black), 1}, // Nc6
            {centre(moveListCells(g, 2).white), 0}, // Bb5, the current move
            {centre(moveListCells(g, 2).black), -1}, // empty
            {centre(moveListCells(g, 0).number), -1}, {centre(moveListCells(g, 4).white), -1}, // below the rows
            {centre(g.line1), -1}, {Point{5, 5}, -1}, // the board
        };
        for (const Tap& t : taps)
            EXPECT_EQ(moveListStepsAt(in, t.at), t.steps) << row << ": " << t.at.x << "," << t.at.y;
    }
    // Portrait row 0 has no move list, so a tap there gives -1 even with moves played.
    StatusInput portrait = inputFor(0);
    portrait.currentNode = game.nodes[5];
    EXPECT_EQ(moveListStepsAt(portrait, Point{10, 260}), -1);
}

// At 6 pixels per character, width 36 holds 6 characters and width 24 holds 4.
TEST(StatusText, WrapsAtBlanksAndBreaksLongWords)
{
    CMemoryCanvas canvas(10, 10);
    canvas.setFont(Font{10}); // 6 pixels a character
    // "ab cd ef" is 8 characters, too long for 36 pixels, so it breaks at the last blank that
    // fits: "ab cd" and "ef".
    EXPECT_EQ(wrapText(canvas, "ab cd ef", 36), (std::vector<std::string>{"ab cd", "ef"}));
    // Width 60 holds 10 characters. "Score=+1.00" has 11 and no blank, so it is broken after 10
    // characters. The newline forces a new line, and the trailing blanks are dropped.
    EXPECT_EQ(wrapText(canvas, "Score=+1.00\nPV(3)=1.e4   ", 60),
        (std::vector<std::string>{"Score=+1.0", "0", "PV(3)=1.e4"}));
    EXPECT_EQ(wrapText(canvas, "abcdefghij", 24), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    // A text of blanks alone gives no lines at all.
    EXPECT_EQ(wrapText(canvas, "   ", 24), std::vector<std::string>{});
}

// Every row, in a busy moment: the texts stay inside the status area, never
// over the board or the tool buttons, never over each other, and are drawn
// in a readable size. The pictures go to the build folder.
TEST(StatusPaint, EveryLayoutRowFits)
{
    // One PNG per row is written under the build folder's status directory.
    const std::filesystem::path dir = std::filesystem::path(QM_BINARY_DIR) / "status";
    std::filesystem::create_directories(dir);
    for (int row = 0; row < LayoutCount; ++row) {
        StatusInput in = busyInput(row, ruyLopez());
        const BoardLayout& l = in.layout;
        // The board rectangle covers the squares and both strips, using the taller of the side
        // strip and the board plus bottom strip.
        const Rect board{0, 0, l.boardX + 8 * l.squareWidth + l.rightStripWidth,
            std::max(l.sideStripLength, l.boardY + 8 * l.squareHeight + l.bottomStripHeight)};
        // Only rows 1 and 8 have a button column. For the other rows an empty Rect stands in, and
        // the area is checked against it too.
        const bool buttons = row == 1 || row == 8;
        const Rect buttonColumn = buttons ? Rect{l.buttonX, 0, l.buttonX + l.buttonWidth, board.bottom} : Rect{};

        // The canvas starts green, so a pixel left green inside the area was never painted, and a
        // non-green pixel outside it was painted where it should not be.
        CMemoryCanvas canvas(in.client.width, in.client.height, rgb(0, 128, 0));
        CStatusArea area;
        area.paint(canvas, in);
        const StatusGeometry g = statusGeometry(row, l, in.client);
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_FALSE(g.area.intersects(board));
        EXPECT_FALSE(g.area.intersects(buttonColumn));
        // The area must lie wholly within the canvas, besides avoiding the board and the buttons.
        EXPECT_EQ(g.area.intersected(canvas.bounds()), g.area);
        EXPECT_TRUE(g.area.contains({g.clock.left, g.clock.top}));
        // The clock is statusValue1 wide, capped at the area's width.
        EXPECT_EQ(g.clock.width(), std::min(l.statusValue1, g.area.width()));

        // Inside the area everything was painted, with something on the white.
        int outside = 0, drawn = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const Rgb p = canvas.pixel(x, y);
                if (!g.area.contains({x, y}))
                    outside += !sameRgb(p, rgb(0, 128, 0));
                else {
                    EXPECT_FALSE(sameRgb(p, rgb(0, 128, 0))) << x << "," << y;
                    drawn += !sameRgb(p, RgbWhite);
                }
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(drawn, 0);

        // The offscreen canvas records each text run with a box relative to the area. The box is
        // moved by the area's origin before it is compared with the area.
        const auto* texts = dynamic_cast<const CMemoryCanvas*>(area.offscreen());
        ASSERT_NE(texts, nullptr);
        std::vector<Rect> boxes;
        bool clockSeen = false;
        for (const CMemoryCanvas::TextRun& run : texts->textRuns()) {
            const Rect box = run.box.translated(g.area.left, g.area.top);
            EXPECT_EQ(box.intersected(g.area), box) << run.text;
            EXPECT_GE(run.font.pixelSize, 10) << run.text;
            // A font taller than its box would overflow its neighbours, so the box must be at
            // least the pixel size.
            EXPECT_LE(run.font.pixelSize, box.height()) << run.text;
            clockSeen |= run.text == in.clockText;
            for (const Rect& other : boxes)
                EXPECT_FALSE(box.intersects(other)) << run.text;
            boxes.push_back(box);
        }
        EXPECT_TRUE(clockSeen);
        // The clocks, line 1 and something of line 2 (rows 5 and 12 have one line).
        EXPECT_GE(texts->textRuns().size(), statusKind(row) == StatusKind::OneLine ? 2u : 3u);
        EXPECT_TRUE(canvas.bitmap().savePng(dir / ("row" + std::to_string(row) + ".png")));

        // The clocks alone repaint only their area.
        CMemoryCanvas clocks(in.client.width, in.client.height, rgb(0, 128, 0));
        // paintClocks runs on a second green canvas. Sampling every other pixel, exactly the
        // pixels inside the clock rectangle must have changed.
        area.paintClocks(clocks, in);
        for (int y = 0; y < clocks.height(); y += 2)
            for (int x = 0; x < clocks.width(); x += 2)
                EXPECT_EQ(g.clock.contains({x, y}), !sameRgb(clocks.pixel(x, y), rgb(0, 128, 0))) << x << "," << y;
    }
}
