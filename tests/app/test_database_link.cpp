// Databases in the program: saving and loading through the database
// commands and the "Load game..." dialog, "Game details", the autosave ring
// at every added move and at start-up, training on positions, and what the
// user is told when a file cannot be written.
#include "ShellFixture.h"

#include "app/databases/GamesDialogForm.h"
#include "board/Commands.h"
#include "game/Game.h"
#include "rules/Notation.h"
#include "tests/common/FileSizeLimit.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace qm;
using qm::test::ShellTest;

namespace {

// Reads the whole file in binary, so comparisons see the bytes as written; a file that cannot be
// opened yields an empty string.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next step reads it.
void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// The same player is White in one game and Black in the other, and the two dates fall in different
// years, so a player search narrowed by year can separate them.
const char* const TwoGames = "[Event \"Spring\"]\n[White \"Bergmann, A.\"]\n[Black \"Lindqvist, B.\"]\n"
                             "[Date \"1992.11.04\"]\n[Result \"1-0\"]\n[ECO \"C20\"]\n\n1. e4 e5 1-0\n\n"
                             "[Event \"Autumn\"]\n[White \"Other, C.\"]\n[Black \"Bergmann, A.\"]\n"
                             "[Date \"1995.01.02\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n";

// Two set-up positions, each solved by a mate; the first needs two white moves with a black reply
// between them.
const char* const Tactics = "[Event \"Back rank\"]\n[SetUp \"1\"]\n"
                            "[FEN \"r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1\"]\n\n1. Re8+ Rxe8 2. Rxe8# *\n\n"
                            "[Event \"Again\"]\n[SetUp \"1\"]\n[FEN \"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\"]\n\n"
                            "1. Ra8# *\n\n";

class DatabaseLink : public ShellTest {
protected:
    // Documents folder under the fixture's home, where the tests expect the autosave ring and the
    // training positions.
    std::filesystem::path docs;

    // The folder is created before the program is made, so it exists when the program starts.
    // animation and autoAnswer are set after start(), so they override whatever start-up loaded.
    void startProgram()
    {
        docs = home / "docs";
        std::filesystem::create_directories(docs);
        makeProgram();
        ASSERT_TRUE(start());
        app->general.animation = 0;
        app->general.autoAnswer = 0;
    }
    // Restarts the program on the same home (the settings written at exit).
    void restart()
    {
        // Exit comes before shutdown so the settings are written. resetAll clears the fixture's
        // objects before a new program is built on the same home.
        window->command(cmd::Exit);
        program->shutdown();
        resetAll();
        makeProgram();
        ASSERT_TRUE(start());
    }
    void play(std::initializer_list<const char*> moves)
    {
        // Each move is read in coordinate notation against the current position. The assertion
        // ends the helper at the first move that cannot be read.
        for (const char* m : moves) {
            const CMove move = readCoordinate(program->flow().position(), m);
            ASSERT_NE(move, NoMove) << m;
            program->flow().onUserMove(move, true);
        }
    }
    std::string messages() const
    {
        // Joins the text of every dialog shown so far, one per line, so a test can search for a
        // phrase anywhere in them.
        std::string text;
        for (const auto& s : dialogs.shown())
            text += s.text + "\n";
        return text;
    }
    // Needs at least one form to have been shown, since back() on an empty list is undefined.
    const FormDialog& lastForm() const { return dialogs.formsShown().back(); }
    std::filesystem::path database(const std::string& name, const std::string& text)
    {
        writeFile(docs / name, text);
        return docs / name;
    }
};

TEST_F(DatabaseLink, EveryDatabaseCommandHasItsHandler)
{
    startProgram();
    // rfind with position 0 is a prefix test: no handler name may start with "notBuiltYet".
    // find(id) is expected to return an entry for each id.
    for (int id : {cmd::SaveGame, cmd::ReplaceGame, cmd::SelectDatabase, cmd::LoadGame, cmd::NextGame,
             cmd::PreviousGame, cmd::GameDetails, cmd::Training})
        EXPECT_EQ(program->commands().find(id)->handlerName.rfind("notBuiltYet", 0), std::string::npos) << id;
}

TEST_F(DatabaseLink, SavesIntoANewDatabaseAndLoadsItBack)
{
    startProgram();
    play({"e2e4", "e7e5", "g1f3"});
    const auto file = docs / "new.pgn";
    // Answers are queued before the command runs: first the save dialog's choice of a new
    // database, then the file name for the file chooser.
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::NewDatabase));
    files.pushAnswer(file.string());
    window->command(cmd::SaveGame);
    EXPECT_NE(readFile(file).find("1. e4 e5 2. Nf3"), std::string::npos);
    // The new file does not become the current database.
    EXPECT_TRUE(program->databases().database().fileName().empty());

    // "Select database..." opens it and then "Load game...": a row chosen
    // on "Games" is loaded when the dialog closes.
    window->command(cmd::NewGame);
    // The file name answers the database chooser, then the games dialog picks row "1" and closes
    // with Ok.
    files.pushAnswer(file.string());
    DialogAnswer choose = DialogAnswer::of(Answer::Ok);
    choose.choices = {{GamesForm::List, "1"}};
    dialogs.pushAnswer(choose);
    window->command(cmd::SelectDatabase);
    // The position after 1. e4 e5 2. Nf3 with Black to move shows the saved game was read back.
    EXPECT_EQ(program->fen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    std::string recent;
    app->settings().getString(SettingName::MostRecentDatabase, recent);
    EXPECT_EQ(recent, file.string());
}

