/*
 * Tests a PGN database that indexes a file into byte ranges, one per game, reads games by number,
 * steps through them with wrap-around, and deletes, replaces or appends games. Rewrites go through
 * a temporary file and a backup name, and the tests check that after a real failure, a failure
 * injected at any step, a kill part way, or writers in other processes, the file keeps every game
 * and no .tmp or .bak file stays. Errors are read back through getError, which the fixture joins
 * into "code text". Most tests write games built by gameText, open the file, act, and compare the
 * bytes on disk.
 */
#include "database/Database.h"

#include "app/settings/FileLock.h"

#include "game/Game.h"
#include "game/PgnReader.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Reads the whole file as raw bytes, so the comparisons see line ends and every byte exactly.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const fs::path& file, const std::string& text)
{
    // Binary and truncating, so the file holds exactly text with its \r\n line ends.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A small game with tags that tell it apart.
std::string gameText(int i, const std::string& event = "Club ch")
{
    // Game i has White "Player i", round i+1 and year 1990 + i%10; for i = 3 the date is
    // "1993.01.01", as IndexRangesTileTheFile expects. Passing another event makes a game that
    // differs in bytes but keeps its White.
    return "[Event \"" + event + "\"]\r\n[Site \"Here\"]\r\n[Date \"199" + std::to_string(i % 10)
        + ".01.01\"]\r\n[Round \"" + std::to_string(i + 1) + "\"]\r\n[White \"Player " + std::to_string(i)
        + "\"]\r\n[Black \"Other\"]\r\n[Result \"1-0\"]\r\n[ECO \"C20\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6 1-0\r\n\r\n";
}

// For example databaseText(3) holds games 0 to 2, with Whites "Player 0" to "Player 2".
std::string databaseText(int games)
{
    std::string text;
    for (int i = 0; i < games; ++i)
        text += gameText(i);
    return text;
}

// Parses one game as the tests' reader does and gives it the database's output options, so its
// toText is the text a replace or append writes, as ReplaceKeepsTheNumber checks.
std::unique_ptr<CGame> parse(const std::string& text)
{
    CPgnReader reader;
    std::istringstream in(text);
    std::int64_t next = 0;
    std::unique_ptr<CGame> game;
    EXPECT_TRUE(reader.readGame(in, 0, next, game)) << text;
    if (game)
        game->setOutputOptions(DatabaseOutputOptions);
    return game;
}

// Every game of the file, as the White names in file order.
std::vector<std::string> whites(CDatabase& db)
{
    std::vector<std::string> names;
    for (const auto& e : db.entries())
        names.emplace_back(e.white());
    return names;
}

// The Whites of an unchanged databaseText(games), to compare with whites.
std::vector<std::string> playerNames(int games)
{
    std::vector<std::string> names;
    for (int i = 0; i < games; ++i)
        names.push_back("Player " + std::to_string(i));
    return names;
}

class Database : public ::testing::Test {
protected:
    // Joining code and text lets one comparison check both; no error reads "0 ".
    std::string error(CDatabase& db)
    {
        std::int32_t code = 0;
        std::string text;
        db.getError(code, text);
        return std::to_string(code) + " " + text;
    }

    // The temporary files of the database's rewrites left in its folder.
    int temporaryFiles(const std::string& name)
    {
        // Files are counted by the prefix "<name>.tmp", so a temporary name with anything after
        // .tmp is counted too.
        const std::string prefix = fs::path(name).filename().string() + ".tmp";
        int count = 0;
        for (const auto& e : fs::directory_iterator(fs::path(name).parent_path()))
            count += e.path().filename().string().rfind(prefix, 0) == 0;
        return count;
    }

    // Each test gets its own temporary folder; games.pgn inside it does not exist until a test
    // writes it.
    test::CTempDir temp{"qm-db"};
    const fs::path dir = temp.path();
    const std::string file = (dir / "games.pgn").string();
    CPgnReader reader;
};

} // namespace

