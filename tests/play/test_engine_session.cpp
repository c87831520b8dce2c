// The engine session with a real plug-in (plugins/scripted.cpp) whose
// searches the test drives, on a host that keeps a game of its own.
#include "engine/EngineSession.h"

#include "engine/DynamicLibrary.h"
#include "rules/Notation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <thread>

namespace qm {
namespace {

// The plug-in that the session loads, and that Controls opens again to reach its Test* exports.
const std::string PluginPath = std::string(QM_TEST_PLUGIN_DIR) + "/scripted.qme";

// The scripted engine's controls, looked up in the loaded library.
struct Controls {
    // Opening the same path again yields the library already loaded by the plug-in loader, so
    // these controls act on the same globals the session's engine uses. The handle is declared
    // before the function pointers, so it is set before they look themselves up.
    void* handle = dlopen(PluginPath.c_str(), RTLD_NOW);
    template <class F>
    F get(const char* name)
    {
        // Looks up an export by name and casts it to the given function type; the type must match
        // the export's signature.
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void (*setResult)(const char*, int, int) = get<void (*)(const char*, int, int)>("TestSetResult");
    void (*setBlocking)(int) = get<void (*)(int)>("TestSetBlocking");
    void (*reset)() = get<void (*)()>("TestReset");
    void (*release)() = get<void (*)()>("TestRelease");
    int (*waitSearching)(int) = get<int (*)(int)>("TestWaitSearching");
    int (*count)(int) = get<int (*)(int)>("TestCount");
    const char* (*moves)() = get<const char* (*)()>("TestMoves");
    const char* (*level)() = get<const char* (*)()>("TestLevel");
    // Drops this extra reference to the library.
    ~Controls() { dlclose(handle); }
};
// Indexes for TestCount, in the same order as its values array.
enum Counter { Searches, PonderSearches, PonderOffs, Clears, Starts, Exits, Hash };

// A host that keeps its own game tree and board. The session reads the line, position and settings
// from it, and reports moves, messages and hints back into its vectors.
class Host final : public IEngineSessionHost {
public:
    EngineSessionSettings settings;
    CGame game;
    CGameNode* current = nullptr;
    CPosition position;
    // Only moves the engine played go here; user moves go only to the tree and the board.
    std::vector<CMove> played; // by the engine
    std::vector<std::string> messages;
    std::vector<CMove> hints;
    bool coachAnswer = false;
    int coachQuestions = 0;
    bool animating = false;

    Host()
    {
        game.setRoot(std::make_unique<CGameNode>(NoMove, "root", -1, "rootnode"));
        current = game.root();
        position.setStartPosition();
    }
    // Parses a coordinate move on the current board and fails the test if it is illegal. It then
    // adds a child node with the move's SAN, one ply deeper, and advances both the node and the
    // board.
    void move(const char* text)
    {
        const CMove m = readCoordinate(position, text);
        ASSERT_NE(m, NoMove) << text;
        auto node = std::make_unique<CGameNode>(m, writeSan(position, m), current->ply + 1, std::string(), 0, 0);
        CGameNode* next = node.get();
        addChild(*current, std::move(node));
        current = next;
        position.makeMove(m);
    }

