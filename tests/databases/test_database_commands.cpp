/*
 * Tests the database commands for saving, replacing and stepping through games against a real PGN
 * file in a temporary folder. Scripted dialogs and file dialogs answer in the order their answers
 * were pushed. CHost stands in for the application: it owns the current game, supplies a fixed
 * owner name and clock for header defaults, and counts the calls that show details or post a load.
 * Each test queues answers and runs one command. It then checks the dialogs and messages shown,
 * the stored setting, and the file's contents as reread by a separate CDatabase.
 */
#include "app/databases/DatabaseCommands.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/RegistrySettings.h"
#include "game/Game.h"
#include "game/PgnReader.h"
#include "platform/headless/ScriptedDialogs.h"
#include "platform/headless/ScriptedFileDialogs.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Host double. details and loadPosted count the calls to showGameDetails and postLoadGame, so
// tests can tell whether a command went on to those steps.
struct CHost : IDatabaseCommandsHost {
    CGame* currentGame() override { return game.get(); }
    CHeaderContext headerContext() override
    {
        CHeaderContext c;
        c.ownerName = "Owner";
        // A fixed time, so the Date default the commands write can be checked exactly and does not
        // change from run to run.
        c.now = {2025, 1, 2, 3, 4, 5};
        return c;
    }
    void showGameDetails() override { ++details; }
    // The commands hand over a new game here, and the host takes ownership of it in place of the
    // one it held.
    void exchangeCurrentGame(std::unique_ptr<CGame> g) override { game = std::move(g); }
    void postLoadGame() override { ++loadPosted; }
    void setWaitCursor(bool) override { }

    std::unique_ptr<CGame> game = std::make_unique<CGame>();
    int details = 0, loadPosted = 0;
};

// Reopens the file in a database of its own, so the result reflects what was written to disk and
// not the commands' in-memory entries.
std::vector<std::string> whitesIn(const fs::path& file)
{
    CPgnReader r;
    CDatabase db(r);
    db.open(file.string());
    std::vector<std::string> w;
    for (const CDatabaseEntry& e : db.entries())
        w.emplace_back(e.white());
    return w;
}

class Commands : public ::testing::Test {
protected:
    // Before each test, writes three games numbered 1 to 3, each with Event E<n>, White W<n>,
    // Black B<n> and result *.
    void SetUp() override
    {
        std::ofstream out(games, std::ios::binary);
        for (int i = 1; i <= 3; ++i)
            out << "[Event \"E" << i << "\"]\n[White \"W" << i << "\"]\n[Black \"B" << i
                << "\"]\n[Result \"*\"]\n\n1. e4 *\n\n";
    }
    // Queues the file name before calling selectDatabase, because the scripted file dialog answers
    // from that queue when the command asks for a file.
    void openGames()
    {
        files.pushAnswer(games.string());
        commands.selectDatabase();
    }
    // Returns only plain message boxes, in the order they were shown; forms are read through
    // formsShown instead.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> m;
        for (const auto& s : dialogs.shown())
            if (s.kind == "message")
                m.push_back(s.text);
        return m;
    }

    // Members are built in declaration order: dir needs temp, and games needs dir. commands is
    // declared last because it takes references to the database, state, settings, both dialog
    // scripts and the host, plus the autosave path and the start folder /prog.
    test::CTempDir temp{"qm-commands"};
    const fs::path dir = temp.path();
    const fs::path games = dir / "games.pgn";
    CRegistrySettings settings{dir / "config", CRegistrySettings::SettingsKey};
    CPgnReader reader;
    CDatabase db{reader};
    CBrowsingState state;
    CScriptedDialogs dialogs;
    CScriptedFileDialogs files;
    CHost host;
    CDatabaseCommands commands{db, state, settings, dialogs, files, host, (dir / "qmautosave.pgn").string(), "/prog"};
};

// Returns the ids of the form's buttons in the order they appear in the form, which is what the
// tests compare.
std::vector<int> buttonsOf(const FormDialog& form)
{
    std::vector<int> ids;
    for (const DialogControl& c : form.controls)
        if (c.kind == DialogControl::Kind::Button)
            ids.push_back(c.id);
    return ids;
}

} // namespace

