// The UCI bridge plug-in: reading UCI output, and whole searches against
// scripted engine processes (one that dies, one that hangs) and against
// Debian's stockfish when it is installed.
#include "engine/EngineHost.h"
#include "engines/uci/UciInfo.h"
#include "engines/uci/UciProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;
using Clock = std::chrono::steady_clock;

namespace {

// The bridge as built. Each test copies it under another name rather than loading it in place.
const fs::path BridgePath = fs::path(QM_BINARY_DIR) / "bin" / "uci" / "UciBridge.qme";

long long msSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Looks in two fixed install paths only. An empty result makes the test skip.
std::string findStockfish()
{
    for (const char* p : {"/usr/games/stockfish", "/usr/bin/stockfish"})
        if (fs::exists(p))
            return p;
    return "";
}

// A folder with copies of the bridge, each with its ".uci" file.
class BridgeFolder : public ::testing::Test {
protected:
    // The folder name holds the process id. A leftover folder with that name is removed first.
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("qm_bridge_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes NAME.qme and NAME.uci; script, when given, becomes the engine.
    std::unique_ptr<CEngineHost> bridge(const std::string& name, const std::string& commandLine,
        const std::string& script = "", const std::string& setup = "")
    {
        // With a script, the engine command is that script, written with a shell header and made
        // executable by its owner. Otherwise commandLine is used as given.
        std::string command = commandLine;
        if (!script.empty()) {
            fs::path file = m_dir / (name + ".sh");
            std::ofstream(file) << "#!/bin/sh\n" << script;
            fs::permissions(file, fs::perms::owner_all);
            command = file.string();
        }
        // NAME.uci holds the command on its first line and the setup lines after it. The copy
        // NAME.qme sits beside it. The tests expect engineName to follow this file name unless the
        // .uci stores one.
        std::ofstream(m_dir / (name + ".uci")) << command << "\n" << setup;
        fs::copy_file(BridgePath, m_dir / (name + ".qme"));
        std::unique_ptr<CEnginePlugin> plugin;
        LoadFailure failure;
        // A failed load gives null. start is left to each test, so the name can be read before any
        // engine process runs.
        if (loadEnginePlugin(m_loader, (m_dir / (name + ".qme")).string(), plugin, failure) != LoadResult::Loaded)
            return nullptr;
        return std::make_unique<CEngineHost>(std::move(plugin));
    }

    fs::path m_dir;
    // Shared by every bridge a test loads.
    CSystemLoader m_loader;
};

// Shell fragment answering the UCI handshake. The case statement it opens is closed by the text
// each test appends, usually after a 'go' branch, ending with 'esac' and 'done'.
const char* const Handshake
    = "while read -r line; do\n  case \"$line\" in\n"
      "    uci) echo 'id name Scripted UCI'; echo 'option name Hash type spin default 16 min 1 max 64'; echo uciok;;\n"
      "    isready) echo readyok;;\n";

} // namespace

TEST(UciOutput, InfoLines)
{
    struct Case {
        const char* line;
        bool hasScore;
        int score;
        bool bound;
        const char* pv;
        int depth;
    };
    // Mate in N moves becomes 30000 minus 2N-1 plies: mate 3 gives 29995 and mate 1 gives 29999.
    // Being mated in N becomes -(30000 - 2N): mate -2 gives -29996. A cp of 99999 comes out as
    // 27999, below every mate score. 'string' lines and unparsable numbers give no score, no PV
    // and depth 0.
    const Case cases[] = {
        {"depth 12 seldepth 18 multipv 1 score cp 31 nodes 5000 nps 100 pv e2e4 e7e5 g1f3", true, 31, false,
            "e2e4 e7e5 g1f3", 12},
        {"depth 9 score mate 3 pv a1a8", true, 29995, false, "a1a8", 9},
        {"depth 9 score mate -2 pv g1h1 b3b1", true, -29996, false, "g1h1 b3b1", 9},
        {"depth 1 score mate 1 pv a1a8", true, 29999, false, "a1a8", 1},
        {"depth 7 score cp -45 upperbound pv d2d4", true, -45, true, "d2d4", 7},
        {"depth 7 score cp 99999 pv e7e8Q", true, 27999, false, "e7e8Q", 7},
        {"string depth 3 score cp 5 pv e2e4", false, 0, false, "", 0},
        {"depth x score cp y pv nonsense", false, 0, false, "", 0},
        {"", false, 0, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        uci::Info info = uci::parseInfo(c.line);
        EXPECT_EQ(info.hasScore, c.hasScore);
        if (c.hasScore) {
            EXPECT_EQ(info.score, c.score);
        }
        EXPECT_EQ(info.bound, c.bound);
        EXPECT_EQ(info.pv, c.pv);
        EXPECT_EQ(info.depth, c.depth);
    }
    std::string move, ponder;
    // Without a ponder word, ponder is empty. '(none)' must clear both strings, so the values from
    // the previous call do not linger.
    uci::parseBestMove("bestmove e2e4 ponder e7e5", move, ponder);
    EXPECT_EQ(move + "/" + ponder, "e2e4/e7e5");
    uci::parseBestMove("bestmove (none)", move, ponder);
    EXPECT_EQ(move + "/" + ponder, "/");
    // Double quotes keep spaces inside one argument, and a backslash escapes a single space.
    EXPECT_EQ(uci::splitCommandLine("\"/opt/my engine/run\" -x a\\ b"),
        (std::vector<std::string>{"/opt/my engine/run", "-x", "a b"}));
}

TEST_F(BridgeFolder, EngineThatDiesMidSearch)
{
    // The script answers go with two info lines and exits without ever sending bestmove.
    auto host = bridge("Dying", "",
        std::string(Handshake)
            + "    go*) echo 'info currmove e2e4 currmovenumber 1'; echo 'info depth 3 seldepth 5 nodes 1234 score cp "
              "12 pv e2e4 e7e5'; exit 0;;\n"
              "  esac\ndone\n");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->plugin().engineName(), "Dying") << "no name stored: the file's";
    host->start(1024);
    host->exports().setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    host->exports().setLevel(1, 5, 0, 99);
    Clock::time_point start = Clock::now();
    // think must return well within 2 s of the process dying, not wait out the 5-second level.
    CSearchReport r = host->think(false);
    EXPECT_LT(msSince(start), 2000);
    EXPECT_EQ(r.pv, "") << "a dead engine's line is withdrawn";
    // The depth, node and current-move figures from the last info still reach the report. Only the
    // PV is dropped.
    EXPECT_EQ(r.depth, 3);
    EXPECT_EQ(r.selectiveDepth, 5);
    EXPECT_EQ(r.nodes, 1234u);
    EXPECT_EQ(r.currentMove, "e2e4");
    EXPECT_EQ(r.currentIndex, 1);
    EXPECT_EQ(r.rootMoves, 20); // counted by the bridge: UCI does not say
    // The next search starts the engine again (which dies again).
    r = host->think(false);
    EXPECT_EQ(r.nodes, 1234u);
    EXPECT_EQ(r.currentMove, "e2e4");
}

TEST_F(BridgeFolder, EngineThatHangs)
{
    // After one info line the script loops forever, answering neither stop nor any later command.
    auto host = bridge("Hanging", "",
        std::string(Handshake)
            + "    go*) echo 'info depth 2 score cp -7 pv d2d4'; while true; do sleep 1; done;;\n"
              "  esac\ndone\n");
    ASSERT_TRUE(host);
    host->start(1024);
    host->exports().setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

    // An analysis that ignores "stop".
    host->exports().setLevel(1, 999999, 0, 99);
    // A stop after 200 ms cannot end the hanging process. The bridge must still return within 3 s,
    // with the last PV it saw.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        host->stop();
    });
    Clock::time_point start = Clock::now();
    CSearchReport r = host->think(false);
    stopper.join();
    EXPECT_LT(msSince(start), 3000);
    EXPECT_EQ(r.pv, "d2d4");

    // A timed search with nobody to stop it.
    host->exports().setLevel(1, 1, 0, 99);
    start = Clock::now();
    r = host->think(false);
    EXPECT_LT(msSince(start), 6000);
    EXPECT_EQ(r.pv, "d2d4");
    host->exit();
}