    EngineSessionSettings sessionSettings() override { return settings; }
    EngineGameLine gameLine() override
    {
        EngineGameLine line;
        // Walks from the current node up to the root, inserting at the front so the line comes out
        // in play order; the root's move is excluded.
        for (const CGameNode* n = current; n->parent; n = n->parent)
            line.moves.insert(line.moves.begin(), n->move);
        return line;
    }
    CPosition currentPosition() override { return position; }
    const CGameNode* currentNode() override { return current; }
    // Every level request gets 1 2 0 3, which the engine reports back as "1 2 0 3".
    void sendLevel(ILevelSink& sink, bool) override { sink.setLevel(1, 2, 0, 3); }
    bool animationRunning() override { return animating; }
    bool modalDialogOpen() override { return false; }
    // Records the engine's move and plays it on the host's own board, so the next user move
    // follows it.
    void playEngineMove(CMove m, std::int64_t) override
    {
        played.push_back(m);
        move(writeCoordinate(m).c_str());
    }
    void gameEndCheck() override { }
    // Counts the question, keeps its text and answers with whatever the test set.
    bool askCoach(const std::string& text) override
    {
        ++coachQuestions;
        messages.push_back(text);
        return coachAnswer;
    }
    // Steps board and node back one ply; the taken-back node stays in the tree.
    void takeBackUserMove() override
    {
        position.unmakeMove();
        current = current->parent;
    }
    void message(const std::string& text, bool) override { messages.push_back(text); }
    void searchStateChanged() override { }
    void showHint(CMove m) override { hints.push_back(m); }
};

class EngineSessionTest : public testing::Test {
protected:
    // Declared first, so the library is opened before the plug-in is loaded and closed only after
    // every later member is destroyed.
    Controls engine;
    Host host;
    CSearchInfo info;
    CPumpedUiQueue ui;
    CSystemClock clock;
    // Flags shared with the session by reference: analysis mode, whether the engine may play, and
    // the side flag that HintAndThreat checks.
    std::atomic<bool> analysis{false}, mayPlay{true}, side{false};
    CSystemLoader loader;
    std::unique_ptr<CEnginePlugin> plugin;
    std::unique_ptr<CEngineSession> session;