TEST_F(DatabaseLink, TheGamesDialogFindsByPlayerAndYearAndDeletes)
{
    startProgram();
    const auto file = database("two.pgn", TwoGames);
    program->databases().openDatabase(file.string());

    // Rows come from the index on demand; "Find" with a player and a year
    // narrows the list once "Filter" is on.
    DialogAnswer find = DialogAnswer::of(Answer::Ok);
    // Choices apply in order: go to Find, fill in the player and the year, return to Games, turn
    // Filter on, then pick the row.
    find.choices = {{GamesForm::FindPage, "Find"}, {GamesForm::FindWhite, "berg"}, {GamesForm::FindYearFrom, "1995"},
        {GamesForm::GamesPage, "Games"}, {GamesForm::Filter, "on"}, {GamesForm::List, "Other, C."}};
    dialogs.pushAnswer(find);
    window->command(cmd::LoadGame);
    const FormDialog& form = lastForm();
    EXPECT_EQ(form.control(GamesForm::List)->rowCount, 2);
    EXPECT_EQ(form.control(GamesForm::FileName)->text, file.string());
    EXPECT_EQ(program->flow().game().white(), "Other, C.");
    EXPECT_EQ(program->databases().browsing().shownList(program->databases().database()).size(), 1u);

    // "Info" deletes the selected game after the question.
    DialogAnswer info = DialogAnswer::ofControl(GamesForm::Delete);
    info.choices = {{GamesForm::InfoPage, "Info"}};
    dialogs.pushAnswer(info);
    // Yes answers "Are you sure?" and Cancel then closes the dialog.
    dialogs.pushAnswer(Answer::Yes);
    dialogs.pushAnswer(Answer::Cancel);
    window->command(cmd::LoadGame);
    EXPECT_NE(messages().find("Are you sure?"), std::string::npos);
    // The deleted second game is gone from the file while the first one remains.
    EXPECT_EQ(readFile(file).find("Other, C."), std::string::npos);
    EXPECT_NE(readFile(file).find("Lindqvist"), std::string::npos);
}

