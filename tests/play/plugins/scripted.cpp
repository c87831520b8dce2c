// A test engine whose searches the test drives: each search reports the PV
// the test set and then either returns at once or blocks until StopAnalyse
// or TestRelease. The test reaches these globals through the Test* exports
// of the same library (dlopen gives the loaded one).
#include "engine/EnginePlugin.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable cv;
    const QmEngineCallbacks* callbacks = nullptr;
    std::string pv = "e7e5 g1f3";
    int score = 0;
    int rootMoves = 20;
    bool blocking = false;
    bool released = false;
    bool stopped = false;
    bool searching = false;
    int searches = 0, ponderSearches = 0, ponderOffs = 0, clears = 0, starts = 0, exits = 0, hash = 0;
    std::string position, moves, level;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

QM_ENGINE_EXPORT void StartEngine(int hashKilobytes, const QmEngineCallbacks* callbacks)
{
    std::lock_guard lock(state().mutex);
    state().callbacks = callbacks;
    state().hash = hashKilobytes;
    ++state().starts;
}

QM_ENGINE_EXPORT void ExitEngine()
{
    std::lock_guard lock(state().mutex);
    state().callbacks = nullptr;
    ++state().exits;
}

QM_ENGINE_EXPORT void StartAnalyse(int ponder)
{
    State& s = state();
    std::unique_lock lock(s.mutex);
    ++s.searches;
    s.ponderSearches += ponder ? 1 : 0;
    s.searching = true;
    s.stopped = false;
    s.released = false;
    s.cv.notify_all();
    const QmEngineCallbacks* cb = s.callbacks;
    const std::string pv = s.pv;
    const int score = s.score, rootMoves = s.rootMoves;
    lock.unlock();
    if (cb) {
        cb->nodes(1000, 0);
        cb->depth(1, 1);
        cb->currentMove(pv.substr(0, 4).c_str(), 1, rootMoves);
        cb->pv(pv.c_str(), score);
    }
    lock.lock();
    s.cv.wait(lock, [&] { return !s.blocking || s.released || s.stopped; });
    s.searching = false;
    s.cv.notify_all();
}

QM_ENGINE_EXPORT void StopAnalyse()
{
    std::lock_guard lock(state().mutex);
    state().stopped = true;
    state().cv.notify_all();
}

QM_ENGINE_EXPORT void SetPonderOff()
{
    std::lock_guard lock(state().mutex);
    ++state().ponderOffs;
}

QM_ENGINE_EXPORT void ClearHashtables()
{
    std::lock_guard lock(state().mutex);
    ++state().clears;
}

QM_ENGINE_EXPORT void SetPosition(const char* fen)
{
    std::lock_guard lock(state().mutex);
    state().position = fen;
    state().moves.clear();
}

QM_ENGINE_EXPORT void SetBook(const char*, int)
{
}

QM_ENGINE_EXPORT void EnterMove(const char* move)
{
    std::lock_guard lock(state().mutex);
    state().moves += std::string(state().moves.empty() ? "" : " ") + move;
}

QM_ENGINE_EXPORT void SetLevel(int movesToGo, int seconds, int increment, int depth)
{
    std::lock_guard lock(state().mutex);
    state().level = std::to_string(movesToGo) + " " + std::to_string(seconds) + " " + std::to_string(increment) + " "
        + std::to_string(depth);
}

QM_ENGINE_EXPORT void SetTimeControl(int, int)
{
}
QM_ENGINE_EXPORT const char* GetEngineName()
{
    return "Scripted";
}
QM_ENGINE_EXPORT const char* GetParameterList()
{
    return "";
}
QM_ENGINE_EXPORT int SetParameter(const char*, const char*)
{
    return 0;
}
QM_ENGINE_EXPORT int GetInterfaceVersion()
{
    return qm::EngineInterfaceVersion;
}

// ---- What the test does to the engine ----

// Counters back to 0 and the first result, for the next test.
QM_ENGINE_EXPORT void TestReset()
{
    std::lock_guard lock(state().mutex);
    State& s = state();
    s.searches = s.ponderSearches = s.ponderOffs = s.clears = s.starts = s.exits = s.hash = 0;
    s.blocking = false;
    s.pv = "e7e5 g1f3";
    s.score = 0;
    s.rootMoves = 20;
}

// The PV, score and root move count of the next searches.
QM_ENGINE_EXPORT void TestSetResult(const char* pv, int score, int rootMoves)
{
    std::lock_guard lock(state().mutex);
    state().pv = pv;
    state().score = score;
    state().rootMoves = rootMoves;
}
// Searches block until stopped or released (1), or return at once (0).
QM_ENGINE_EXPORT void TestSetBlocking(int blocking)
{
    std::lock_guard lock(state().mutex);
    state().blocking = blocking != 0;
    state().cv.notify_all();
}
// Ends the running search as if it had reached its limit.
QM_ENGINE_EXPORT void TestRelease()
{
    std::lock_guard lock(state().mutex);
    state().released = true;
    state().cv.notify_all();
}
// Waits up to ms until a search runs; 1 when one does.
QM_ENGINE_EXPORT int TestWaitSearching(int ms)
{
    std::unique_lock lock(state().mutex);
    return state().cv.wait_for(lock, std::chrono::milliseconds(ms), [] { return state().searching; }) ? 1 : 0;
}
// A counter: 0 searches, 1 ponder searches, 2 SetPonderOff calls, 3
// ClearHashtables calls, 4 StartEngine calls, 5 ExitEngine calls, 6 the
// hash size of the last StartEngine.
QM_ENGINE_EXPORT int TestCount(int which)
{
    std::lock_guard lock(state().mutex);
    const State& s = state();
    const int values[] = {s.searches, s.ponderSearches, s.ponderOffs, s.clears, s.starts, s.exits, s.hash};
    return values[which];
}
// The moves entered since the last SetPosition, and the last level.
QM_ENGINE_EXPORT const char* TestMoves()
{
    static std::string copy;
    std::lock_guard lock(state().mutex);
    copy = state().moves;
    return copy.c_str();
}
QM_ENGINE_EXPORT const char* TestLevel()
{
    static std::string copy;
    std::lock_guard lock(state().mutex);
    copy = state().level;
    return copy.c_str();
}
