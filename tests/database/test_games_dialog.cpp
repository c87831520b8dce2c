/*
 * Drives CGamesDialog through its page and event methods against a real PGN file in a temporary
 * folder. The fixture writes six games, records the file as the database used last, and gives each
 * dialog the same database, browsing state, settings and persistent block. Each test calls
 * begin(), then a page method (games, info, moves, find) and the event methods, and may call end()
 * to see which game gets loaded. Because state, settings and persistent outlive each dialog, a
 * later dialog sees what an earlier one left behind.
 */
#include "app/settings/GeneralSettings.h"
#include "app/settings/RegistrySettings.h"
#include "database/GamesDialog.h"
#include "game/Game.h"
#include "game/PgnReader.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Games 1..6: White P1..P6, Black "Lindqvist" for the even ones, years 1990+n.
void writeGames(const fs::path& file, int count, const std::string& prefix = "P")
{
    // Binary mode writes "\n" unchanged on every platform, so the file bytes do not depend on the
    // system.
    std::ofstream out(file, std::ios::binary);
    // Odd games get event "Open 1" and even games "Open 0", and the ECO is "B2" followed by the
    // game number. Every game has the comment {best} and the variation (1... c5), which the moves
    // page shows only when asked.
    for (int i = 1; i <= count; ++i)
        out << "[Event \"Open " << i % 2 << "\"]\n[Date \"" << 1990 + i << ".01.01\"]\n[Round \"" << i
            << "\"]\n[White \"" << prefix << i << "\"]\n[Black \"" << (i % 2 ? "Bergmann" : "Lindqvist")
            << "\"]\n[Result \"1-0\"]\n[ECO \"B2" << i << "\"]\n\n1. e4 {best} e5 (1... c5) 2. Nf3 1-0\n\n";
}

class GamesDialog : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from a fresh six-game file that begin() opens as
    // the database used last.
    void SetUp() override
    {
        writeGames(file, 6);
        settings.setString(SettingName::MostRecentDatabase, file.string());
    }
    // Each call makes a new dialog on the same shared objects, so the tests can check what carries
    // over from one run to the next.
    CGamesDialog dialog() { return CGamesDialog(db, state, settings, persistent, autosave.string()); }

    // Members start in declaration order, so the folder exists before dir, file, autosave and the
    // settings path are built from it. The reader also comes before the database that is given it.
    test::CTempDir temp{"qm-gamesdialog"};
    const fs::path dir = temp.path();
    const fs::path file = dir / "games.pgn";
    const fs::path autosave = dir / "qmautosave.pgn";
    CRegistrySettings settings{dir / "config", CRegistrySettings::SettingsKey};
    CPgnReader reader;
    CDatabase db{reader};
    CBrowsingState state;
    CGamesDialog::Persistent persistent;
};

} // namespace

// The number column counts from 1 (row 0 shows game 1), and a row past the end reads as empty
// text.
TEST_F(GamesDialog, OpensTheDatabaseUsedLastAndListsItsRows)
{
    CGamesDialog d = dialog();
    d.begin();
    d.gamesActivated();
    ASSERT_EQ(d.rowCount(), 6);
    EXPECT_EQ(d.cellText(0, CGamesDialog::NumberColumn), "1");
    EXPECT_EQ(d.cellText(1, CGamesDialog::WhiteColumn), "P2");
    EXPECT_EQ(d.cellText(1, CGamesDialog::BlackColumn), "Lindqvist");
    EXPECT_EQ(d.cellText(1, CGamesDialog::EventColumn), "Open 0");
    EXPECT_EQ(d.cellText(1, CGamesDialog::ResultColumn), "1-0");
    EXPECT_EQ(d.cellText(6, CGamesDialog::WhiteColumn), ""); // past the end
    EXPECT_EQ(d.databaseName(), file.string());
}