    void SetUp() override
    {
        ASSERT_NE(engine.handle, nullptr) << dlerror();
        LoadFailure failure;
        ASSERT_EQ(loadEnginePlugin(loader, PluginPath, plugin, failure), LoadResult::Loaded);
        // Clears the engine's counters and result left by an earlier test, since the library's
        // globals outlive each fixture.
        engine.reset();
        engine.setResult("e7e5 g1f3", 20, 20);
        session
            = std::make_unique<CEngineSession>(host, info, ui, clock, CEngineSession::Flags{analysis, mayPlay, side});
        session->setPlugin(plugin.get());
        ASSERT_TRUE(session->startEngineThread());
    }
    void TearDown() override
    {
        // Releases any blocked search before the session is destroyed, so its engine thread can
        // finish.
        engine.setBlocking(0);
        session.reset();
    }
    // Plays the user-interface thread until `done` holds (10 s at most).
    template <class F>
    bool pumpUntil(F done)
    {
        // Session work handed to the user-interface queue runs only when pumped, so waiting
        // without pumping would never see the move or the new state.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            ui.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A search has begun (the engine thread asks the board first).
    int searchStarts()
    {
        // Polls with a zero timeout while pumping, because the search only starts after the engine
        // thread's request to the board has been answered.
        return pumpUntil([&] { return engine.waitSearching(0) == 1; }) ? 1 : 0;
    }
    bool idle()
    {
        return pumpUntil([&] { return !session->searchRunning(); });
    }
    void userMove(const char* text)
    {
        host.move(text);
        CPosition p = host.position;
        // Hands the session the new node's move and the game state of a copy of the host's board.
        session->userMoveArrived(host.current->move, getGameState(p));
    }
};

// A request over the limit drops: 16384 KB against 10000 gives 8192, and 300 against 256 gives
// 128. Requests within it, such as 64, or 4096 against 4096, stay as asked.
TEST(HashSize, LoweredToWhatFitsTheMemory)
{
    const struct {
        int asked;
        std::int64_t limit;
        int used;
    } cases[] = {
        {16384, 10000, 8192},
        {16384, 200, 128},
        {16384, 100, 64},
        {64, 10000, 64},
        {65536, 40000, 32768},
        {4096, 4096, 4096},
        {300, 256, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowerHashSize(c.asked, c.limit), c.used) << c.asked << " with " << c.limit;
    // 10 MiB is 10240 KB, of which 7168 KB is the limit.
    EXPECT_EQ(memoryLimitKb(10u * 1024 * 1024), 7168);
}

TEST(EngineEvents, SignalsSetTogetherAreTakenTogether)
{
    CEngineEvents events;
    events.set(CEngineEvents::Think);
    events.set(CEngineEvents::Quit);
    // Both signals set before the wait come back in one result.
    EXPECT_EQ(events.waitAny(CEngineEvents::Quit | CEngineEvents::Think | CEngineEvents::Ponder),
        unsigned(CEngineEvents::Quit | CEngineEvents::Think));
    // Signals taken by a wait are cleared, so a zero-time wait then finds none.
    EXPECT_EQ(events.waitAnyFor(CEngineEvents::Think, 0), 0u) << "auto reset";
}

TEST_F(EngineSessionTest, TheEngineAnswersTheUsersMove)
{
    userMove("e2e4");
    ASSERT_TRUE(pumpUntil([&] { return !host.played.empty(); }));
    // The engine plays the first move of its PV.
    EXPECT_EQ(writeCoordinate(host.played[0]), "e7e5");
    EXPECT_STREQ(engine.moves(), "e2e4");
    EXPECT_STREQ(engine.level(), "1 2 0 3");
    // The search info shows the PV in SAN from Black's move after 1.e4.
    EXPECT_EQ(info.snapshot().pvSan, "1..e5 2.Nf3");
    EXPECT_TRUE(idle());
}

TEST_F(EngineSessionTest, QuitWinsOverAThinkNotBegun)
{
    userMove("e2e4");
    // The quit arrives before the engine thread has begun the search, so the search never starts
    // and the engine is exited once.
    session->endEngineThread();
    session->waitForEngineThread();
    EXPECT_EQ(engine.count(Searches), 0);
    EXPECT_EQ(engine.count(Exits), 1);
    ui.pump();
    EXPECT_TRUE(host.played.empty());
}

TEST_F(EngineSessionTest, AMoveIsPlayedOnlyOnceTheAnimationHasEnded)
{
    host.animating = true;
    userMove("e2e4");
    // Gives the engine time to finish; the move must still wait while the animation runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ui.pump();
    EXPECT_TRUE(host.played.empty());
    host.animating = false;
    EXPECT_TRUE(pumpUntil([&] { return !host.played.empty(); }));
}

TEST_F(EngineSessionTest, PonderHitLetsTheSameSearchGoOn)
{
    engine.setBlocking(1);
    host.settings.pondering = true;
    userMove("e2e4");
    ASSERT_EQ(searchStarts(), 1);
    // Changes only the next search's result, since the running search has already reported its
    // line.
    engine.setResult("b8c6 f1b5", 30, 20);
    engine.release();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 1 && session->pondering(); }));
    // The expected reply is the second move of the PV e7e5 g1f3.
    EXPECT_EQ(writeCoordinate(session->ponderMove()), "g1f3");
    ASSERT_EQ(searchStarts(), 1);
    userMove("g1f3");
    // A ponder hit is turned into a normal search by SetPonderOff, not by starting a new one.
    EXPECT_EQ(engine.count(PonderOffs), 1);
    engine.release();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 2; }));
    EXPECT_EQ(writeCoordinate(host.played[1]), "b8c6");
    // Two searches in all: the first one and the ponder search that went on.
    EXPECT_EQ(engine.count(Searches), 2);
    EXPECT_EQ(engine.count(PonderSearches), 1);
}

TEST_F(EngineSessionTest, PonderMissStopsItAndSearchesTheRealPosition)
{
    engine.setBlocking(1);
    host.settings.pondering = true;
    userMove("e2e4");
    ASSERT_EQ(searchStarts(), 1);
    engine.release();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 1 && session->pondering(); }));
    ASSERT_EQ(searchStarts(), 1);
    engine.setResult("g8f6 c2c4", 10, 20);
    userMove("d2d4");
    // On a miss the ponder search is stopped rather than switched off.
    EXPECT_EQ(engine.count(PonderOffs), 0);
    ASSERT_EQ(searchStarts(), 1);
    engine.release();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 2; }));
    EXPECT_EQ(writeCoordinate(host.played[1]), "g8f6");
    // The first search, the ponder search and the new one on the real position.
    EXPECT_EQ(engine.count(Searches), 3);
}