// Opening a missing file fails with code 1 and the name, yet keeps the name; reads and deletes on
// the empty index then fail without creating a temporary file.
TEST_F(Database, MissingFileFailsAndKeepsTheName)
{
    CDatabase db(reader);
    EXPECT_FALSE(db.open(file));
    EXPECT_EQ(error(db), "1 File not found " + file);
    EXPECT_EQ(db.fileName(), file);
    EXPECT_TRUE(db.entries().empty());
    EXPECT_EQ(db.game(0), nullptr);
    EXPECT_FALSE(db.deleteGame(0));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    // A folder is not a database either.
    EXPECT_FALSE(db.open(dir.string()));
    EXPECT_EQ(error(db), "1 File not found " + dir.string());
}

// An empty file opens with no entries; stepping and deleting then give null or false.
TEST_F(Database, EmptyFileHasNoGames)
{
    writeBytes(file, "");
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    EXPECT_TRUE(db.entries().empty());
    EXPECT_EQ(db.game(0), nullptr);
    EXPECT_EQ(db.nextGame(), nullptr);
    EXPECT_EQ(db.previousGame(), nullptr);
    EXPECT_FALSE(db.deleteCurrentGame());
}

// The leading comment line belongs to game 0: ranges start at 0, each starts where the one before
// ended, and the last ends at the file size, so no byte lies outside a game. Only later games must
// begin at a tag bracket.
TEST_F(Database, IndexRangesTileTheFile)
{
    const std::string text = "; a comment line before the games\r\n\r\n" + databaseText(5);
    writeBytes(file, text);
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    ASSERT_EQ(db.entries().size(), 5u);
    EXPECT_EQ(whites(db), playerNames(5));
    std::uint32_t expectedStart = 0;
    for (const auto& e : db.entries()) {
        EXPECT_EQ(e.start, expectedStart);
        // number is the entry's position in the index.
        EXPECT_EQ(e.number, std::int32_t(&e - db.entries().data()));
        if (e.number > 0) {
            EXPECT_EQ(text[e.start], '[');
        }
        expectedStart = std::uint32_t(e.end);
    }
    EXPECT_EQ(db.entries().back().end, std::int32_t(text.size()));
    const auto& e = db.entries()[3];
    EXPECT_EQ(e.black(), "Other");
    EXPECT_EQ(e.date(), "1993.01.01");
    EXPECT_EQ(e.event(), "Club ch");
    EXPECT_EQ(e.eco(), "C20");
    EXPECT_EQ(e.site(), "Here");
    EXPECT_EQ(e.result(), "1-0");
}

TEST_F(Database, ReadingAndStepping)
{
    writeBytes(file, databaseText(3));
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    auto g = db.game(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->white(), "Player 1");
    // game(i) moves the current index only when it succeeds; 3 and -1 are out of range, return
    // null and leave it at 1.
    EXPECT_EQ(db.currentIndex(), 1u);
    EXPECT_EQ(db.game(3), nullptr);
    EXPECT_EQ(db.game(-1), nullptr);
    EXPECT_EQ(db.currentIndex(), 1u);
    EXPECT_EQ(db.nextGame()->white(), "Player 2");
    EXPECT_EQ(db.nextGame()->white(), "Player 0"); // wraps
    // From game 0, previousGame wraps the other way, to the last game, then steps back to 1.
    EXPECT_EQ(db.previousGame()->white(), "Player 2");
    EXPECT_EQ(db.previousGame()->white(), "Player 1");
    // readGameHere reads at the position left by the last read.
    EXPECT_EQ(db.readGameHere()->white(), "Player 1");
}

// The broken game still gets an entry with its tags, though its moves cannot be parsed: game(1)
// gives null with code 6, and the game after it still reads.
TEST_F(Database, GamesTheReaderCannotParseAreStillIndexed)
{
    std::string broken = "[Event \"Broken\"]\r\n[White \"Illegal\"]\r\n\r\n1. e4 e5 2. Ke3 Qh4 3. Nxz9 *\r\n\r\n";
    writeBytes(file, gameText(0) + broken + gameText(2));
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    ASSERT_EQ(db.entries().size(), 3u);
    EXPECT_EQ(db.entries()[1].white(), "Illegal");
    EXPECT_EQ(db.game(1), nullptr);
    EXPECT_EQ(error(db), "6 Error while parsing");
    ASSERT_NE(db.game(2), nullptr);
    EXPECT_EQ(db.game(2)->white(), "Player 2");
}

