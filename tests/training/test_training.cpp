/*
 * Tests training mode: judging a user move against a stored solution tree, the training command's
 * dialogs for starting, continuing and stopping, the place kept in settings between runs, and
 * installing the shipped training file. CRecordingHost implements ITrainingHost by appending each
 * request it gets to log as text, so a test compares the exact order of calls. CScriptedDialogs
 * answers message boxes with the answers pushed beforehand, in push order. CSolution builds a
 * small tree with a main line, a variation marked with a glyph and a plain variation, and the move
 * tests run against it.
 */
#include "app/settings/RegistrySettings.h"
#include "app/training/Training.h"
#include "game/GameNode.h"
#include "platform/headless/ScriptedDialogs.h"
#include "rules/Notation.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// A host that records what training asks of the program.
struct CRecordingHost : ITrainingHost {
    // Logs the request and keeps the name only when opens is true; otherwise database is emptied,
    // so databaseOpened reports false afterwards.
    bool openTrainingDatabase(const std::string& name) override
    {
        log.push_back("open " + name);
        database = opens ? name : "";
        return opens;
    }
    void clearDatabaseName() override { database.clear(); }
    // Fails while no database is open. Step 1 advances the selected game by one, and any other
    // step is taken as the game index: "load 0" selects game 0, and a later step 1 moves it to 1.
    bool loadNeighbourGame(std::int32_t step) override
    {
        log.push_back("load " + std::to_string(step));
        if (database.empty())
            return false;
        selected = step == 1 ? selected + 1 : step;
        return true;
    }
    bool databaseOpened() const override { return !database.empty(); }
    std::string databaseName() const override { return database; }
    std::int32_t selectedGame() const override { return selected; }
    void startUserClock() override { log.push_back("clock"); }
    void clearUserClock() override { log.push_back("clock cleared"); }
    void turnBoardToSideToMove() override { log.push_back("turn"); }
    void setTrainingChecked(bool on) override { checked = on; }
    void repaintStatus() override { }
    void setTimer(int id, int ms) override { log.push_back("timer " + std::to_string(id) + " " + std::to_string(ms)); }
    void killTimer(int) override { }
    void repaintMove(CMove) override { log.push_back("piece back"); }
    void requestHint() override { log.push_back("hint"); }
    void forwardOne() override { log.push_back("reply"); }
    // Lets a test hold back the solved timer, as if an animation were still running.
    bool busy() const override { return isBusy; }

    // Set to false by a test to make opening the training database fail.
    bool opens = true;
    bool isBusy = false;
    bool checked = false;
    std::string database;
    // -1 until a game has been loaded.
    std::int32_t selected = -1;
    std::vector<std::string> log;
};

// 1. e4 (1. d4? ) (1. c4) e5 2. Nf3: the solution, a marked and a plain variation.
struct CSolution {
    // p follows only the main line, so each SAN is read in the position it is played from; d4 and
    // c4 are read before e4 is made, from the start position.
    CSolution()
    {
        CPosition p;
        p.setStartPosition();
        auto add = [&](CGameNode& parent, const char* san, int ply, std::uint8_t nag = 0) {
            CMove m = readSan(p, san);
            auto child = std::make_unique<CGameNode>(m, san, ply, "", nag);
            CGameNode* raw = child.get();
            addChild(parent, std::move(child));
            return raw;
        };
        e4 = add(root, "e4", 0);
        // NAG 2 is the PGN "?" glyph, which makes this variation a wrong answer.
        d4 = add(root, "d4", 0, 2);
        c4 = add(root, "c4", 0);
        // Moves are made only after all siblings at this ply are added, because those siblings are
        // read from the same position.
        p.makeMove(e4->move);
        e5 = add(*e4, "e5", 1);
        p.makeMove(e5->move);
        nf3 = add(*e5, "Nf3", 2);
    }
    // Ply -1 on the root puts e4 and its siblings at ply 0.
    CGameNode root{NoMove, "root", -1};
    CGameNode *e4, *d4, *c4, *e5, *nf3;
};

