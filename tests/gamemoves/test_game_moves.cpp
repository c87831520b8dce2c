// "Moves" and "Comment move" on the headless dialogs: the text and its move
// spans, picking a move, comments and glyphs in the PGN written, promoting
// and deleting lines.
#include "app/gamemoves/GameMovesDialogs.h"
#include "app/settings/RegistrySettings.h"
#include "board/Commands.h"
#include "platform/headless/ScriptedDialogs.h"
#include "tests/common/TempDir.h"
#include "tests/gamemoves/GameMovesFixture.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

class GameMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<CHost>(dialogs, readGame(Sicilian));
        ASSERT_TRUE(host->game());
        host->game()->clearModified();
        moves = std::make_unique<CGameMovesDialogs>(dialogs, settings, *host, commands);
    }
    std::string pgn()
    {
        host->game()->setOutputOptions(200, false, true, true, false, true);
        return host->game()->toText();
    }
    DialogAnswer chosen(DialogAnswer a, std::vector<std::pair<int, std::string>> choices)
    {
        a.choices = std::move(choices);
        return a;
    }

    test::CTempDir dir{"qm-moves"};
    CRegistrySettings settings{dir.path(), "software\\Test"};
    CScriptedDialogs dialogs;
    CCommandTable commands;
    std::unique_ptr<CHost> host;
    std::unique_ptr<CGameMovesDialogs> moves;
};

} // namespace