TEST_F(BridgeFolder, MissingProgram)
{
    // The .uci names a program that does not exist. The plug-in still loads and takes its name
    // from the file.
    auto host = bridge("Nowhere", "/nonexistent/uci-engine --flag");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->plugin().engineName(), "Nowhere");
    host->start(1024);
    host->exports().setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    host->exports().setLevel(1, 1, 0, 99);
    Clock::time_point start = Clock::now();
    // Starting the missing program fails. think must then give no move, and within 2 s.
    EXPECT_EQ(host->think(false).bestMove(), "");
    EXPECT_LT(msSince(start), 2000);
}

TEST_F(BridgeFolder, Stockfish)
{
    const std::string stockfish = findStockfish();
    if (stockfish.empty())
        GTEST_SKIP() << "Debian's stockfish is not installed";
    // The line after the command is a UCI setoption asking for a single thread.
    auto host = bridge("Stockfish", stockfish, "", "setoption name Threads value 1\n");
    ASSERT_TRUE(host);
    EXPECT_NE(host->plugin().engineName().find("Stockfish"), std::string::npos);
    host->start(16 * 1024);
    const CEngineExports& e = host->exports();

    struct Case {
        const char* fen;
        int score;
        const char* best;
    };
    // Mate in one and mated in one, with the same scores the engine's own tests expect. The mated
    // side's move is not checked.
    for (const Case& c : {Case{"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 29999, "a1a8"},
             Case{"7k/8/8/8/8/1r6/r7/6K1 w - - 0 1", -29998, ""}}) {
        SCOPED_TRACE(c.fen);
        e.setPosition(c.fen);
        e.setLevel(1, 999999, 0, 8);
        CSearchReport r = host->think(false);
        EXPECT_EQ(r.score, c.score);
        // An empty best string skips the move check.
        if (*c.best) {
            EXPECT_EQ(r.bestMove(), c.best);
        }
    }

    // Moves entered after the position; stop ends an analysis.
    e.setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // e2e4 is entered after the FEN, so the best move must be Black's, with its source square on
    // rank 7.
    e.enterMove("e2e4");
    e.setLevel(1, 999999, 0, 99);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        host->stop();
    });
    Clock::time_point start = Clock::now();
    CSearchReport r = host->think(false);
    stopper.join();
    // A stop at 300 ms must end the analysis within 1.5 s of the start.
    EXPECT_LT(msSince(start), 1500);
    ASSERT_EQ(r.bestMove().size(), 4u);
    EXPECT_EQ(r.bestMove()[1], '7'); // a black move

    // Pondering waits for the hit, then the level counts.
    e.setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    e.setLevel(1, 1, 0, 99);
    std::atomic<bool> done{false};
    std::thread engineThread([&] {
        r = host->think(true);
        done = true;
    });
    // After 1.3 s of pondering at one second per move, the search must still be running.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_FALSE(done.load());
    host->ponderHit();
    engineThread.join();
    EXPECT_FALSE(r.bestMove().empty());
    host->exit();
}