// A new database reports code 0 with empty text. Codes 1 to 3 add the argument to their text, 4 to
// 8 do not, and any other code, negatives too, is "Unknown error". The "100% %s" case shows the
// argument is added as it stands, not used as a format.
TEST_F(Database, ErrorCodesAndTexts)
{
    CDatabase db(reader);
    EXPECT_EQ(error(db), "0 ");
    struct Case {
        std::int32_t code;
        const char* argument;
        const char* expected;
    } cases[] = {
        {0, "", "0 "},
        {1, "a.pgn", "1 File not found a.pgn"},
        {2, "a.pgn.tmp", "2 Could not open for writing a.pgn.tmp"},
        {3, "b.pgn", "3 Could not open for appending b.pgn"},
        {4, "", "4 Error while reading"},
        {5, "", "5 Error while writing"},
        {6, "", "6 Error while parsing"},
        {7, "", "7 Seek failed"},
        {8, "", "8 Out of memory"},
        {9, "x", "9 Unknown error"},
        {12, "x", "12 Unknown error"},
        {-3, "x", "-3 Unknown error"},
        {1, "100% %s", "1 File not found 100% %s"},
    };
    for (const auto& c : cases) {
        db.setError(c.code, c.argument);
        EXPECT_EQ(error(db), c.expected);
    }
    EXPECT_EQ(db.toString(), "CDatabase::toString() not yet implemented");
    std::ostringstream out;
    db.toFile(out);
    EXPECT_EQ(out.str(), "CDatabase::toFile() not yet implemented");
}

TEST_F(Database, DeleteKeepsEveryOtherByte)
{
    const std::string text = databaseText(4);
    struct Case {
        int game;
        std::vector<std::string> left;
        std::uint32_t current;
    } cases[] = {
        {0, {"Player 1", "Player 2", "Player 3"}, 0}, {2, {"Player 0", "Player 1", "Player 3"}, 2},
        {3, {"Player 0", "Player 1", "Player 2"}, 3}, // past the end: the new count
    };
    // Each case starts from a fresh copy of the four games, so the deletes do not build on each
    // other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        writeBytes(file, text);
        CDatabase db(reader);
        ASSERT_TRUE(db.open(file));
        // The range is copied before the delete, because the index changes afterwards.
        const auto range = db.entries()[std::size_t(c.game)];
        ASSERT_NE(db.game(c.game), nullptr);
        ASSERT_TRUE(db.deleteCurrentGame()) << error(db);
        // The file must be the bytes before and after the deleted range, joined.
        EXPECT_EQ(readBytes(file), text.substr(0, range.start) + text.substr(std::size_t(range.end)));
        EXPECT_EQ(whites(db), c.left);
        EXPECT_EQ(db.currentIndex(), c.current);
        EXPECT_FALSE(fs::exists(file + ".tmp"));
        EXPECT_FALSE(fs::exists(file + ".bak"));
    }
}

// A stale .bak from an earlier run does not stop the replace, and is gone afterwards; the new text
// goes where game 1's range was and the entry keeps number 1.
TEST_F(Database, ReplaceKeepsTheNumber)
{
    const std::string text = databaseText(3);
    writeBytes(file, text);
    writeBytes(file + ".bak", "left over from an earlier run");
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    const auto range = db.entries()[1];
    auto replacement = parse(gameText(7, "Replaced"));
    ASSERT_TRUE(db.replaceGame(1, *replacement)) << error(db);
    EXPECT_EQ(
        readBytes(file), text.substr(0, range.start) + replacement->toText() + text.substr(std::size_t(range.end)));
    ASSERT_EQ(db.entries().size(), 3u);
    EXPECT_EQ(db.entries()[1].white(), "Player 7");
    EXPECT_EQ(db.entries()[1].event(), "Replaced");
    EXPECT_EQ(db.entries()[1].number, 1);
    EXPECT_FALSE(fs::exists(file + ".bak"));
    // The current game names the replaced one after replaceCurrentGame.
    ASSERT_NE(db.game(2), nullptr);
    auto again = parse(gameText(8));
    // replaceCurrentGame acts on the game last read by game(2), and the current index stays on it.
    ASSERT_TRUE(db.replaceCurrentGame(*again));
    EXPECT_EQ(db.currentIndex(), 2u);
    EXPECT_EQ(db.game(2)->white(), "Player 8");
}