TEST_F(Commands, SaveDialogButtonsFollowTheCurrentDatabase)
{
    // With no database open, the save form offers four buttons; Cancel closes it and nothing is
    // saved.
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::Cancel));
    commands.saveGame();
    ASSERT_EQ(dialogs.formsShown().size(), 1u);
    EXPECT_EQ(buttonsOf(dialogs.formsShown()[0]), (std::vector<int>{182, 183, 184, 185}));

    openGames();
    EXPECT_EQ(host.loadPosted, 1); // "Select database..." goes on to "Load game..."
    // EditDetails shows the game details and then the save form again. That second form is
    // answered by the Cancel pushed next, which is why three forms are counted.
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::EditDetails));
    dialogs.pushAnswer(DialogAnswer::of(Answer::Cancel));
    commands.saveGame();
    ASSERT_EQ(dialogs.formsShown().size(), 3u); // it stays open after the details
    FormDialog form = dialogs.formsShown()[2];
    // With a database open, two buttons are added: 181, labelled with the file name, and 186, for
    // replacing a game in that file.
    EXPECT_EQ(buttonsOf(form), (std::vector<int>{181, 182, 183, 186, 184, 185}));
    EXPECT_EQ(form.control(181)->label, "games.pgn");
    EXPECT_EQ(form.control(186)->label, "Replace game in games.pgn");
    EXPECT_EQ(form.title, "Save game");
    EXPECT_EQ(host.details, 1);
    std::string recent;
    // Opening a database stores its path as the most recent database setting.
    settings.getString(SettingName::MostRecentDatabase, recent);
    EXPECT_EQ(recent, games.string());
}

TEST_F(Commands, SavingIntoTheCurrentANewAndAChosenDatabase)
{
    openGames();
    host.game->setEvent("Mine");
    // Appends the game to the open file. The host's defaults fill White from the owner name and
    // Date from the fixed clock, and the database is reopened so it lists four games.
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::CurrentDatabase));
    commands.saveGame();
    EXPECT_EQ(whitesIn(games), (std::vector<std::string>{"W1", "W2", "W3", "Owner"}));
    EXPECT_EQ(db.entries().size(), 4u); // reopened
    EXPECT_EQ(host.game->black(), "Quillmarsh");
    EXPECT_EQ(host.game->date(), "2025.01.02");
    EXPECT_EQ(host.game->getTag("Time"), "");

    const fs::path fresh = dir / "new.pgn";
    // For a new database the file dialog is a save dialog that confirms overwriting. The game goes
    // into the new file alone, while the open database stays as it was.
    files.pushAnswer(fresh.string());
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::NewDatabase));
    commands.saveGame();
    EXPECT_EQ(whitesIn(fresh), (std::vector<std::string>{"Owner"}));
    EXPECT_EQ(db.fileName(), games.string()); // the current database stays
    EXPECT_TRUE(files.asked().back().save && files.asked().back().confirmOverwrite);
    EXPECT_EQ(files.asked().back().title, "New database");

    // The current database's own file chosen: appended and reloaded.
    files.pushAnswer(games.string());
    // The file dialog for this choice starts in /prog, the folder passed to the constructor.
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::SelectDatabase));
    commands.saveGame();
    EXPECT_EQ(db.entries().size(), 5u);
    EXPECT_EQ(files.asked().back().title, "Select database");
    EXPECT_EQ(files.asked().back().startFolder, "/prog");
}

TEST_F(Commands, SavingWithNoDatabaseAsksForOne)
{
    // "Replace game..." tells, then offers the save dialog.
    dialogs.pushAnswer(Answer::Ok);
    // Answers are consumed in order: Ok for the notice, SelectDatabase for the single save form,
    // then the file name for the file dialog.
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::SelectDatabase));
    files.pushAnswer(games.string());
    commands.replaceGame();
    EXPECT_EQ(messages(), (std::vector<std::string>{"No database opened, select a database to append game to first."}));
    EXPECT_EQ(dialogs.formsShown().size(), 1u);
    EXPECT_EQ(whitesIn(games).back(), "Owner"); // appended to the file chosen then
}

