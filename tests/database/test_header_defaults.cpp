/*
 * Checks the header defaults applied to a game from a CHeaderContext, the context built from a
 * shown position, the owner name taken from the account, and the CGameDetails form state. The
 * context helper fixes the clock and the owner name, so every expected date, time and name is a
 * constant.
 */
#include "database/GameDetails.h"
#include "database/HeaderDefaults.h"
#include "game/Game.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Fixing the clock makes the date and Time tag the same on every run, and the owner name is the
// one the name rules place.
CHeaderContext context(int side, bool over = false, std::string san = "")
{
    CHeaderContext c;
    c.sideToMove = side;
    c.mateOrStalemate = over;
    c.shownSan = std::move(san);
    c.ownerName = "Ann Owner";
    c.now = {2006, 5, 17, 9, 4, 3};
    return c;
}

} // namespace

// Empty names are filled only when both are empty and no mate or stalemate is shown. The owner
// gets the side to move and the other side gets the fixed second name. An empty result after a
// mate goes to the side that is not to move, while "*" is kept. The date is filled because the
// game has none, and the Time tag only when withTime is set.
TEST(HeaderDefaults, NamesDateTimeAndResult)
{
    struct Case {
        const char* what;
        std::string white, black, result;
        CHeaderContext context;
        bool withTime;
        std::string wantWhite, wantBlack, wantResult;
    } cases[] = {
        {"white to move: the user has White", "", "", "*", context(White), false, "Ann Owner", "Quillmarsh", "*"},
        {"black to move: the user has Black", "", "", "*", context(Black), false, "Quillmarsh", "Ann Owner", "*"},
        {"a White name keeps both", "Kasparov", "", "*", context(White), false, "Kasparov", "", "*"},
        {"mate shown: no names", "", "", "*", context(Black, true, "Qxf7#"), false, "", "", "*"},
        {"'*' stays after a mate", "a", "b", "*", context(Black, true, "Qxf7#"), false, "a", "b", "*"},
        {"empty result after White mates", "a", "b", "", context(Black, true, "Qxf7#"), false, "a", "b", "1-0"},
        {"empty result after Black mates", "a", "b", "", context(White, true, "Qh4#"), false, "a", "b", "0-1"},
        {"empty result, no mate", "a", "b", "", context(White, false, "Qh4+"), true, "a", "b", ""},
    };
    for (const Case& c : cases) {
        CGame game;
        game.setWhite(c.white);
        game.setBlack(c.black);
        game.setResult(c.result);
        applyHeaderDefaults(game, c.context, c.withTime);
        EXPECT_EQ(game.white(), c.wantWhite) << c.what;
        EXPECT_EQ(game.black(), c.wantBlack) << c.what;
        EXPECT_EQ(game.result(), c.wantResult) << c.what;
        EXPECT_EQ(game.date(), "2006.05.17") << c.what;
        EXPECT_EQ(game.getTag("Time"), c.withTime ? "09:04:03" : "") << c.what;
    }
}

// A date that is already there is kept, but when the time is asked for, the old Time tag is
// overwritten.
TEST(HeaderDefaults, DateOnlyWhenEmptyTimeAlwaysWhenAsked)
{
    CGame game;
    game.setDate("1999.01.02");
    game.setTag("Time", "01:00:00");
    applyHeaderDefaults(game, context(White), true);
    EXPECT_EQ(game.date(), "1999.01.02");
    EXPECT_EQ(game.getTag("Time"), "09:04:03");
}

// In this position White is to move and is mated, so the context reports White to move and the
// game over. The start position is neither.
TEST(HeaderDefaults, ContextFromThePositionShown)
{
    CPosition mated;
    mated.setFromFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    CHeaderContext c = headerContextFor(mated, "Qh4#");
    EXPECT_EQ(c.sideToMove, White);
    EXPECT_TRUE(c.mateOrStalemate);
    CPosition start;
    start.setStartPosition();
    EXPECT_FALSE(headerContextFor(start, "").mateOrStalemate);
}

