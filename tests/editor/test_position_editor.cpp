// The position editor on the headless window and scripted dialogs: the
// board page's taps, palette and buttons, the legality loop and its
// messages, the details page, and the game started from the new position.

#include "app/editor/PositionEditor.h"
#include "app/settings/RegistrySettings.h"
#include "board/Commands.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedDialogs.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace Id = EditorId;

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Records each editor host call by name in order. It gives the editor fen as the game's current
// position and keeps any game started, so tests can read its tags.
class RecordingHost : public IEditorHost {
public:
    std::string fen = StartFen;
    std::vector<std::string> calls;
    std::unique_ptr<CGame> game;
    void stopTraining() override { calls.emplace_back("training"); }
    void autosave() override { calls.emplace_back("autosave"); }
    void stopSearch() override { calls.emplace_back("stop"); }
    std::string gamePositionFen() const override { return fen; }
    void startGame(std::unique_ptr<CGame> g) override
    {
        calls.emplace_back("game");
        game = std::move(g);
    }
};

// Every dialog is answered from the scripted queue in the order the answers were pushed, and
// settings live in a temporary directory.
class PositionEditor : public ::testing::Test {
protected:
    test::CTempDir dir{"qm-editor"};
    CManualClock clock;
    CHeadlessWindow window{{240, 320}, 26, clock};
    CScriptedDialogs scripted;
    CAppState app{std::make_unique<CRegistrySettings>(dir.path(), "software\\Test"), {240, 320}};
    CModalDialogs dialogs{app, scripted};
    CCommandTable commands;
    IBoardClient client;
    CBoardView view{window, app.general, client};
    RecordingHost host;
    CPositionEditor editor{app, window, dialogs, commands, view, host, {}};

    void SetUp() override
    {
        // Settings are not written when the app state is destroyed.
        app.setWriteSettingsAtExit(false);
        view.selectLayout(0, 0);
    }
    // The centre of a square on the editor row of 240 x 320 (row 2).
    static Point at(const char* square)
    {
        const BoardLayout& l = LayoutTable[2];
        const int file = square[0] - 'a', rank = square[1] - '1';
        return {l.boardX + file * l.squareWidth + l.squareWidth / 2,
            l.boardY + (7 - rank) * l.squareHeight + l.squareHeight / 2};
    }
    void tap(const char* square) { scripted.pushAnswer(DialogAnswer::ofTap(at(square).x, at(square).y)); }
    // Optional choices set controls by id on the form the answer closes.
    void ok(std::vector<std::pair<int, std::string>> choices = {})
    {
        DialogAnswer a = DialogAnswer::of(Answer::Ok);
        a.choices = std::move(choices);
        scripted.pushAnswer(a);
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& s : scripted.shown())
            if (s.kind == "message")
                out.push_back(s.text);
        return out;
    }
};