TEST_F(Commands, ReplacingAsksAndKeepsTheNumber)
{
    openGames();
    // selectedGame is zero-based: index 1 is the second game, which the question calls game 2.
    state.selectedGame = 1;
    state.selectedRow = 1;
    host.game->setWhite("New");
    host.game->setBlack("Game");
    // Answering No leaves the file unchanged, yet the details were already shown and the defaults
    // applied before the question was asked.
    dialogs.pushAnswer(Answer::No);
    commands.replaceGame();
    EXPECT_EQ(messages().back(), "Replace game 2 (W2 - B2, E2) by current game?");
    EXPECT_EQ(whitesIn(games), (std::vector<std::string>{"W1", "W2", "W3"}));
    EXPECT_EQ(host.details, 1); // the details and defaults came first
    EXPECT_EQ(host.game->date(), "2025.01.02");

    dialogs.pushAnswer(Answer::Yes);
    // Yes overwrites the second game in place, so the count stays at three and the other games
    // keep their order.
    commands.replaceGame();
    EXPECT_EQ(whitesIn(games), (std::vector<std::string>{"W1", "New", "W3"}));
    EXPECT_EQ(db.entries().size(), 3u);

    // With no game selected, the command tells the user and appends instead of replacing.
    state.selectedGame = -1;
    commands.replaceGame();
    EXPECT_EQ(messages().back(), "No game selected, appending to " + games.string() + ".");
    EXPECT_EQ(whitesIn(games).back(), "New");
    EXPECT_EQ(whitesIn(games).size(), 4u);
}

TEST_F(Commands, ReplacingAGameOfAFileChangedMeanwhileWritesNothing)
{
    openGames();
    state.selectedGame = 0;
    // Another writer appends a game after the database was opened, so the file no longer matches
    // the loaded index.
    std::ofstream(games, std::ios::app) << "[White \"Other\"]\n\n*\n\n";
    commands.replaceGame();
    // The replace is refused, and the fallback append also ends in a message starting "The game
    // was not saved: ". The file keeps only the outside change.
    EXPECT_EQ(messages()[0], "Could not replace current game, appending to " + games.string() + ".");
    EXPECT_EQ(messages()[1].rfind("The game was not saved: ", 0), 0u) << messages()[1];
    EXPECT_EQ(whitesIn(games), (std::vector<std::string>{"W1", "W2", "W3", "Other"}));
}

TEST_F(Commands, AFailedWriteIsReported)
{
    // A plain file named "plain" means no path under it can be created, so both ways of writing
    // fail.
    std::ofstream(dir / "plain") << "x";
    files.pushAnswer((dir / "plain" / "x.pgn").string());
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::SelectDatabase));
    commands.saveGame();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Could not open for appending"), std::string::npos);

    files.pushAnswer((dir / "plain" / "y.pgn").string());
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::NewDatabase));
    commands.saveGame();
    // The new-database path reports its own message, which differs from the append path's.
    EXPECT_EQ(messages().back(), "Could not open " + (dir / "plain" / "y.pgn").string() + " ");
}

TEST_F(Commands, NextAndPreviousWrapAndAskForADatabaseFirst)
{
    files.pushAnswer(games.string());
    // With no database open, the step asks for one, opens it and loads its first game directly, so
    // no load is posted.
    EXPECT_TRUE(commands.loadNeighbourGame(+1));
    EXPECT_EQ(messages().front(), "No database opened, please open a database first!");
    EXPECT_EQ(host.game->white(), "W1"); // the first game of the fresh database
    EXPECT_EQ(host.loadPosted, 0);
    // From the first game, -1 wraps to the last, and +1 from the last wraps back to the first.
    EXPECT_TRUE(commands.loadNeighbourGame(-1));
    EXPECT_EQ(host.game->white(), "W3"); // wrapped to the last
    EXPECT_TRUE(commands.loadNeighbourGame(+1));
    EXPECT_EQ(host.game->white(), "W1");

    // Closing the database and clearing the file name brings back the request for a file; stepping
    // backwards then starts at the fresh database's last game.
    db.close();
    db.setFileName("");
    files.pushAnswer(games.string());
    EXPECT_TRUE(commands.loadNeighbourGame(-1));
    EXPECT_EQ(host.game->white(), "W3");

    // No file answer is queued this time, so the file dialog is cancelled and the step returns
    // false.
    db.setFileName("");
    EXPECT_FALSE(commands.loadNeighbourGame(+1)); // cancelled in the file dialog
}

TEST_F(Commands, TheAutosaveFileIsNeverTheDatabaseUsedLast)
{
    const fs::path autosave = dir / "qmautosave.pgn";
    // The autosave file is a copy of the games file, so it opens with three entries.
    fs::copy_file(games, autosave);
    files.pushAnswer(autosave.string());
    commands.selectDatabase();
    EXPECT_EQ(db.entries().size(), 3u);
    // The sentinel survives because nothing was stored, which shows that choosing the autosave
    // file did not record it as the most recent database.
    std::string recent = "unset";
    settings.getString(SettingName::MostRecentDatabase, recent);
    EXPECT_EQ(recent, "unset");
}