TEST_F(EngineSessionTest, AFinishedPonderSearchAnswersAtOnce)
{
    host.settings.pondering = true;
    userMove("e2e4");
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 1; }));
    engine.setResult("b8c6 f1b5", 30, 20);
    // The ponder search does not block, so it ends at once with b8c6 for the position after g1f3.
    ASSERT_TRUE(pumpUntil([&] { return info.ponderFinished.load(); }));
    const int searches = engine.count(Searches);
    // The ponder search's line was for the position after g1f3.
    userMove("g1f3");
    // Checked right after userMove with no pumping: the finished ponder result is played during
    // the call.
    ASSERT_GE(host.played.size(), 2u);
    EXPECT_EQ(writeCoordinate(host.played[1]), "b8c6");
    EXPECT_GE(engine.count(Searches), searches);
}

TEST_F(EngineSessionTest, MoveNowInEveryState)
{
    // Idle: the engine moves for the side to move.
    engine.setResult("e2e4 e7e5", 20, 20);
    session->moveNow();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 1; }));
    EXPECT_EQ(writeCoordinate(host.played[0]), "e2e4");
    ASSERT_TRUE(idle());
    // Thinking: the search stops and its move is played.
    engine.setBlocking(1);
    engine.setResult("c7c5 g1f3", 20, 20);
    session->moveNow();
    ASSERT_EQ(searchStarts(), 1);
    // A second moveNow during a blocking search stops it, and its reported move is played.
    session->moveNow();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 2; }));
    EXPECT_EQ(writeCoordinate(host.played[1]), "c7c5");
    ASSERT_TRUE(idle());
    // Analysing: stop, play the line's move, analyse on from the new position.
    engine.setResult("g1f3 d7d6", 20, 20);
    session->toggleAnalysisMode();
    ASSERT_EQ(searchStarts(), 1);
    session->moveNow();
    // In analysis mode moveNow plays at once, with no pumping, and the analysis goes on from the
    // new position.
    EXPECT_EQ(host.played.size(), 3u);
    EXPECT_EQ(writeCoordinate(host.played[2]), "g1f3");
    EXPECT_TRUE(session->searchRunning()) << "the analysis goes on";
    session->toggleAnalysisMode();
    EXPECT_TRUE(idle());
    // Pondering: the ponder search stops and the engine thinks on the real position.
    host.settings.pondering = true;
    engine.setResult("d7d6 d2d4", 20, 20);
    // The engine thinks for Black, plays d7d6 and then ponders on d2d4, the second move of its
    // line.
    session->moveNow();
    ASSERT_EQ(searchStarts(), 1);
    engine.release();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 4 && session->pondering(); }));
    ASSERT_EQ(searchStarts(), 1);
    engine.setResult("d2d4 c5d4", 20, 20);
    // moveNow while pondering stops the ponder search and starts one on the real position, with
    // White to move.
    session->moveNow();
    ASSERT_TRUE(pumpUntil([&] { return !session->pondering() && engine.waitSearching(0) == 1; }));
    engine.release();
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 5; }));
    EXPECT_EQ(writeCoordinate(host.played[4]), "d2d4");
}

TEST_F(EngineSessionTest, AnalysisRestartsOnNavigationAndNeverPlays)
{
    engine.setBlocking(1);
    userMove("e2e4");
    ASSERT_EQ(searchStarts(), 1);
    // Drops the blocked first search so that analysis can begin.
    session->dropSearch();
    session->toggleAnalysisMode();
    ASSERT_EQ(searchStarts(), 1);
    const int searches = engine.count(Searches);
    host.takeBackUserMove();
    // After the host takes back e2e4, the old analysis is dropped and a new one started from the
    // start position.
    session->dropSearch();
    session->restartAnalysis();
    ASSERT_EQ(searchStarts(), 1);
    EXPECT_EQ(engine.count(Searches), searches + 1);
    // No moves were entered after the last SetPosition, so the engine sees the start position.
    EXPECT_STREQ(engine.moves(), "");
    session->toggleAnalysisMode();
    EXPECT_TRUE(idle());
    ui.pump();
    EXPECT_TRUE(host.played.empty());
}