// Settings live in a temporary folder, so a stored training place never outlives one test.
class Training : public ::testing::Test {
protected:
    test::CTempDir temp{"qm-training"};
    CRegistrySettings settings{temp.path() / "config", CRegistrySettings::SettingsKey};
    CScriptedDialogs dialogs;
    CRecordingHost host;
    // Declared last: members are built in declaration order, and training takes settings, dialogs
    // and host, which must already exist.
    CTraining training{settings, dialogs, host, "/docs/qmtactics.pgn"};
};

} // namespace

// Table-driven: each case names the node played from, the move, the expected verdict and the child
// it should lead to.
TEST(TrainingMoves, StoredMovesAndMarkedVariations)
{
    CSolution s;
    struct Case {
        const CGameNode* at;
        CMove move;
        TrainingVerdict verdict;
        const CGameNode* child;
    } cases[] = {
        {&s.root, s.e4->move, TrainingVerdict::Accepted, s.e4},
        {&s.root, s.c4->move, TrainingVerdict::Accepted, s.c4}, // a variation without a glyph
        {&s.root, s.d4->move, TrainingVerdict::Wrong, nullptr}, // marked "?"
        {&s.root, s.nf3->move, TrainingVerdict::Wrong, nullptr},
        {s.nf3, s.e4->move, TrainingVerdict::NoSolution, nullptr}, // nothing stored
    };
    for (const Case& c : cases) {
        // The judgement carries the matching child only when the move is accepted; it is nullptr
        // for Wrong and NoSolution.
        CTrainingJudgement j = judgeTrainingMove(*c.at, c.move);
        EXPECT_EQ(j.verdict, c.verdict) << c.at->san << " " << writeCoordinate(c.move);
        EXPECT_EQ(j.child, c.child);
    }
}

// No place is stored yet, so training announces the default file, opens it and loads game 0 before
// the clock starts and the board is turned.
TEST_F(Training, FirstStartLoadsTheDefaultFileFromItsBeginning)
{
    dialogs.pushAnswer(Answer::Ok);
    training.command();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Loading training-positions from qmtactics.pgn!");
    EXPECT_EQ(dialogs.shown()[0].title, "Training");
    EXPECT_EQ(host.log, (std::vector<std::string>{"open /docs/qmtactics.pgn", "load 0", "clock", "turn"}));
    EXPECT_TRUE(training.running());
    EXPECT_TRUE(host.checked);
}

// One session followed through: a wrong move, the solution, the solved question twice, and a new
// program that continues where it stopped.
TEST_F(Training, ASessionWithAWrongAndARightMoveAndTheNextDay)
{
    CSolution s;
    dialogs.pushAnswer(Answer::Ok);
    training.command();
    // Clearing the log leaves only the session's own calls to compare.
    host.log.clear();

    // A wrong move: the piece goes back and help is offered.
    dialogs.pushAnswer(Answer::Yes);
    // A wrong move returns true here: training takes the move back itself. The right moves below
    // return false and are played the normal way.
    EXPECT_TRUE(training.userMove(s.root, s.d4->move));
    EXPECT_EQ(dialogs.shown().back().text, "Sorry wrong move. Do you need help?");
    EXPECT_EQ(host.log, (std::vector<std::string>{"piece back", "hint"}));
    host.log.clear();

    // The right one goes the normal way, and the reply follows.
    EXPECT_FALSE(training.userMove(s.root, s.e4->move));
    // The reply is not played at once. A timer is set, and firing the reply timer below produces
    // it.
    EXPECT_EQ(host.log, (std::vector<std::string>{"timer 106 100"}));
    training.timer(TrainingReplyTimer);
    EXPECT_EQ(host.log.back(), "reply");
    // Nf3 ends the stored line, so a timer is set to announce the solution instead of a reply.
    EXPECT_FALSE(training.userMove(*s.e5, s.nf3->move));
    EXPECT_EQ(host.log.back(), "timer 107 100");

    // Not while an animation runs; then the question, and on to the next.
    host.isBusy = true;
    // The count of boxes shows that a solved timer arriving while the host is busy shows no
    // question.
    const std::size_t boxes = dialogs.shown().size();
    training.timer(TrainingSolvedTimer);
    EXPECT_EQ(dialogs.shown().size(), boxes);
    host.isBusy = false;
    // Yes moves on with step 1, taking the selected game from 0 to 1.
    dialogs.pushAnswer(Answer::Yes);
    training.timer(TrainingSolvedTimer);
    EXPECT_EQ(dialogs.shown().back().text, "Solution found! Continue with next position?");
    EXPECT_EQ(host.selected, 1);

    // Solved again, and stopped there: the next session starts one further.
    dialogs.pushAnswer(Answer::No);
    // No stops training and stores the place one past the solved game: game 1 was solved, so
    // position 2.
    training.timer(TrainingSolvedTimer);
    EXPECT_FALSE(training.running());
    EXPECT_FALSE(host.checked);
    CTrainingPlace place = readTrainingPlace(settings);
    EXPECT_EQ(place.database, "/docs/qmtactics.pgn");
    EXPECT_EQ(place.position, 2);

    // The next day: a new program, asked to continue.
    CRegistrySettings nextDay{temp.path() / "config", CRegistrySettings::SettingsKey};
    CRecordingHost freshHost;
    CTraining again{nextDay, dialogs, freshHost, "/docs/qmtactics.pgn"};
    // Yes to continuing opens the stored database and loads the stored game directly, with "load
    // 2".
    dialogs.pushAnswer(Answer::Yes);
    again.command();
    EXPECT_EQ(dialogs.shown().back().text, "Do you want to continue your last training session?");
    EXPECT_EQ(freshHost.log, (std::vector<std::string>{"open /docs/qmtactics.pgn", "load 2", "clock", "turn"}));
    EXPECT_EQ(freshHost.selected, 2);
    EXPECT_TRUE(again.running());

    // The command again stops it and clears the clock.
    again.command();
    EXPECT_FALSE(again.running());
    EXPECT_EQ(freshHost.log.back(), "clock cleared");
}