TEST_F(DatabaseLink, TheMovesPageTellsWhenTheFileChangedMeanwhile)
{
    startProgram();
    const auto file = database("two.pgn", TwoGames);
    program->databases().openDatabase(file.string());
    // Another program rewrites the file while the dialog is open.
    writeFile(file, std::string(TwoGames) + "\n");
    DialogAnswer moves = DialogAnswer::of(Answer::Ok);
    moves.choices = {{GamesForm::MovesPage, "Moves"}};
    dialogs.pushAnswer(moves);
    dialogs.pushAnswer(Answer::Ok);
    window->command(cmd::LoadGame);
    EXPECT_NE(messages().find("Could not load game."), std::string::npos);
    // Nothing was loaded and nothing written over.
    EXPECT_EQ(program->flow().game().white(), "");
    EXPECT_EQ(readFile(file), std::string(TwoGames) + "\n");

    // The file vanishes while the dialog is open: deleting says so and
    // makes no file.
    program->databases().openDatabase(file.string());
    std::filesystem::remove(file);
    DialogAnswer info = DialogAnswer::ofControl(GamesForm::Delete);
    info.choices = {{GamesForm::InfoPage, "Info"}};
    dialogs.pushAnswer(info);
    dialogs.pushAnswer(Answer::Yes);
    // Ok dismisses the not-found message and Cancel closes the dialog.
    dialogs.pushAnswer(Answer::Ok);
    dialogs.pushAnswer(Answer::Cancel);
    window->command(cmd::LoadGame);
    EXPECT_NE(messages().find("File not found " + file.string()), std::string::npos) << messages();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DatabaseLink, ReplacesTheSelectedGameAfterTheQuestion)
{
    startProgram();
    const auto file = database("two.pgn", TwoGames);
    program->databases().openDatabase(file.string());
    // Index 0 loads the first game in the file.
    ASSERT_TRUE(program->databases().loadNeighbourGame(0));
    EXPECT_EQ(program->flow().game().white(), "Bergmann, A.");
    play({"g1f3"});
    // Replace first shows "Game details", answered with Ok; Yes then answers the replace question,
    // which names game 1 by its players and event.
    dialogs.pushAnswer(Answer::Ok); // "Game details"
    dialogs.pushAnswer(Answer::Yes);
    window->command(cmd::ReplaceGame);
    EXPECT_NE(
        messages().find("Replace game 1 (Bergmann, A. - Lindqvist, B., Spring) by current game?"), std::string::npos);
    EXPECT_NE(readFile(file).find("2. Nf3"), std::string::npos);
    // The other game is still in the file after the replacement.
    EXPECT_NE(readFile(file).find("Other, C."), std::string::npos);
}

TEST_F(DatabaseLink, AFullDiskWhileSavingIsToldAndTheFileKeepsItsGames)
{
    startProgram();
    const auto file = database("two.pgn", TwoGames);
    program->databases().openDatabase(file.string());
    play({"e2e4", "e7e5"});
    dialogs.pushAnswer(DialogAnswer::ofControl(SaveDialog::CurrentDatabase));
    {
        // The limit lasts only while full is in scope, so it covers the save and not the reads
        // below. It is set just above the size of the existing database.
        test::CFileSizeLimit full(std::string(TwoGames).size() + 10);
        window->command(cmd::SaveGame);
    }
    EXPECT_NE(messages().find("The game was not saved"), std::string::npos);
    // The file is byte for byte unchanged, the game keeps its three-ply counter after two moves,
    // and the index still lists two entries.
    EXPECT_EQ(readFile(file), TwoGames);
    EXPECT_EQ(program->flow().plyCounter(), 3);
    EXPECT_EQ(program->databases().database().entries().size(), 2u);
}

TEST_F(DatabaseLink, GameDetailsWritesTheFieldsBack)
{
    startProgram();
    play({"e2e4"});
    DialogAnswer details = DialogAnswer::of(Answer::Cancel);
    // Choices are keyed by numeric control ids. Although the dialog answers Cancel, the test
    // expects the entered fields on the game.
    details.choices = {{350, "Anna"}, {252, "Boris"}, {254, "Open"}, {364, "1-0"}};
    dialogs.pushAnswer(details);
    window->command(cmd::GameDetails);
    const CGame& game = program->flow().game();
    EXPECT_EQ(game.white(), "Anna");
    EXPECT_EQ(game.black(), "Boris");
    EXPECT_EQ(game.event(), "Open");
    EXPECT_EQ(game.getTag("Result"), "1-0");
    // The defaults were applied on opening: the date is there.
    EXPECT_FALSE(game.getTag("Date").empty());
}