TEST_F(EngineSessionTest, ANewGameDropsTheRunningSearchsResult)
{
    engine.setBlocking(1);
    userMove("e2e4");
    ASSERT_EQ(searchStarts(), 1);
    // Drops the blocked search; once it is unblocked, it ends without its move being played.
    session->dropSearch();
    engine.setBlocking(0);
    EXPECT_TRUE(idle());
    ui.pump();
    EXPECT_TRUE(host.played.empty());
}

TEST_F(EngineSessionTest, NoMoveOrAnIllegalOneIsNotPlayedAndTheUserIsTold)
{
    const struct {
        const char* pv;
        const char* message;
    } cases[] = {
        {"", NoMoveText},
        {"e2e5", "The engine's move e2e5 is not legal here. It was not played."},
    };
    // An empty PV gives NoMoveText; e2e5 is not legal from the start position.
    for (const auto& c : cases) {
        engine.setResult(c.pv, 0, 20);
        host.messages.clear();
        session->moveNow();
        EXPECT_TRUE(idle());
        ui.pump();
        EXPECT_TRUE(host.played.empty()) << c.pv;
        ASSERT_EQ(host.messages.size(), 1u) << c.pv;
        EXPECT_EQ(host.messages[0], c.message);
    }
}

TEST_F(EngineSessionTest, TheCoachWarnsAfterABadMoveAndTakesItBack)
{
    host.settings.coach = true;
    engine.setResult("e7e5 g1f3", -20, 20);
    userMove("e2e4");
    ASSERT_TRUE(pumpUntil([&] { return host.played.size() == 1; }));
    // After the first reply the session keeps the engine's score of -20.
    EXPECT_EQ(session->coachScore(), -20);
    // 2.Qh5?? drops the queen: the engine's score jumps by far more than 230.
    engine.setResult("d8h4 a2a3", 900, 20);
    host.coachAnswer = true;
    userMove("d1h5");
    EXPECT_TRUE(pumpUntil([&] { return host.coachQuestions == 1; }));
    EXPECT_TRUE(idle());
    EXPECT_EQ(host.messages.back(), "I don't think Qh5 was a good move! Do you want to take it back?");
    EXPECT_EQ(host.played.size(), 1u);
    // Answering yes takes Qh5 back, leaving the board after 1.e4 e5 with White to move.
    EXPECT_EQ(host.position.writeFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    // A forced single reply is no reason to warn.
    engine.setResult("d8h4 a2a3", 900, 1);
    userMove("d1h5");
    EXPECT_TRUE(pumpUntil([&] { return host.played.size() == 2; }));
    EXPECT_EQ(host.coachQuestions, 1);
}

TEST_F(EngineSessionTest, HintAndThreat)
{
    engine.setResult("g1f3 b8c6", 20, 20);
    session->hint();
    ASSERT_EQ(host.hints.size(), 1u);
    EXPECT_EQ(writeCoordinate(host.hints[0]), "g1f3");
    // The hint search uses its own level, not the host's 1 2 0 3, and leaves the side flag clear.
    EXPECT_STREQ(engine.level(), "1 5 0 99");
    EXPECT_FALSE(side.load());
    EXPECT_TRUE(host.played.empty());
    // The threat is searched with the other side to move.
    engine.setResult("e7e5 g1f3", 20, 20);
    session->showThreat();
    ASSERT_EQ(host.hints.size(), 2u);
    EXPECT_EQ(writeCoordinate(host.hints[1]), "e7e5");
    // In check, the checking move is the threat, without a search.
    host.move("e2e4");
    host.move("f7f6");
    host.move("d1h5");
    const int searches = engine.count(Searches);
    session->showThreat();
    ASSERT_EQ(host.hints.size(), 3u);
    // The checking queen's move onto the king's square is shown as the threat, and the search
    // count is unchanged.
    EXPECT_EQ(writeCoordinate(host.hints[2]), "h5e8");
    EXPECT_EQ(engine.count(Searches), searches);
    EXPECT_TRUE(host.played.empty());
}

} // namespace
} // namespace qm