TEST(MovesText, SpansInTheTextAndTheLinesToScroll)
{
    auto game = readGame(Sicilian);
    CMovesText text;
    text.fill(*game, {true, true, true});
    EXPECT_EQ(text.text().find('\r'), std::string::npos);
    // Every move's span holds its own SAN, and the move found inside it is the move.
    int moves = 0;
    forEachNode(*game->root(), [&](CGameNode& n) {
        if (!n.parent)
            return;
        ++moves;
        const auto [start, end] = text.spanOf(&n);
        ASSERT_LT(start, end) << n.san;
        EXPECT_NE(text.text().substr(std::size_t(start), std::size_t(end - start)).find(n.san), std::string::npos)
            << n.san;
        EXPECT_EQ(text.nodeAt(start), &n);
        EXPECT_EQ(text.nodeAt(end - 1), &n);
    });
    EXPECT_EQ(moves, 15);
    EXPECT_EQ(text.spanOf(game->root()), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(text.nodeAt(0), nullptr); // a tag
    EXPECT_EQ(text.nodeAt(-1), nullptr);
    EXPECT_EQ(text.nodeAt(int(text.text().size())), nullptr);
    // The game's own output options are left as they were.
    EXPECT_EQ(game->getOutputOptions(), COutputOptions{});

    // A tap on the blank before a move picks that move.
    CGameNode* d6 = find(*game, {"e4", "c5", "d6"});
    const int d6At = text.spanOf(d6).first;
    EXPECT_EQ(text.nodeTappedAt(d6At - 1), d6);
    EXPECT_EQ(text.nodeTappedAt(d6At + 1), d6);

    // Without the variations their moves have no span.
    text.fill(*game, {false, false, false});
    EXPECT_EQ(text.spanOf(find(*game, {"e4", "c5", "Nc3"})), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(text.lineCount(), 3); // the moves in two lines of 30 and the empty line after them

    struct Case {
        int line, count, top;
    } cases[] = {{0, 10, 0}, {7, 40, 0}, {8, 40, 1}, {8, 13, 0}, {20, 40, 13}, {23, 40, 16}, {39, 40, 27},
        {100, 120, 93}, {100, 101, 88}};
    for (const Case& c : cases)
        EXPECT_EQ(movesTopLine(c.line, c.count), c.top) << c.line << " of " << c.count;
}

TEST_F(GameMoves, TapAMoveAndCloseGoesThere)
{
    dialogs.pushAnswer(chosen(DialogAnswer::of(Answer::Ok), {{MovesDialogId::Text, "Nxd4"}}));
    moves->showGameMoves();
    ASSERT_EQ(dialogs.formsShown().size(), 1u);
    const FormDialog& shown = dialogs.formsShown()[0];
    EXPECT_EQ(shown.title, "Moves");
    // Nothing stored: the check buttons start off, the text is the moves only.
    EXPECT_EQ(shown.controls.back().text.substr(0, 5), "1. e4");
    EXPECT_EQ(shown.controls.back().text.find("Nc3 Nc6"), std::string::npos);
    EXPECT_EQ(host->wentTo, std::vector<std::string>{"Nxd4"});
    EXPECT_EQ(host->current, find(*host->game(), {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4"}));
    EXPECT_FALSE(host->game()->isModified());
}

TEST_F(GameMoves, OpensOnTheCurrentMoveWithTheStoredParts)
{
    settings.setInt("IDC_CBGAMETAGS", 1);
    settings.setInt("IDC_CBGAMEVARIATIONS", 1);
    host->current = find(*host->game(), {"e4", "c5", "Nc3", "Nc6"});
    dialogs.pushAnswer(Answer::Cancel);
    moves->showGameMoves();
    const DialogControl& view = dialogs.formsShown()[0].controls.back();
    EXPECT_EQ(view.text.substr(0, 15), "[Event \"Test\"]\n");
    EXPECT_NE(view.text.find("(2. Nc3"), std::string::npos);
    EXPECT_EQ(view.text.substr(std::size_t(view.selectionStart), std::size_t(view.selectionEnd - view.selectionStart)),
        "Nc6");
    EXPECT_TRUE(host->wentTo.empty()); // the selected move is already the current one
}

TEST_F(GameMoves, TogglingLinesKeepsTheCurrentMoveSelectedAndIsStored)
{
    host->current = find(*host->game(), {"e4", "c5", "Nf3", "d6"});
    // "Lines" on, then the comment button on the selection: the current move.
    dialogs.pushAnswer(chosen(DialogAnswer::ofControl(MovesDialogId::Comment), {{MovesDialogId::Lines, "on"}}));
    dialogs.pushAnswer(chosen(DialogAnswer::of(Answer::Ok), {{CommentDialogId::Comment, "the Najdorf is near"}}));
    dialogs.pushAnswer(Answer::Ok);
    moves->showGameMoves();
    std::int32_t lines = 0;
    EXPECT_TRUE(settings.getInt("IDC_CBGAMEVARIATIONS", lines));
    EXPECT_EQ(lines, 1);
    ASSERT_EQ(dialogs.formsShown().size(), 2u);
    EXPECT_EQ(dialogs.formsShown()[1].title, "Comment move");
    EXPECT_EQ(dialogs.formsShown()[1].controls[0].text, "2..d6");
    EXPECT_EQ(find(*host->game(), {"e4", "c5", "Nf3", "d6"})->comment, "the Najdorf is near");
    EXPECT_TRUE(host->game()->isModified());
    EXPECT_TRUE(host->wentTo.empty());
}

TEST_F(GameMoves, CommentButtonWithoutASelectedMove)
{
    dialogs.pushAnswer(DialogAnswer::ofControl(MovesDialogId::Comment));
    dialogs.pushAnswer(Answer::Ok); // the message box
    dialogs.pushAnswer(Answer::Ok);
    moves->showGameMoves();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown()[0].text, "Please select a move first.");
    EXPECT_EQ(dialogs.formsShown().size(), 1u);
}

TEST_F(GameMoves, CommentAndGlyphAppearInThePgn)
{
    host->current = find(*host->game(), {"e4", "c5", "Nf3"});
    dialogs.pushAnswer(chosen(DialogAnswer::of(Answer::Ok),
        {{CommentDialogId::FirstGlyph, "!"}, {CommentDialogId::Comment, "the open {Sicilian}"}}));
    moves->commentMove();
    EXPECT_NE(pgn().find("2. Nf3! {the open {Sicilian)}"), std::string::npos) << pgn();
    EXPECT_TRUE(host->game()->isModified());
    EXPECT_GT(host->changes, 0);
    // Without the glyph; a comment left as it was does not mark the game.
    host->game()->clearModified();
    dialogs.pushAnswer(chosen(DialogAnswer::of(Answer::Ok), {{CommentDialogId::FirstGlyph, "None"}}));
    moves->commentMove();
    EXPECT_NE(pgn().find("2. Nf3 {the open {Sicilian)}"), std::string::npos) << pgn();
    EXPECT_EQ(dialogs.formsShown()[1].controls[2].selected, 1); // "!" when it opened
}

TEST_F(GameMoves, GlyphButtonsAndGlyphsTheyDoNotShow)
{
    CGameNode& e4 = *find(*host->game(), {"e4"});
    CGame& game = *host->game();
    struct Case {
        int before, chosen, after;
    } cases[] = {{0, 1, 1}, {1, 0, 0}, {10, 0, 10}, {10, 1, 1}, {4, 6, 6}, {3, 7, 3}};
    for (const Case& c : cases) {
        e4.nag = std::uint8_t(c.before);
        setMoveGlyph(game, e4, c.chosen);
        EXPECT_EQ(e4.nag, c.after) << c.before << " " << c.chosen;
    }
    e4.nag = 10;
    dialogs.pushAnswer(Answer::Ok);
    moves->commentMove(&e4);
    EXPECT_EQ(dialogs.formsShown().back().controls[2].selected, -1); // no button for glyph 10
    EXPECT_EQ(e4.nag, 10);
}

TEST_F(GameMoves, LongCommentsAreCut)
{
    CGameNode& e4 = *find(*host->game(), {"e4"});
    EXPECT_TRUE(applyMoveComment(*host->game(), e4, std::string(600, 'x')));
    EXPECT_EQ(e4.comment.size(), MaxMoveComment);
    EXPECT_FALSE(applyMoveComment(*host->game(), e4, std::string(700, 'x')));
}

TEST_F(GameMoves, PromoteLine)
{
    CGame& game = *host->game();
    // A side line becomes the main line; the result is open again.
    host->current = find(game, {"e4", "c5", "c3"});
    dialogs.pushAnswer(
        chosen(DialogAnswer::ofControl(CommentDialogId::PromoteLine), {{CommentDialogId::Comment, "Alapin"}}));
    moves->commentMove();
    EXPECT_NE(pgn().find("2. c3 {Alapin} (2. Nf3 d6"), std::string::npos) << pgn();
    EXPECT_EQ(game.result(), "*");
    // The main line itself: nothing moves, the game is marked, the comment applies.
    game.setResult("1-0");
    game.clearModified();
    dialogs.pushAnswer(
        chosen(DialogAnswer::ofControl(CommentDialogId::PromoteLine), {{CommentDialogId::Comment, "Alapin!"}}));
    moves->commentMove();
    EXPECT_EQ(game.result(), "1-0");
    EXPECT_TRUE(game.isModified());
    EXPECT_EQ(find(game, {"e4", "c5", "c3"})->comment, "Alapin!");
    EXPECT_EQ(find(game, {"e4", "c5"})->child(0)->san, "c3");
}

TEST_F(GameMoves, DeleteLine)
{
    CGame& game = *host->game();
    // A side line of two moves goes without a question; the result stays.
    host->current = find(game, {"e4", "c5", "c3"});
    dialogs.pushAnswer(DialogAnswer::ofControl(CommentDialogId::DeleteLine));
    moves->commentMove();
    EXPECT_EQ(find(game, {"e4", "c5", "c3"}), nullptr);
    EXPECT_EQ(host->current, find(game, {"e4", "c5"}));
    EXPECT_EQ(game.result(), "1-0");
    EXPECT_TRUE(dialogs.shown().size() == 1); // the form only, no question
    // The main line from move 2: asked; declined, the dialog stays and OK applies the comment.
    host->current = find(game, {"e4", "c5", "Nf3"});
    dialogs.pushAnswer(DialogAnswer::ofControl(CommentDialogId::DeleteLine));
    dialogs.pushAnswer(Answer::Cancel); // "Are you sure?"
    dialogs.pushAnswer(chosen(DialogAnswer::of(Answer::Ok), {{CommentDialogId::Comment, "kept"}}));
    moves->commentMove();
    ASSERT_NE(find(game, {"e4", "c5", "Nf3"}), nullptr);
    EXPECT_EQ(find(game, {"e4", "c5", "Nf3"})->comment, "kept");
    // Accepted: the main line goes, the side line Nc3 is the main line now, the result is open.
    dialogs.pushAnswer(DialogAnswer::ofControl(CommentDialogId::DeleteLine));
    dialogs.pushAnswer(Answer::Ok);
    moves->commentMove();
    EXPECT_EQ(find(game, {"e4", "c5", "Nf3"}), nullptr);
    EXPECT_EQ(find(game, {"e4", "c5"})->child(0)->san, "Nc3");
    EXPECT_EQ(game.result(), "*");
    EXPECT_NE(pgn().find("1. e4 c5 2. Nc3 Nc6 3. g3 *"), std::string::npos) << pgn();
}

TEST_F(GameMoves, NotPossibleAtTheStart)
{
    dialogs.pushAnswer(Answer::Ok);
    EXPECT_TRUE(commands.dispatch(cmd::CommentMove));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Not possible in starting position.");
    EXPECT_TRUE(dialogs.formsShown().empty());
}