TEST_F(DatabaseLink, TheRingKeepsEveryAddedMoveAndRestoresTheLastGame)
{
    startProgram();
    play({"d2d4", "d7d5", "c2c4"});
    const auto ring = docs / "qmautosave.pgn";
    // Each move written with its thinking time in the comment before it.
    EXPECT_NE(readFile(ring).find(" c4 "), std::string::npos);
    EXPECT_NE(readFile(ring).find("[Time \""), std::string::npos);
    // The restart goes through Exit, so the position after d4 d5 c4 must come back from the ring.
    restart();
    EXPECT_EQ(program->fen(), "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2");
}

TEST_F(DatabaseLink, ARingThatCannotBeWrittenIsToldOnceAndTheGameStays)
{
    // A file without write permission is refused by the super-user too.
    startProgram();
    play({"e2e4"});
    const std::string before = readFile(docs / "qmautosave.pgn");
    ::chmod(docs.c_str(), 0555);
    ::chmod((docs / "qmautosave.pgn").c_str(), 0444);
    // Dialogs are cleared so the count below covers only the moves made after the permissions
    // changed.
    dialogs.clearShown();
    play({"e7e5", "g1f3"});
    ::chmod(docs.c_str(), 0755);
    int told = 0;
    for (const auto& s : dialogs.shown())
        told += s.text.find("could not be autosaved") != std::string::npos;
    // Both moves fail to autosave, yet the message must appear exactly once.
    EXPECT_EQ(told, 1);
    // Both moves still count: the ply counter reaches 4 after three half-moves.
    EXPECT_EQ(program->flow().plyCounter(), 4);
    EXPECT_EQ(readFile(docs / "qmautosave.pgn"), before);
}

TEST_F(DatabaseLink, TrainingRefusesAWrongMovePlaysTheReplyAndRemembersThePlace)
{
    startProgram();
    writeFile(docs / "qmtactics.pgn", Tactics);
    // The queued Ok dismisses the notice shown while the positions load.
    dialogs.pushAnswer(Answer::Ok); // Loading training-positions from qmtactics.pgn!
    window->command(cmd::Training);
    ASSERT_TRUE(app->trainingRunning);
    EXPECT_TRUE(window->menuChecked(cmd::Training));

    // No declines the offered help; the wrong move is taken back, leaving the starting position.
    dialogs.pushAnswer(Answer::No);
    play({"h2h3"});
    EXPECT_NE(messages().find("Sorry wrong move. Do you need help?"), std::string::npos);
    EXPECT_EQ(program->fen(), "r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1");

    play({"e2e8"});
    window->advance(200);
    // After Re8+ the program plays Rxe8 itself, leaving White to move.
    EXPECT_EQ(program->fen(), "4r1k1/5ppp/8/8/8/8/5PPP/4R1K1 w - - 0 2");
    // Both answers are queued before the mating move: Ok for the mate, Yes to go on to the next
    // position.
    dialogs.pushAnswer(Answer::Ok); // the mate
    dialogs.pushAnswer(Answer::Yes); // Solution found! Continue with next position?
    play({"e1e8"});
    window->advance(200);
    EXPECT_EQ(program->fen(), "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");

    // Switching training off stores the database and the position index; 1 is the second position,
    // the one reached last.
    window->command(cmd::Training);
    EXPECT_FALSE(app->trainingRunning);
    const CTrainingPlace place = readTrainingPlace(app->settings());
    EXPECT_EQ(place.database, (docs / "qmtactics.pgn").string());
    EXPECT_EQ(place.position, 1);
}

TEST_F(DatabaseLink, TheShippedPositionsAreInstalledOnTheFirstStart)
{
    startProgram();
    const auto shipped = platform->resourceFolder() / "tactics" / "qmtactics.pgn";
    // The check is skipped when the resource folder has no shipped file.
    if (!std::filesystem::exists(shipped))
        GTEST_SKIP() << "no shipped positions";
    EXPECT_EQ(readFile(docs / "qmtactics.pgn"), readFile(shipped));
}

} // namespace