TEST_F(Database, RealFailuresLeaveTheFileAsItWas)
{
    const std::string text = databaseText(3);
    writeBytes(file, text);
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    // The error is reset so each block checks only what its own failure records.
    db.setError(0, "");

    // The temporary file cannot be created: beside a file whose name is as
    // long as a name may be, its name would be too long.
    {
        // 251 characters plus ".pgn" make a 255-character name; ".tmp" would take the temporary
        // file's name to 259.
        const std::string longName = (dir / (std::string(251, 'g') + ".pgn")).string();
        writeBytes(longName, text);
        CDatabase other(reader);
        ASSERT_TRUE(other.open(longName));
        EXPECT_FALSE(other.deleteGame(1));
        EXPECT_EQ(error(other), "2 Could not open for writing " + longName + ".tmp");
        EXPECT_EQ(readBytes(longName), text);
        EXPECT_EQ(whites(other), playerNames(3));
        fs::remove(longName);
    }

    // The database file cannot take its backup name: no error of its own,
    // the file is indexed again and no temporary file stays.
    db.setError(0, "");
    // A folder with an entry in it takes the backup name, so the database file cannot be renamed
    // to it.
    fs::create_directories(file + ".bak/keep");
    EXPECT_FALSE(db.deleteGame(1));
    EXPECT_EQ(error(db), "0 ");
    EXPECT_EQ(readBytes(file), text);
    EXPECT_EQ(whites(db), playerNames(3));
    // The failed rewrite leaves the database open, with its three games still indexed.
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(temporaryFiles(file), 0);
    // The next rewrite works.
    fs::remove_all(file + ".bak");
    EXPECT_TRUE(db.deleteGame(1));
    EXPECT_EQ(whites(db), (std::vector<std::string>{"Player 0", "Player 2"}));
    EXPECT_EQ(temporaryFiles(file), 0);
}

namespace {

// Fails a rewrite at one chosen step: injectFailure answers true only for that step, and reached
// records that the rewrite got that far, so no case passes by failing at an earlier step.
class FailingDatabase : public CDatabase {
public:
    FailingDatabase(CPgnReader& reader, RewriteStep step)
        : CDatabase(reader)
        , m_step(step)
    {
    }
    bool reached = false;

protected:
    bool injectFailure(RewriteStep step) override
    {
        if (step != m_step)
            return false;
        reached = true;
        return true;
    }

private:
    RewriteStep m_step;
};

} // namespace

// Each step of a delete and a replace is failed in turn. Whatever the step, the file keeps its
// bytes, the index its four games, the current game stays 2 and readable where the last read left
// it, and no .tmp or .bak stays. Failed renames record no error (code 0); only the create step's
// message names a file, the temporary one.
TEST_F(Database, InjectedFailureAtEveryStepLosesNothing)
{
    using Step = CDatabase::RewriteStep;
    const std::string text = databaseText(4);
    struct Case {
        const char* what;
        Step step;
        const char* error; // what getError reports afterwards
    } cases[] = {
        {"create temporary", Step::CreateTemporary, "2 Could not open for writing "},
        {"copy before", Step::CopyBefore, "4 Error while reading"},
        {"write game", Step::WriteGame, "5 Error while writing"},
        {"copy after", Step::CopyAfter, "4 Error while reading"},
        {"sync temporary", Step::SyncTemporary, "5 Error while writing"},
        {"rename to backup", Step::RenameToBackup, "0 "},
        {"rename to database", Step::RenameToDatabase, "0 "},
    };
    for (bool replace : {false, true}) {
        for (const auto& c : cases) {
            if (c.step == Step::WriteGame && !replace)
                continue; // a delete writes no game
            SCOPED_TRACE(std::string(c.what) + (replace ? " (replace)" : " (delete)"));
            writeBytes(file, text);
            // A .tmp from the case before is removed, so the final count is this case's alone.
            fs::remove(file + ".tmp");
            FailingDatabase db(reader, c.step);
            ASSERT_TRUE(db.open(file));
            auto replacement = parse(gameText(9));
            ASSERT_NE(db.game(2), nullptr);
            // Game 2 is read first so both operations act on it as the current game.
            EXPECT_FALSE(replace ? db.replaceCurrentGame(*replacement) : db.deleteCurrentGame());
            EXPECT_TRUE(db.reached);
            std::string expected = c.error;
            if (c.step == Step::CreateTemporary)
                expected += file + ".tmp";
            EXPECT_EQ(error(db), expected);
            EXPECT_EQ(readBytes(file), text);
            EXPECT_EQ(whites(db), playerNames(4));
            EXPECT_EQ(db.currentIndex(), 2u);
            EXPECT_EQ(db.readGameHere()->white(), "Player 2");
            EXPECT_FALSE(fs::exists(file + ".bak"));
            EXPECT_EQ(temporaryFiles(file), 0) << "a failed rewrite leaves no temporary file";
        }
    }
}