// When the side to move would leave the other side in check, the other side takes the move and the
// setup is accepted. When both are in check, it is refused and the side is left as it was.
TEST(EditorRules, TheLegalityTestTakesTheOtherSideWhenThatMakesItLegal)
{
    struct Case {
        const char* what;
        const char* fen;
        bool accepted;
        int sideAfter;
    } cases[] = {
        {"the start position", StartFen, true, White},
        {"White to move, Black in check: Black moves", "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", true, Black},
        {"both in check", "4k3/8/8/8/8/8/4R3/4K2r w - - 0 1", false, White},
        {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1", false, White},
        {"two white kings", "4k3/8/8/8/8/8/8/K3K3 w - - 0 1", false, White},
        {"a pawn on the eighth rank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", false, White},
        {"castling rights and en passant do not count", "4k3/8/8/8/8/8/8/4K3 w KQkq e6 0 1", true, White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPosition p;
        p.setFromFen(c.fen);
        EXPECT_EQ(acceptSetup(p), c.accepted);
        EXPECT_EQ(p.sideToMove, c.sideAfter);
    }
}

// Pawns are refused on the first and eighth ranks, and a tap on an occupied square empties it
// whatever the palette holds. A second white king moves the one already on the board.
TEST(EditorRules, ATapPlacesRemovesOrDoesNothing)
{
    struct Case {
        const char* what;
        const char* before;
        Square square;
        PieceCode palette;
        bool changed;
        const char* after; // the board part of the FEN
    } cases[] = {
        {"a pawn on rank 8", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", sq::a8, WhitePawn, false, "4k3/8/8/8/8/8/8/4K3"},
        {"a pawn on rank 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", sq::a1, BlackPawn, false, "4k3/8/8/8/8/8/8/4K3"},
        {"an occupied square is emptied", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", sq::e1, BlackQueen, true,
            "4k3/8/8/8/8/8/8/8"},
        {"a second white king moves it", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", sq::a1, WhiteKing, true,
            "4k3/8/8/8/8/8/8/K7"},
        {"a knight is placed", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", sq::b1, BlackKnight, true, "4k3/8/8/8/8/8/8/1n2K3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPosition p;
        p.setFromFen(c.before);
        EXPECT_EQ(placePiece(p, c.square, c.palette), c.changed);
        const std::string fen = p.writeFen();
        EXPECT_EQ(fen.substr(0, fen.find(' ')), c.after);
    }
    // rootPlyOf(20, true) gives 38, and rootPlyOf(1, false) gives -1.
    EXPECT_EQ(rootPlyOf(20, true), 38);
    EXPECT_EQ(rootPlyOf(1, false), -1);
}

TEST_F(PositionEditor, IsWiredAndLeavingAtOnceLeavesTheGameAlone)
{
    EXPECT_EQ(commands.find(cmd::SetupBoard)->handlerName, "editPosition");
    int rowWhileOpen = -1;
    bool modal = false;
    // Checks the layout and the modal flag while a dialog is shown. The editor switches to row 2
    // and marks itself modal only for as long as it is open.
    scripted.setOnShow([&] {
        rowWhileOpen = view.layoutIndex();
        modal = app.modalDialogOpen();
    });
    // Two Ok answers close the board page and then the details page with nothing changed, so only
    // training is stopped and no game is started.
    ok();
    ok();
    ASSERT_TRUE(commands.dispatch(cmd::SetupBoard));
    EXPECT_EQ(rowWhileOpen, 2); // the editor row of 240 x 320
    EXPECT_TRUE(modal);
    EXPECT_FALSE(app.modalDialogOpen());
    EXPECT_EQ(view.layoutIndex(), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"training"});
    EXPECT_EQ(scripted.lastCanvasDialog().title, "Setup board");
    EXPECT_EQ(scripted.lastCanvasDialog().helpAnchor, "SetupBoard");
    EXPECT_EQ(scripted.formsShown().back().title, "Setup board");
    EXPECT_EQ(scripted.formsShown().back().helpAnchor, "SetupBoard");
}

TEST_F(PositionEditor, AnIllegalPositionKeepsTheUserInTheEditor)
{
    // Both kings gone: the message, then the board page again, where Reset
    // gives the start position; the details page follows.
    tap("e1");
    tap("e8");
    ok();
    ok(); // the message
    Point reset;
    // The Reset point is taken from a board page built in layout (0, 1), and then the fixture's
    // layout is restored.
    view.selectLayout(0, 1);
    ASSERT_TRUE(CEditorBoardPage(view, app.editPosition, StartFen, {240, 294}).itemPoint("Reset", reset));
    view.selectLayout(0, 0);
    scripted.pushAnswer(DialogAnswer::ofTap(reset.x, reset.y));
    tap("e2");
    ok();
    ok();
    editor.edit();
    EXPECT_EQ(messages(), std::vector<std::string>{IllegalPositionMessage});
    ASSERT_TRUE(host.game);
    EXPECT_EQ(host.game->getTag("FEN"), "rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    // Training is stopped when the editor opens. Autosave and the stopped search come before the
    // new game is handed over.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"training", "autosave", "stop", "game"}));
}

TEST_F(PositionEditor, AScriptOutOfAnswersLeavesWithTheGameUnchanged)
{
    // The script ends after the message, so the editor closes with no game started.
    tap("e1");
    ok();
    editor.edit();
    EXPECT_EQ(messages(), std::vector<std::string>{IllegalPositionMessage});
    EXPECT_FALSE(host.game);
    EXPECT_FALSE(editor.isOpen());
}

TEST_F(PositionEditor, TheDetailsPageSetsSideEnPassantCastlingAndMoveNumber)
{
    host.fen = "r3k2r/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/R3K2R w KQkq - 0 1";
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> choices;
        const char* fen;
        int rootPly;
    } cases[] = {
        {"en passant E with White to move", {{Id::EnPassantFile, "E"}, {Id::BlackShort, "off"}, {Id::MoveNumber, "7"}},
            "r3k2r/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/R3K2R w KQq e6 0 7", 11},
        {"Black to move at move 20", {{Id::SideToMove, "Black to move"}, {Id::MoveNumber, "20"}},
            "r3k2r/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/R3K2R b KQkq - 0 20", 38},
    };
    // Each case starts without a game and answers the board page and then the details page.
    // Turning black's short castling off leaves "KQq" in the FEN.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.game.reset();
        ok();
        ok(c.choices);
        editor.edit();
        ASSERT_TRUE(host.game);
        EXPECT_EQ(host.game->getTag("FEN"), c.fen);
        EXPECT_EQ(host.game->root()->ply, c.rootPly);
    }
}

TEST_F(PositionEditor, CastlingBoxesNeedKingAndRookAtHome)
{
    CPosition p;
    p.setFromFen("r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1");
    // Castling boxes are enabled only where king and rook stand at home: e1 and h1 give
    // WhiteShort, e8 and a8 give BlackLong.
    CEditorDetailsPage page(p, false, dialogs);
    const FormDialog& f = page.form();
    EXPECT_TRUE(f.control(Id::WhiteShort)->enabled);
    EXPECT_TRUE(f.control(Id::WhiteShort)->checked);
    EXPECT_FALSE(f.control(Id::WhiteLong)->enabled);
    EXPECT_FALSE(f.control(Id::BlackShort)->enabled);
    EXPECT_TRUE(f.control(Id::BlackLong)->enabled);
    // The list has nine entries. Index 5 gives file e (makeSquare(4, 2) below), so the files a to
    // h are at 1 to 8.
    EXPECT_EQ(f.control(Id::EnPassantFile)->items.size(), 9u);

    // Black to move and en passant E: e3.
    page.form().control(Id::SideToMove)->selected = 1;
    page.form().control(Id::EnPassantFile)->selected = 5;
    EXPECT_TRUE(page.form().press(FormOk));
    EXPECT_EQ(p.enPassant, makeSquare(4, 2));
    // Neither side chosen: the message, and the page stays.
    page.form().control(Id::SideToMove)->selected = -1;
    EXPECT_FALSE(page.form().press(FormOk));
    EXPECT_EQ(messages(), std::vector<std::string>{SideToMoveMessage});
    // The compact page of the square screens.
    CEditorDetailsPage compact(p, true, dialogs);
    EXPECT_EQ(compact.form().name, "194");
    EXPECT_EQ(compact.form().control(Id::SideToMove)->items, (std::vector<std::string>{"White", "Black"}));
}

TEST_F(PositionEditor, ThePaletteFramesThePieceTapped)
{
    view.selectLayout(0, 1);
    CEditorBoardPage page(view, app.editPosition, StartFen, {240, 294});
    // The palette starts on the white king.
    EXPECT_EQ(page.palettePiece(), WhiteKing);
    const Rect knight = page.paletteCell(BlackKnight);
    // A tap inside a palette cell selects that piece and leaves the page open, so penUp returns
    // false.
    EXPECT_FALSE(page.penUp({knight.left + 3, knight.top + 5}));
    EXPECT_EQ(page.palettePiece(), BlackKnight);
    CMemoryCanvas dc(240, 294);
    page.paint(dc);
    // Only the selected cell is framed in FrameRed, so the queen's cell has a different pixel at
    // the same offset.
    EXPECT_EQ(dc.pixel(knight.left, knight.top + 3), FrameRed);
    const Rect queen = page.paletteCell(WhiteQueen);
    EXPECT_NE(dc.pixel(queen.left, queen.top + 3), FrameRed);
    // Past the sixth type keeps the palette piece.
    EXPECT_FALSE(page.penUp({page.paletteCell(WhiteKing).right + 2, knight.top + 2}));
    EXPECT_EQ(page.palettePiece(), BlackKnight);
}

} // namespace
} // namespace qm