// Each block uses a new dialog, but the browsing state is shared. The training block still sees
// selectedGame 4, left by the block before it.
TEST_F(GamesDialog, WhatClosingTheDialogLoads)
{
    {
        // Closed at once on "Games": nothing, and no selection.
        CGamesDialog d = dialog();
        d.begin();
        d.gamesActivated();
        EXPECT_EQ(d.end(false), nullptr);
        EXPECT_EQ(state.selectedGame, -1);
    }
    {
        CGamesDialog d = dialog();
        d.begin();
        d.gamesActivated();
        // Selecting row 2 and closing loads that row's game, P3.
        d.rowSelectionChanged(2, true);
        std::unique_ptr<CGame> g = d.end(false);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->white(), "P3");
    }
    {
        // A row chosen, then "Info", then closed: loaded too.
        CGamesDialog d = dialog();
        d.begin();
        d.gamesActivated();
        d.rowSelectionChanged(4, true);
        // Leaving the games page on row 4 stores that row as rememberedRow, and the game is still
        // loaded after a visit to the info page.
        d.gamesLeft(4);
        d.infoActivated();
        EXPECT_EQ(d.info().white, "P5");
        std::unique_ptr<CGame> g = d.end(false);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->white(), "P5");
        EXPECT_EQ(state.rememberedRow, 4);
    }
    {
        // Training keeps its selection when the dialog is closed at once.
        CGamesDialog d = dialog();
        d.begin();
        d.gamesActivated();
        EXPECT_EQ(d.end(true), nullptr);
        EXPECT_EQ(state.selectedGame, 4);
    }
}

// The filter reads its criteria from the stored settings. Black "lind" with colours kept apart
// leaves games 2, 4 and 6. Turning the filter on also saves the switch as IDC_CBFIND.
TEST_F(GamesDialog, FilterShowsTheNumbersOfTheMatchingGames)
{
    settings.setString("IDC_CBFINDBLACK", "lind");
    settings.setInt("IDC_CBIGNORECOLOR", 0);
    CGamesDialog d = dialog();
    d.begin();
    d.setFilter(true);
    std::int32_t stored = 0;
    EXPECT_TRUE(settings.getInt("IDC_CBFIND", stored));
    EXPECT_EQ(stored, 1);
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(d.cellText(0, CGamesDialog::NumberColumn), "2");
    EXPECT_EQ(d.cellText(2, CGamesDialog::NumberColumn), "6");
    // Row 1 of the filtered list is game 4, kept as the zero-based index 3.
    d.rowSelectionChanged(1, true);
    EXPECT_EQ(state.selectedGame, 3);

    // With the filter on, a typed number is a step through the filtered list.
    bool rewrite = false;
    // Game 5 is not in the filtered list, so the typed number moves one row on from game 4 to game
    // 6. The field is rewritten to show that.
    EXPECT_EQ(d.numberEntered("5", rewrite), ""); // from game 4 one row on
    EXPECT_TRUE(rewrite);
    EXPECT_EQ(d.shownNumber(), 6);
    d.setFilter(false);
    EXPECT_EQ(d.rowCount(), 6);
}

// With six games the range reaches 7, one past the last game. That extra value lets a typed 7 wrap
// to game 1 and a typed 0 wrap to game 6, each time with a rewrite. Empty or non-numeric input is
// rejected with a message and keeps the game shown, and "x2" is not read as 2.
TEST_F(GamesDialog, NumberFieldWrapsAndRejectsNonNumbers)
{
    CGamesDialog d = dialog();
    d.begin();
    d.infoActivated();
    EXPECT_EQ(d.numberRangeMax(), 7);
    struct Step {
        const char* typed;
        const char* message;
        bool rewrite;
        std::int32_t shown;
    } steps[] = {
        {"3", "", false, 3},
        {"7", "", true, 1}, // past the last game
        {"0", "", true, 6}, // below the first
        {"", "GetDlgItemInt failed", false, 6},
        {"x2", "GetDlgItemInt failed", false, 6},
    };
    for (const Step& s : steps) {
        bool rewrite = false;
        EXPECT_EQ(d.numberEntered(s.typed, rewrite), s.message) << s.typed;
        EXPECT_EQ(rewrite, s.rewrite) << s.typed;
        EXPECT_EQ(d.shownNumber(), s.shown) << s.typed;
    }
}