// The name is the account text up to the first comma. If that part is empty or the text is
// missing, the login is used, and with neither the result is empty.
TEST(OwnerName, FullNameUpToTheCommaElseTheLogin)
{
    EXPECT_EQ(ownerNameFromAccount("Ann Owner,Room 4,555", "ann"), "Ann Owner");
    EXPECT_EQ(ownerNameFromAccount("Ann Owner", "ann"), "Ann Owner");
    EXPECT_EQ(ownerNameFromAccount(",,,", "ann"), "ann");
    EXPECT_EQ(ownerNameFromAccount(nullptr, "ann"), "ann");
    EXPECT_EQ(ownerNameFromAccount(nullptr, nullptr), "");
    // The account of the user running the tests has a name of some kind.
    EXPECT_FALSE(readOwnerName().empty());
}

// Each name list starts with the game's own name, then adds the owner, the fixed name and the
// engine, without repeating a name already there. The first other tag is chosen, and resultChoice
// 1 is the index of "1/2-1/2".
TEST(GameDetails, FillsListsAndTagsFromTheGame)
{
    CGame game; // tags Event, Site, Date, Round, White, Black, Result
    game.setWhite("Ann Owner");
    game.setBlack("Bergmann, A.");
    game.setTag("ECO", "B20");
    game.setResult("1/2-1/2");
    CGameDetails d;
    d.fill(&game, "Ann Owner", "QuillEngine");
    const auto& f = d.fields();
    EXPECT_EQ(f.whiteItems, (std::vector<std::string>{"Ann Owner", "Quillmarsh", "QuillEngine"}));
    EXPECT_EQ(f.blackItems, (std::vector<std::string>{"Bergmann, A.", "Ann Owner", "Quillmarsh", "QuillEngine"}));
    EXPECT_EQ(f.otherNames, (std::vector<std::string>{"Round", "ECO"}));
    EXPECT_EQ(f.chosenName, "Round");
    EXPECT_EQ(f.resultChoice, 1);
}

// Edits are kept per tag name, so going back to ECO shows "C42" again. A new fill throws away all
// pending edits before writeBack. The second part writes through the fields reference: a long
// value is cut to MaxFieldText, and choice 2 becomes "0-1".
TEST(GameDetails, PendingValuesUndoAndWriteBack)
{
    CGame game;
    game.setTag("ECO", "B20");
    CGameDetails d;
    d.fill(&game, "", "");
    d.chooseName("ECO");
    d.editValue("C42");
    d.chooseName("Round");
    d.editValue("3");
    EXPECT_EQ(d.fields().chosenValue, "3");
    d.chooseName("ECO");
    EXPECT_EQ(d.fields().chosenValue, "C42");

    // Undo drops both changes.
    d.fill(&game, "", "");
    d.writeBack(&game);
    EXPECT_EQ(game.eco(), "B20");
    EXPECT_EQ(game.round(), "");

    d.chooseName("ECO");
    d.editValue(std::string(600, 'x'));
    d.fields().white = "W";
    d.fields().resultChoice = 2;
    d.writeBack(&game);
    EXPECT_EQ(game.white(), "W");
    EXPECT_EQ(game.result(), "0-1");
    EXPECT_EQ(game.eco().size(), CGameDetails::MaxFieldText);

    // A result that is none of the four items is written back as empty.
    game.setResult("+-");
    d.fill(&game, "", "");
    EXPECT_EQ(d.fields().resultChoice, -1);
    d.writeBack(&game);
    EXPECT_EQ(game.result(), "");
    d.writeBack(nullptr); // no game: nothing happens
}

// An exact match comes first. Otherwise the first item that starts with the text is taken, without
// case. Empty text, or text that starts no item, keeps the index passed in.
TEST(GameDetails, ChoosingATextInAList)
{
    const std::vector<std::string> items = {"1-0", "1/2-1/2", "0-1", "*", "Quillmarsh"};
    EXPECT_EQ(chooseListItem(items, "0-1", -1), 2);
    EXPECT_EQ(chooseListItem(items, "1/2", -1), 1); // the first that begins with it
    EXPECT_EQ(chooseListItem(items, "quill", -1), 4); // letters without case
    EXPECT_EQ(chooseListItem(items, "", 3), 3);
    EXPECT_EQ(chooseListItem(items, "x", 0), 0);
}