// A backup with no database file beside it is the state between the two renames; open puts it back
// as the database and the backup is gone. The temporary file holds two games, so the three found
// show open did not take it.
TEST_F(Database, OpenRestoresTheBackupLeftBetweenTheRenames)
{
    const std::string text = databaseText(3);
    writeBytes(file + ".bak", text);
    writeBytes(file + ".tmp", databaseText(2)); // half-way state: never used
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    EXPECT_EQ(whites(db), playerNames(3));
    EXPECT_EQ(readBytes(file), text);
    EXPECT_FALSE(fs::exists(file + ".bak"));
}

// A child process rewrites the file without end and is killed at a different moment in each of 12
// rounds; the parent then checks that all six players are still there and every entry parses.
TEST_F(Database, KilledInTheMiddleOfRewritesLosesNoGame)
{
    constexpr int Games = 6;
    writeBytes(file, databaseText(Games));
    bool rewritten = false; // some round got far enough to change the file
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // The child reports its first finished rewrite, so the kill below
        // always falls after it, however slowly the machine runs.
        int ready[2];
        // The child writes one byte on its second pass (k == 1), after one whole rewrite, and the
        // parent waits for it before it kills.
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // Rewrites without end: each game in turn is replaced by a version
            // with the same White and another event, or deleted and appended.
            CPgnReader childReader;
            CDatabase db(childReader);
            for (int k = 0;; ++k) {
                // If the byte cannot be written the child exits with 7, which the check after the
                // kill reports.
                if (k == 1 && ::write(ready[1], "r", 1) != 1)
                    ::_exit(7);
                if (!db.open(file))
                    ::_exit(3);
                // Pass k rewrites game k mod 6; the event "Version k" changes its bytes while
                // White stays "Player n", so the search by White still finds it.
                int n = k % Games;
                auto g = parse(gameText(n, "Version " + std::to_string(k)));
                std::size_t i = 0;
                while (i < db.entries().size() && db.entries()[i].white() != "Player " + std::to_string(n))
                    ++i;
                // Every third pass appends the new version, reopens so the index sees it, then
                // deletes the old one still at i; other passes replace in place. Exit codes 3 to 6
                // tell which call failed.
                if (k % 3 == 0) {
                    if (!db.appendGame(file, *g) || !db.open(file))
                        ::_exit(4);
                    if (!db.deleteGame(std::int64_t(i)))
                        ::_exit(5);
                } else if (!db.replaceGame(std::int64_t(i), *g)) {
                    ::_exit(6);
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        pollfd first{ready[0], POLLIN, 0};
        // Waits up to 60 seconds for the byte; started is false on a timeout or failed read. The
        // sleep after it grows by 3.1 ms a round, from 0 to 34.1 ms, so the kill falls at
        // different points.
        const bool started = ::poll(&first, 1, 60000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(useconds_t(round * 3100));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have died from the signal; a normal exit means one of its calls failed,
        // and its code says which.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);
        ASSERT_TRUE(started) << "the child finished no rewrite";
        CDatabase db(reader);
        ASSERT_TRUE(db.open(file));
        std::vector<std::string> names = whites(db);
        // An append that was cut off before its delete leaves one game twice;
        // none may be missing.
        for (const auto& name : playerNames(Games))
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        for (std::size_t i = 0; i < db.entries().size(); ++i)
            EXPECT_NE(db.game(std::int64_t(i)), nullptr) << i;
        // rewritten shows some round changed the file, so the test cannot pass with kills that
        // came before any rewrite reached the disk.
        rewritten = rewritten || readBytes(file) != databaseText(Games);
        // Start the next round from a clean file.
        writeBytes(file, databaseText(Games));
        fs::remove(file + ".tmp");
        fs::remove(file + ".bak");
    }
    EXPECT_TRUE(rewritten);
}

// Once the file is removed, swapped for another, or grown behind the database's back, the next
// read fails, code 1 with the name or code 4, and every later read or write fails too, until the
// database is opened again.
TEST_F(Database, FileThatVanishesOrChangesFailsTheNextOperation)
{
    const std::string text = databaseText(3);
    struct Case {
        const char* what;
        void (*damage)(const std::string& file);
        const char* error;
    } cases[] = {
        {"vanished", [](const std::string& f) { fs::remove(f); }, "1 File not found "},
        {"replaced", [](const std::string& f) { fs::rename(f + ".other", f); }, "4 Error while reading"},
        {"grown", [](const std::string& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "[Event \"x\"]\n"; },
            "4 Error while reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file, text);
        writeBytes(file + ".other", databaseText(1));
        CDatabase db(reader);
        ASSERT_TRUE(db.open(file));
        c.damage(file);
        // The damaged file's bytes are taken after the damage, so the check below shows the failed
        // operations leave them.
        const bool present = fs::exists(file);
        const std::string before = present ? readBytes(file) : "";
        std::string expected = c.error;
        if (!present)
            expected += file;
        auto replacement = parse(gameText(5));
        EXPECT_EQ(db.game(0), nullptr);
        EXPECT_EQ(error(db), expected);
        // The error is cleared so the later "0 " proves the failures after it record nothing.
        db.setError(0, "");
        // Every later operation fails too, recording nothing new and touching
        // no file.
        EXPECT_EQ(db.nextGame(), nullptr);
        EXPECT_EQ(db.readGameHere(), nullptr);
        EXPECT_FALSE(db.replaceGame(0, *replacement));
        EXPECT_FALSE(db.deleteGame(1));
        EXPECT_EQ(error(db), "0 ");
        EXPECT_EQ(fs::exists(file), present);
        if (present) {
            EXPECT_EQ(readBytes(file), before);
        }
        EXPECT_FALSE(fs::exists(file + ".tmp"));
        EXPECT_FALSE(fs::exists(file + ".bak"));
        fs::remove(file + ".other");
        // Opening again starts afresh.
        if (present) {
            ASSERT_TRUE(db.open(file));
            EXPECT_NE(db.game(0), nullptr);
        }
    }
}

// appendGame writes at the end of the file without re-indexing: the open database keeps two
// entries and still reads them, and only a new open sees the third. Appending to a file that does
// not exist creates it with the game's text alone.
TEST_F(Database, AppendGame)
{
    writeBytes(file, databaseText(2));
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    auto g = parse(gameText(5));
    ASSERT_TRUE(db.appendGame(file, *g));
    EXPECT_EQ(db.entries().size(), 2u); // the index is not touched
    EXPECT_NE(db.game(1), nullptr); // and the database stays usable
    ASSERT_TRUE(db.open(file));
    EXPECT_EQ(whites(db), (std::vector<std::string>{"Player 0", "Player 1", "Player 5"}));

    const std::string other = (dir / "new.pgn").string();
    ASSERT_TRUE(db.appendGame(other, *g));
    EXPECT_EQ(readBytes(other), g->toText());

    // A write that fails part way (a full disk) is a failure, not a
    // success, and the file goes back to what it was.
    {
        const std::string before = readBytes(file);
        // The limit lets the file grow 10 bytes, less than the game's text, so the write stops
        // part way; lift restores the old limit before the checks.
        test::CFileSizeLimit full(before.size() + 10);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(db.appendGame(file, *g));
        full.lift();
        EXPECT_EQ(error(db), "5 Error while writing");
        EXPECT_EQ(readBytes(file), before);
    }

    // The missing folder makes opening for append fail, code 3 with the path.
    const std::string bad = (dir / "no-such-folder" / "x.pgn").string();
    EXPECT_FALSE(db.appendGame(bad, *g));
    EXPECT_EQ(error(db), "3 Could not open for appending " + bad);
}

// Each .pgn fixture must index into non-empty ranges from 0 without gaps; the folder is optional,
// but when it exists it must hold at least one such file.
TEST_F(Database, SharedFixturesIndexWithoutGaps)
{
    const fs::path fixtures = fs::path(QM_SHARED_DATA) / "pgn-fixtures";
    if (!fs::is_directory(fixtures))
        GTEST_SKIP() << "no shared data";
    int files = 0;
    for (const auto& item : fs::directory_iterator(fixtures)) {
        if (item.path().extension() != ".pgn")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        ++files;
        CDatabase db(reader);
        ASSERT_TRUE(db.open(item.path().string()));
        std::uint32_t start = 0;
        for (const auto& e : db.entries()) {
            EXPECT_EQ(e.start, start);
            EXPECT_GT(std::int64_t(e.end), std::int64_t(e.start));
            start = std::uint32_t(e.end);
            db.game(e.number); // parses or fails, never crashes
        }
    }
    EXPECT_GT(files, 0);
}

// With the file read-only, every writer fails with code 2 naming the database file and leaves no
// temporary file; write permission comes back after each case so the next writeBytes can replace
// the file.
TEST_F(Database, ReadOnlyFileRefusesEveryWriter)
{
    const std::string text = databaseText(3);
    struct Case {
        const char* what;
        std::function<bool(CDatabase&, CGame&)> write;
    } cases[] = {
        {"append", [&](CDatabase& db, CGame& g) { return db.appendGame(file, g); }},
        {"replace", [](CDatabase& db, CGame& g) { return db.replaceGame(1, g); }},
        {"delete", [](CDatabase& db, CGame&) { return db.deleteGame(1); }},
    };
    for (const Case& c : cases) {
        writeBytes(file, text);
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        CDatabase db(reader);
        ASSERT_TRUE(db.open(file));
        auto g = parse(gameText(7));
        EXPECT_FALSE(c.write(db, *g)) << c.what;
        EXPECT_EQ(error(db), "2 Could not open for writing " + file) << c.what;
        EXPECT_EQ(readBytes(file), text) << c.what;
        EXPECT_EQ(temporaryFiles(file), 0) << c.what;
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

// The link is relative and resolves inside dir to real/games.pgn; after a rewrite through it, the
// link is still a link and the file it names holds the change, with no .tmp or .bak beside it.
TEST_F(Database, RewriteThroughASymbolicLinkChangesTheFileItNames)
{
    struct Case {
        const char* what;
        bool replace;
        std::vector<std::string> whites;
    } cases[] = {
        {"delete", false, {"Player 0", "Player 2"}},
        {"replace", true, {"Player 0", "Player 7", "Player 2"}},
    };
    fs::create_directory(dir / "real");
    const std::string real = (dir / "real" / "games.pgn").string();
    const std::string link = (dir / "link.pgn").string();
    fs::create_symlink("real/games.pgn", link);
    for (const Case& c : cases) {
        writeBytes(real, databaseText(3));
        CDatabase db(reader);
        ASSERT_TRUE(db.open(link));
        auto g = parse(gameText(7));
        ASSERT_TRUE(c.replace ? db.replaceGame(1, *g) : db.deleteGame(1)) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(whites(db), c.whites) << c.what;
        CDatabase again(reader);
        ASSERT_TRUE(again.open(real));
        EXPECT_EQ(whites(again), c.whites) << c.what << ": the real file holds the change";
        EXPECT_EQ(temporaryFiles(real), 0);
        EXPECT_FALSE(fs::exists(real + ".bak"));
    }
}

TEST_F(Database, AWriterWaitsForTheLockThenFails)
{
    const std::string text = databaseText(3);
    writeBytes(file, text);
    struct Case {
        const char* what;
        std::function<bool(CDatabase&, CGame&)> write;
        const char* error;
    } cases[] = {
        {"append", [&](CDatabase& db, CGame& g) { return db.appendGame(file, g); }, "3 Could not open for appending "},
        {"replace", [](CDatabase& db, CGame& g) { return db.replaceGame(1, g); }, "2 Could not open for writing "},
        {"delete", [](CDatabase& db, CGame&) { return db.deleteGame(1); }, "2 Could not open for writing "},
    };
    CFileLock other; // another writer at work on the file
    // Taken with no wait, so the test stops at once if the lock cannot be had.
    ASSERT_EQ(other.lock(file, false, std::chrono::milliseconds(0)), CFileLock::Result::Locked);
    // Each writer waits the 150 ms set by setLockWait before it fails, code 3 for append and 2 for
    // the rewrites, and the file stays unchanged; after unlock a delete succeeds.
    for (const Case& c : cases) {
        CDatabase db(reader);
        db.setLockWait(std::chrono::milliseconds(150));
        ASSERT_TRUE(db.open(file));
        auto g = parse(gameText(7));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.write(db, *g)) << c.what;
        EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150)) << c.what;
        EXPECT_EQ(error(db), c.error + file) << c.what;
        EXPECT_EQ(readBytes(file), text) << c.what;
    }
    other.unlock();
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    EXPECT_TRUE(db.deleteGame(1));
}

TEST_F(Database, ConcurrentWritersLoseAndMixNoGame)
{
    // Processes append games of their own and delete some of them again, all
    // on one file at once; the games nobody touched stay as they were.
    constexpr int Writers = 4, Rounds = 6, Base = 5;
    writeBytes(file, databaseText(Base));
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CPgnReader childReader;
            CDatabase db(childReader);
            db.setLockWait(std::chrono::seconds(60));
            for (int r = 0; r < Rounds; ++r) {
                // 100 + w*10 + r keeps each writer's players apart: writer 2 in round 3 is Player
                // 123.
                const int number = 100 + w * 10 + r;
                auto g = parse(gameText(number, "Writer " + std::to_string(w)));
                if (!db.appendGame(file, *g))
                    ::_exit(3);
                // In odd rounds the writer holds the write lock across open and delete, so the
                // index it deletes by is taken while it holds the lock, and it deletes its game
                // from the round before. Rounds 0, 2 and 4 are deleted; 1, 3 and 5 stay, 17 games
                // in all.
                if (r % 2 == 1) {
                    // Deletes the game it appended last round.
                    if (!db.holdWriteLock(file) || !db.open(file))
                        ::_exit(4);
                    const std::string name = "Player " + std::to_string(number - 1);
                    std::size_t i = 0;
                    while (i < db.entries().size() && db.entries()[i].white() != name)
                        ++i;
                    // Not finding its own game ends the child with 5.
                    if (i == db.entries().size() || !db.deleteGame(std::int64_t(i)))
                        ::_exit(5);
                    db.releaseWriteLock();
                }
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer ended with " << status;
    }
    CDatabase db(reader);
    ASSERT_TRUE(db.open(file));
    std::vector<std::string> names = whites(db);
    std::vector<std::string> expected = playerNames(Base);
    for (int w = 0; w < Writers; ++w)
        for (int r = 1; r < Rounds; r += 2)
            expected.push_back("Player " + std::to_string(100 + w * 10 + r));
    // Sorted because the writers' games land in the order the processes happened to run.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (std::size_t i = 0; i < db.entries().size(); ++i)
        EXPECT_NE(db.game(std::int64_t(i)), nullptr) << i;
    // The five base games stay byte for byte at the head of the file.
    EXPECT_EQ(readBytes(file).substr(0, databaseText(Base).size()), databaseText(Base));
    EXPECT_EQ(temporaryFiles(file), 0);
}