TEST_F(BridgeFolder, TheEnginesBookThroughItsOptions)
{
    // Engines that record the options they are given; one offers a book
    // file and OwnBook, the other neither.
    const fs::path log = m_dir / "options.log";
    // Each go is answered at once with e2e4, and each setoption line is appended to the log. The
    // log therefore holds exactly the options sent before one search.
    const std::string answers = "    go*) echo 'info depth 1 score cp 0 pv e2e4'; echo 'bestmove e2e4';;\n"
                                "    setoption*) echo \"$line\" >> '"
        + log.string() + "';;\n  esac\ndone\n";
    // This engine offers both an OwnBook switch and a 'Book File' string option.
    const std::string withBook
        = "while read -r line; do\n  case \"$line\" in\n"
          "    uci) echo 'id name Book UCI'; echo 'option name OwnBook type check default false';"
          " echo 'option name Book File type string default book.bin'; echo uciok;;\n"
          "    isready) echo readyok;;\n"
        + answers;
    struct Step {
        const char* path;
        int mode;
        std::string sent; // the options sent before that search
    };
    auto run = [&](const std::string& name, const std::string& script, const std::vector<Step>& steps) {
        auto host = bridge(name, "", script);
        ASSERT_TRUE(host);
        host->start(1024);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.path);
            // The log is removed before each search, so it holds only that search's options. If no
            // setoption is sent, the file is not created and the read gives an empty string.
            fs::remove(log);
            host->exports().setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
            host->exports().setBook(s.path, s.mode);
            host->exports().setLevel(1, 1, 0, 99);
            host->think(false);
            std::ifstream in(log);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), s.sent);
        }
        host->exit();
    };
    // The steps run in order on one host. The 'already given' step and the final 'OwnBook false'
    // depend on what the earlier steps sent.
    run("Book", withBook,
        {
            {"", 0, ""}, // nothing chosen: the engine keeps its own settings
            {"/books/qmbook.obk", 1, ""}, // the program's own book is not the engine's
            {"/books/main.bin", 1,
                "setoption name Book File value /books/main.bin\nsetoption name OwnBook value true\n"},
            {"/books/main.bin", 2, ""}, // already given
            {"", 0, "setoption name OwnBook value false\n"},
        });
    run("NoBook", std::string(Handshake) + answers, {{"/books/main.bin", 1, ""}}); // no such options: nothing sent
}