// The other names list the tags outside the fixed header fields in file order, Round then ECO. The
// first one is chosen at the start. The shown texts are also copied into the persistent block,
// whose first entry holds the White name.
TEST_F(GamesDialog, InfoShowsTheHeaderAndOtherTags)
{
    CGamesDialog d = dialog();
    d.begin();
    bool rewrite;
    d.numberEntered("2", rewrite);
    d.infoActivated();
    const CGamesDialog::InfoFields& info = d.info();
    EXPECT_EQ(info.white, "P2");
    EXPECT_EQ(info.date, "1992.01.01");
    EXPECT_EQ(info.otherNames, (std::vector<std::string>{"Round", "ECO"}));
    EXPECT_EQ(info.chosenValue, "2");
    d.chooseInfoTag(1);
    EXPECT_EQ(d.info().chosenValue, "B22");
    EXPECT_EQ(persistent.shownTexts[0], "P2");
}

// Deleting game 3 from the info page leaves five entries and selects index 0. The rebuilt list
// shifts P4 up into row 2.
TEST_F(GamesDialog, DeletingSelectsTheFirstGameOfTheRebuiltList)
{
    CGamesDialog d = dialog();
    d.begin();
    bool rewrite;
    d.numberEntered("3", rewrite);
    d.infoActivated();
    EXPECT_EQ(d.deleteSelected(), "");
    EXPECT_EQ(db.entries().size(), 5u);
    EXPECT_EQ(state.selectedGame, 0);
    EXPECT_EQ(d.info().white, "P1");
    EXPECT_EQ(d.cellText(2, CGamesDialog::WhiteColumn), "P4");
}

// Each round rewrites the file and closes the database with no name, so begin() opens the file
// again. The file is then removed or replaced by two other games. Loading the moves and deleting
// must both fail without writing the file: a removed file stays gone, and a replaced one still
// holds its two games.
TEST_F(GamesDialog, AFileGoneOrChangedMeanwhileIsReportedAndNotWrittenOver)
{
    struct Case {
        const char* what;
        bool remove;
    } cases[] = {{"vanished", true}, {"changed by another program", false}};
    for (const Case& c : cases) {
        writeGames(file, 6);
        db.close();
        db.setFileName("");
        CGamesDialog d = dialog();
        d.begin();
        bool rewrite;
        d.numberEntered("2", rewrite);
        if (c.remove)
            fs::remove(file);
        else
            writeGames(file, 2, "Other");
        bool changed = false;
        d.movesActivated();
        EXPECT_EQ(d.showMoves(changed), "Could not load game.") << c.what;
        d.infoActivated();
        EXPECT_NE(d.deleteSelected(), "") << c.what;
        if (c.remove) {
            EXPECT_FALSE(fs::exists(file)) << c.what;
        } else {
            CPgnReader r;
            CDatabase check(r);
            ASSERT_TRUE(check.open(file.string()));
            EXPECT_EQ(check.entries().size(), 2u) << c.what;
        }
        EXPECT_EQ(d.end(false), nullptr) << c.what;
    }
}