// The stored place names a file that will not open. Yes answers the continue question and Ok
// answers the error box; the place is then reset to an empty name and -1.
TEST_F(Training, AnUnreadableTrainingDatabaseForgetsThePlace)
{
    storeTrainingPlace(settings, {"/gone.pgn", 4});
    host.opens = false;
    dialogs.pushAnswer(Answer::Yes);
    dialogs.pushAnswer(Answer::Ok);
    training.command();
    EXPECT_EQ(dialogs.shown().back().text, "Couldn't open last training database");
    EXPECT_FALSE(training.running());
    CTrainingPlace place = readTrainingPlace(settings);
    EXPECT_EQ(place.database, "");
    EXPECT_EQ(place.position, -1);
}

// With No, training uses the game of the database already open in the host, so no "open" appears
// in the log.
TEST_F(Training, NoToContinuingTrainsOnTheSelectedGame)
{
    storeTrainingPlace(settings, {"/old.pgn", 4});
    host.database = "/current.pgn";
    dialogs.pushAnswer(Answer::No);
    training.command();
    EXPECT_EQ(host.log, (std::vector<std::string>{"load 0", "clock", "turn"}));
    EXPECT_TRUE(training.running());
}

// The file is copied only when the target is absent. A second call keeps the user's own 4-byte
// file and still returns true; a missing source fails with an error text and creates no target.
TEST(TrainingFile, InstalledOnceAndNeverOverAFile)
{
    test::CTempDir temp{"qm-tactics"};
    const fs::path shipped = temp.path() / "shipped.pgn";
    const fs::path target = temp.path() / "docs" / "qmtactics.pgn";
    // A minimal PGN game, enough to compare file sizes.
    std::ofstream(shipped) << "[Event \"x\"]\n\n*\n\n";
    std::string error;
    EXPECT_TRUE(installTrainingFile(shipped, target, error));
    EXPECT_EQ(fs::file_size(target), fs::file_size(shipped));
    std::ofstream(target) << "mine";
    EXPECT_TRUE(installTrainingFile(shipped, target, error));
    EXPECT_EQ(fs::file_size(target), 4u);
    EXPECT_FALSE(installTrainingFile(temp.path() / "missing.pgn", temp.path() / "other.pgn", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(temp.path() / "other.pgn"));
    // Listing the folder checks that only the target remains after the copy.
    for (const auto& e : fs::directory_iterator(temp.path() / "docs"))
        EXPECT_EQ(e.path().filename(), "qmtactics.pgn"); // no temporary file left behind
}