TEST_F(BridgeFolder, TheStoredNameNeedsNoProcess)
{
    const fs::path marker = m_dir / "started";
    // The lines after the command copy an id name and an option as '#' lines. The script touches a
    // marker whenever it runs.
    auto host = bridge("Stored", "", "touch " + marker.string() + "\n" + Handshake + "  esac\ndone\n",
        "# id name Stored Engine 2.0\n# option name Hash type spin default 16 min 1 max 64\n");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->plugin().engineName(), "Stored Engine 2.0");
    EXPECT_FALSE(fs::exists(marker)) << "naming the engine started its process";
    host->start(1024);
    // start launches the process, which creates the marker.
    EXPECT_TRUE(fs::exists(marker));
    host->exit();
}

TEST_F(BridgeFolder, TheEnginesChildrenEndWithIt)
{
    // A wrapper script whose engine runs as its child.
    const fs::path pidFile = m_dir / "child";
    // The script starts a background sleep, records its pid, then answers UCI and exits on quit.
    // The sleep keeps running after its parent exits unless it is ended separately.
    auto host = bridge("Wrapper", "",
        "sleep 300 &\necho $! > " + pidFile.string() + "\n" + Handshake + "    quit) exit 0;;\n  esac\ndone\n");
    ASSERT_TRUE(host);
    host->start(1024);
    std::ifstream in(pidFile);
    pid_t child = 0;
    ASSERT_TRUE(in >> child);
    host->exit();
    // A pid counts as alive while /proc lists it and its third stat field is not Z, the zombie
    // state. Reading it as the third word holds because the command name, sleep, has no spaces.
    auto alive = [](pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string number, name, state;
        return stat >> number >> name >> state && state != "Z";
    };
    const Clock::time_point start = Clock::now();
    // Polls every 20 ms for up to 2 s, so the child may end a little after exit returns.
    while (alive(child) && msSince(start) < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(alive(child)) << "the wrapper's child outlived the engine";
}
