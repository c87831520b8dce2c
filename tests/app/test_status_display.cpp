// The status area in the program: what it shows after moves in the three
// kinds of layout rows, the clocks running from the level, what timer 100
// draws again, the engine's output from the search information, and the
// move list's taps.
#include "ShellFixture.h"

#include "board/Commands.h"
#include "rules/Notation.h"

using namespace qm;
using qm::test::ShellTest;

namespace {

class StatusDisplay : public ShellTest {
protected:
    const std::filesystem::path bitmaps
        = std::filesystem::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "resources" / "bitmaps";

    void startAt(Size screen)
    {
        if (!std::filesystem::exists(bitmaps / "137.png"))
            GTEST_SKIP() << "no artwork in " << bitmaps;
        makeProgram(screen);
        ASSERT_TRUE(start());
        app->general.animation = 0;
        app->general.oneClick = 0;
    }
    // Moves in SAN by taps on their squares.
    void play(std::initializer_list<const char*> sans)
    {
        for (const char* san : sans) {
            CPosition position = program->flow().position();
            const CMove move = readSan(position, san);
            ASSERT_NE(move, NoMove) << san;
            window->tap(centreOf(move.from));
            window->tap(centreOf(move.to));
            ASSERT_EQ(program->flow().current()->san, san);
        }
    }
    Point centreOf(Square s)
    {
        const Rect r = program->board().view().squareRect(s);
        return {r.left + r.width() / 2, r.top + r.height() / 2};
    }
    StatusLines lines() { return program->status().lines(); }
};

TEST_F(StatusDisplay, ShowsTheLastMoveInEachKindOfRow)
{
    struct Case {
        Size screen;
        int toggles; // ToggleLayout commands
        StatusKind kind;
        const char* line1;
    };
    const Case cases[] = {
        {{240, 320}, 0, StatusKind::TwoLines, "Last move 2... Nc6"},
        {{240, 240}, 0, StatusKind::OneLine, "Last move 2... Nc6"},
        {{320, 240}, 0, StatusKind::Landscape, "Move 2... Nc6"},
        {{480, 640}, 0, StatusKind::TwoLines, "Last move 2... Nc6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
        resetAll();
        // Each size starts a new game, not the last one's autosaved game.
        std::filesystem::remove_all(home / "docs");
        startAt(c.screen);
        if (!program)
            return;
        ASSERT_EQ(statusKind(app->layoutIndex), c.kind) << "row " << app->layoutIndex;
        play({"e4", "e5", "Nf3", "Nc6"});
        const StatusLines shown = lines();
        EXPECT_EQ(shown.line1, c.line1);
        if (c.kind == StatusKind::Landscape) {
            ASSERT_EQ(shown.moves.size(), 3u);
            EXPECT_EQ(shown.moves[0].number + shown.moves[0].white + shown.moves[0].black, "1.e4e5");
            EXPECT_EQ(shown.moves[2].number, "3.");
        }
        // Drawn beside the board: the status area is no longer blank.
        window->invalidateAll(true);
        window->paint();
        const Rect area = program->status().geometry().area;
        bool inked = false;
        for (int y = area.top; y < area.bottom && !inked; ++y)
            for (int x = area.left; x < area.right && !inked; ++x)
                inked = window->canvas().pixel(x, y) != RgbWhite;
        EXPECT_TRUE(inked);
    }
}

TEST_F(StatusDisplay, TheClocksRunFromTheLevelAndOnlyTheirAreaIsDrawnAgain)
{
    startAt({240, 320});
    if (!program)
        return;
    app->level.mode = 1;
    app->level.blitzSeconds = 300;
    app->level.blitzIncrement = 0;
    app->general.autoAnswer = 0; // two players: the user's clock runs
    app->general.mainLine = 0; // line 2 names the players
    program->repaintStatus();
    window->paint();
    EXPECT_EQ(program->status().clockText(), "05:00 05:00");

    clock.advance(1000); // a tick count of 0 stands for a clock not running
    play({"e4"});
    // Black's clock runs from the move on; a tick draws the clock area alone.
    program->repaintStatus();
    window->paint();
    clock.advance(3000);
    program->repaintStatus();
    EXPECT_EQ(window->invalidRect(), program->status().geometry().clock);
    EXPECT_FALSE(program->status().boardNeedsPaint(window->invalidRect()));
    EXPECT_EQ(program->status().clockText(), "05:00 04:57");
    window->paint();
    // Nothing changed: nothing to draw.
    program->repaintStatus();
    EXPECT_TRUE(window->invalidRect().isEmpty());
    // A changed line (the players' names): the whole area.
    program->flow().game().setTag("White", "Anna");
    program->flow().game().setTag("Black", "Ben");
    program->repaintStatus();
    EXPECT_EQ(program->status().lines().line2, "Anna - Ben, *");
    EXPECT_EQ(window->invalidRect().united(program->status().geometry().area), window->invalidRect());
}

TEST_F(StatusDisplay, TimerHundredDrawsTheEnginesNewLine)
{
    startAt({240, 320});
    if (!program)
        return;
    app->general.mainLine = 1;
    play({"e4"});
    window->advance(300);
    CSearchInfo& info = program->searchInfo();
    info.setSearchPosition(program->flow().position(), 1);
    info.thinking = true;
    info.onNodes(20000, 1000);
    info.onDepth(5, 9);
    info.onCurrentMove("b8c6", 2, 20);
    info.onPv("g8f6 b1c3", -25);
    program->repaintStatus();
    EXPECT_FALSE(program->status().boardNeedsPaint(window->invalidRect()));
    EXPECT_EQ(window->invalidRect(), program->status().geometry().area);
    const StatusLines shown = lines();
    EXPECT_EQ(shown.line1, "D=5/9 1... Nc6(2/20)");
    EXPECT_EQ(shown.line2.substr(0, shown.line2.find_last_not_of(' ') + 1), "S=-0.25, PV(5)=1..Nf6 2.Nc3");
    info.thinking = false;
}

TEST_F(StatusDisplay, ALevelChangedDuringASearchShowsTheLevelUntilTheNextMove)
{
    startAt({240, 320});
    if (!program)
        return;
    play({"e4"});
    program->searchInfo().thinking = true;
    program->searchInfo().pondering = true;
    app->level.blitzSeconds = 600;
    program->levelChanged(true);
    program->searchInfo().thinking = false;
    program->searchInfo().pondering = false;
    EXPECT_EQ(lines().line1, "Level 10min");
    play({"e5"});
    EXPECT_EQ(lines().line1, "Last move 1... e5");
}

TEST_F(StatusDisplay, ATapInTheMoveListGoesBackToThatMove)
{
    startAt({320, 240});
    if (!program)
        return;
    ASSERT_EQ(statusKind(app->layoutIndex), StatusKind::Landscape);
    play({"d4", "d5", "c4", "e6"});
    const StatusGeometry g = program->status().geometry();
    const MoveListCells first = moveListCells(g, 0);
    window->tap({first.black.left + 2, first.black.top + g.lineHeight / 2});
    EXPECT_EQ(program->flow().current()->san, "d5");
    EXPECT_EQ(lines().line1, "Move 1... d5");
}

} // namespace