// The first showMoves reports a change and gives plain moves with CRLF line ends. A second call
// with nothing new reports no change.
TEST_F(GamesDialog, MovesPageTextFollowsTheCheckButtons)
{
    CGamesDialog d = dialog();
    d.begin();
    d.movesActivated();
    bool rewrite, changed = false;
    d.numberEntered("1", rewrite);
    EXPECT_EQ(d.showMoves(changed), "");
    EXPECT_TRUE(changed);
    EXPECT_EQ(d.movesText(), "1. e4 e5 2. Nf3 1-0\r\n\r\n");
    EXPECT_EQ(d.showMoves(changed), "");
    EXPECT_FALSE(changed);
    // The three options together turn on comments, variations and tags, as the text checks and the
    // movesOptions check below show. The text then starts with the [Event tag.
    d.setMovesOption(293, true);
    d.setMovesOption(292, true);
    d.setMovesOption(294, true);
    d.showMoves(changed);
    EXPECT_NE(d.movesText().find("{best}"), std::string::npos);
    EXPECT_NE(d.movesText().find("c5)"), std::string::npos);
    EXPECT_EQ(d.movesText().rfind("[Event", 0), 0u);
    // The choices are kept for the next run.
    CGamesDialog again = dialog();
    EXPECT_TRUE(again.movesOptions().tags && again.movesOptions().comments && again.movesOptions().variations);
}

// The find page lists the distinct players and events of the open database. Six different White
// names and two of each other value come from writeGames.
TEST_F(GamesDialog, FindPageListsValuesAndFiltersOnAChange)
{
    CGamesDialog d = dialog();
    d.begin();
    d.findActivated();
    EXPECT_EQ(d.find().blacks, (std::vector<std::string_view>{"Bergmann", "Lindqvist"}));
    EXPECT_EQ(d.find().whites.size(), 6u);
    EXPECT_EQ(d.find().events, (std::vector<std::string_view>{"Open 0", "Open 1"}));

    CSearchFilter entered = d.find().criteria;
    entered.white = "berg";
    entered.yearFrom = "1993";
    entered.yearTo = "1995";
    // Leaving the page with changed criteria saves them to the settings. With the filter on,
    // "berg" in either colour and the years 1993 to 1995 keep games 3 and 5, while game 4 has
    // Lindqvist as Black.
    d.findLeft(entered);
    std::string stored;
    EXPECT_TRUE(settings.getString("IDC_CBFINDWHITE", stored));
    EXPECT_EQ(stored, "berg");
    d.setFilter(true);
    ASSERT_EQ(d.rowCount(), 2); // games 3 and 5: Bergmann with Black, 1993..1995
    EXPECT_EQ(d.cellText(0, CGamesDialog::WhiteColumn), "P3");
    EXPECT_EQ(d.cellText(1, CGamesDialog::WhiteColumn), "P5");

    // Leaving unchanged runs nothing: the selection stays where it is.
    d.rowSelectionChanged(1, true);
    d.findActivated();
    d.findLeft(d.find().criteria);
    EXPECT_EQ(state.selectedRow, 1);
}

// A database that has vanished and the autosave file itself are both refused when named as the one
// used last. The autosave file is written each round, so it is refused even though it exists. The
// dialog opens nothing, and the stored name is cleared.
TEST_F(GamesDialog, RecentDatabaseThatVanishedOrIsTheAutosaveFileIsForgotten)
{
    for (const fs::path& recent : {dir / "gone.pgn", autosave}) {
        writeGames(autosave, 2);
        settings.setString(SettingName::MostRecentDatabase, recent.string());
        db.close();
        db.setFileName("");
        CGamesDialog d = dialog();
        d.begin();
        EXPECT_EQ(d.rowCount(), 0) << recent;
        std::string stored = "x";
        settings.getString(SettingName::MostRecentDatabase, stored);
        EXPECT_EQ(stored, "") << recent;
    }
}

// The database starts on the autosave file, with three games A1 to A3. Closing on row 1 loads A2
// and then reopens the six-game file used last.
TEST_F(GamesDialog, AGameFromTheAutosaveFileSwitchesBackToTheDatabaseUsedLast)
{
    writeGames(autosave, 3, "A");
    ASSERT_TRUE(db.open(autosave.string()));
    state.refreshDatabaseView(settings, db);
    CGamesDialog d = dialog();
    d.begin();
    d.gamesActivated();
    d.rowSelectionChanged(1, true);
    std::unique_ptr<CGame> g = d.end(false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->white(), "A2");
    EXPECT_EQ(db.fileName(), file.string());
    EXPECT_EQ(db.entries().size(), 6u);
}
