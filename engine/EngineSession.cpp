/*
 * Runs one engine on its own thread and ties its searches to the game on the user-interface
 * thread. The user-interface thread sets up position and level through the plug-in exports, then
 * raises Think or Ponder in CEngineEvents. threadMain waits for these and calls runSearch, which
 * hands work back through runOnUi, a job polled until it reports Done or a quit is requested.
 * Atomic flags and search ids are shared by both threads; dropSearch marks ids up to the current
 * one as never to be played. Engine callbacks reach the single session through a global pointer.
 */
#include "engine/EngineSession.h"

#include "platform/System.h"
#include "rules/Notation.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace qm {

namespace {

// How often the engine thread tries to hand its move over while the board is busy.
constexpr int HandOverPollMs = 30;
// How often the user-interface thread looks whether a search has ended.
constexpr auto StopPoll = std::chrono::milliseconds(10);

// The callback record has no context: it reaches the one session there is.
std::atomic<CEngineSession*> g_session{nullptr};

void onNodes(std::uint32_t low, std::uint32_t high)
{
    if (CEngineSession* s = g_session.load())
        s->receiveNodes(std::uint64_t(high) << 32 | low);
}
void onDepth(int depth, int selective)
{
    if (CEngineSession* s = g_session.load())
        s->receiveDepth(depth, selective);
}
void onCurrentMove(const char* move, int index, int count)
{
    if (CEngineSession* s = g_session.load())
        s->receiveCurrentMove(move, index, count);
}
void onPv(const char* pv, int score)
{
    if (CEngineSession* s = g_session.load())
        s->receivePv(pv, score);
}
int identity(int value)
{
    return value;
}

// The n-th word of a PV, or "".
std::string pvWord(const std::string& text, int n)
{
    std::size_t pos = 0;
    for (;;) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            return {};
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        if (n-- == 0)
            return text.substr(pos, end - pos);
        pos = end;
    }
}

// Whether the text's from-square holds a piece of the side not to move: a
// result from another position (stale), not a wrong move.
bool movesOtherSide(const CPosition& position, const std::string& text)
{
    // Text too short, or not starting with a square, is not treated as a stale result.
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
        return false;
    // The board index is file*16 + rank, so "e2" gives 4*16 + 1 = 65.
    const PieceCode piece = position.board[(text[0] - 'a') * 16 + (text[1] - '1')];
    return position.sideToMove == White ? isBlackPiece(piece) : isWhitePiece(piece);
}

} // namespace

std::int64_t memoryLimitKb(std::uint64_t freeBytes)
{
    // 70% of the free memory in kilobytes: 1073741824 free bytes give 1048576*7/10 = 734003.
    return std::int64_t(freeBytes / 1024 * 7 / 10);
}

// Keeps the asked size when it fits the limit; otherwise the largest of 32768 down to 256 strictly
// below the limit, else 128 or 64. Asked 65536 with limit 20000 gives 16384; with limit 100 it
// gives 64.
int lowerHashSize(int askedKb, std::int64_t limitKb)
{
    if (askedKb <= limitKb)
        return askedKb;
    for (const int size : {32768, 16384, 8192, 4096, 2048, 1024, 512, 256})
        if (size < limitKb)
            return size;
    return limitKb > 128 ? 128 : 64;
}

// ---- Events -----------------------------------------------------------------

void CEngineEvents::set(Event e)
{
    {
        std::lock_guard lock(m_mutex);
        // Events collect as bits until a waiter takes them, so one set before the wait begins is
        // not lost.
        m_signalled |= e;
    }
    m_cv.notify_all();
}

unsigned CEngineEvents::waitAny(unsigned mask)
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return (m_signalled & mask) != 0; });
    const unsigned taken = m_signalled & mask;
    // Only the bits in mask are consumed; the others stay for a later wait.
    m_signalled &= ~mask;
    return taken;
}

unsigned CEngineEvents::waitAnyFor(unsigned mask, int ms)
{
    std::unique_lock lock(m_mutex);
    // Returns 0 when the time runs out with no bit of mask set.
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return (m_signalled & mask) != 0; }))
        return 0;
    const unsigned taken = m_signalled & mask;
    m_signalled &= ~mask;
    return taken;
}

// ---- Work handed to the user-interface thread --------------------------------

struct CEngineSession::UiJob {
    // The fields are guarded by mutex; the job is shared by the engine thread, the posted closure
    // and waitWhileBusy.
    std::function<Step()> work;
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool finished = false;
    bool cancelled = false;
    // A nestable job may also be run by waitWhileBusy on the user-interface thread while that
    // thread waits for the engine.
    bool nestable = false;
    Step result = Step::NotYet;

    // On the user-interface thread; nothing when cancelled or run already.
    void run()
    {
        {
            std::lock_guard lock(mutex);
            // started stops a second run, since the posted closure and waitWhileBusy can both call
            // run for the same job.
            if (started || cancelled)
                return;
            started = true;
        }
        const Step r = work();
        {
            std::lock_guard lock(mutex);
            result = r;
            finished = true;
        }
        cv.notify_all();
    }
};

bool CEngineSession::runOnUi(const std::function<Step()>& work, bool nestable)
{
    for (;;) {
        // A fresh job for each attempt, because a job runs once; NotYet means posting again after
        // a pause.
        auto job = std::make_shared<UiJob>();
        job->work = work;
        job->nestable = nestable;
        {
            std::lock_guard lock(m_jobMutex);
            // Published so waitWhileBusy can run it and waitForEngineThread can cancel it.
            m_job = job;
        }
        m_ui.post([job] { job->run(); });
        std::unique_lock lock(job->mutex);
        // Quit wins: work not begun is cancelled; work the user-interface
        // thread is doing is left to it (it may be waiting for this thread).
        while (!job->finished) {
            if (m_quitRequested.load()) {
                job->cancelled = true;
                // Set under job->mutex, held by lock, so run either sees the cancel before
                // starting or has already started.
                return false;
            }
            // The timeout makes a quit request noticed within HandOverPollMs even when no
            // notification comes.
            job->cv.wait_for(lock, std::chrono::milliseconds(HandOverPollMs));
        }
        if (job->result == Step::Done)
            return true;
        lock.unlock();
        if (m_quitRequested.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(HandOverPollMs));
    }
}

// ---- Construction and the thread ----------------------------------------------

CEngineSession::CEngineSession(IEngineSessionHost& host, CSearchInfo& info, IUiQueue& ui, IClock& clock, Flags flags)
    : m_host(host)
    , m_info(info)
    , m_ui(ui)
    , m_clock(clock)
    , m_flags(flags)
{
    CEngineSession* none = nullptr;
    // A second session throws, because the callbacks have a single global target.
    if (!g_session.compare_exchange_strong(none, this))
        throw std::logic_error("one engine session at a time");
    m_callbacks = {0, onNodes, onDepth, onCurrentMove, onPv, identity};
}

CEngineSession::~CEngineSession()
{
    if (m_thread.joinable()) {
        // Playing is switched off so the last search cannot deliver a move during destruction.
        m_flags.mayPlay = false;
        dropSearch();
        endEngineThread();
        waitForEngineThread();
    }
    g_session.store(nullptr);
}

void CEngineSession::setPlugin(CEnginePlugin* plugin)
{
    m_plugin = plugin;
    m_info.reset();
}

bool CEngineSession::startEngineThread()
{
    // No plug-in or an already running thread counts as success: there is nothing to start.
    if (!m_plugin || m_thread.joinable())
        return true;
    const std::int64_t limit = memoryLimitKb(availableMemoryBytes());
    m_memoryLimitKb = limit;
    // A hash setting of 65536 with limit 40000 starts the engine with 32768; threadMain records
    // the size actually used in m_hashInUse.
    const int hash = lowerHashSize(m_host.sessionSettings().hashKb, limit);
    m_quitRequested = false;
    m_pending = false;
    try {
        m_thread = std::thread([this, hash] { threadMain(hash); });
    } catch (const std::system_error& e) {
        char text[96];
        // ThreadFailedText is a format that takes the system error number.
        std::snprintf(text, sizeof text, ThreadFailedText, e.code().value());
        m_host.message(text, false);
        return false;
    }
    // Blocks until threadMain has called StartEngine, so the exports can be used as soon as this
    // returns.
    m_events.waitAny(CEngineEvents::Ready);
    return true;
}

void CEngineSession::endEngineThread()
{
    m_quitRequested = true;
    m_events.set(CEngineEvents::Quit);
}

void CEngineSession::waitForEngineThread()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    // Work it handed over and did not wait for any more is not done.
    std::lock_guard lock(m_jobMutex);
    if (m_job) {
        std::lock_guard jobLock(m_job->mutex);
        // Cancelled under the job lock, so a posted closure that runs later does nothing.
        m_job->cancelled = true;
    }
    m_job.reset();
    m_pending = false;
    m_delivering = false;
}

void CEngineSession::threadMain(int hashKb)
{
    // Below the user-interface thread, so the board stays responsive.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 5);
    m_threadRunning = true;
    m_plugin->exports().startEngine(hashKb, &m_callbacks);
    m_hashInUse = hashKb;
    m_flags.mayPlay = true;
    m_events.set(CEngineEvents::Ready);
    for (;;) {
        const unsigned got = m_events.waitAny(CEngineEvents::Quit | CEngineEvents::Think | CEngineEvents::Ponder);
        // Either the event bit or the flag ends the loop, so a quit raised while a search ran is
        // still honoured.
        if ((got & CEngineEvents::Quit) || m_quitRequested.load())
            break;
        // When both bits were taken at once, Think wins.
        runSearch(got & CEngineEvents::Think ? CEngineEvents::Think : CEngineEvents::Ponder);
        if (m_quitRequested.load())
            break;
    }
    // The state is left idle and nothing pending, so waitWhileBusy on the other thread stops
    // looping; ExitEngine runs last on this thread.
    m_searchEnd = m_clock.tickMs();
    m_info.thinking = false;
    m_pending = false;
    m_plugin->exports().exitEngine();
    m_threadRunning = false;
}

void CEngineSession::runSearch(unsigned event)
{
    m_info.thinking = false;
    // The search waits for the move on the board to finish.
    const bool waited = runOnUi(
        [this] {
            // A stop request ends the wait for the board animation at once.
            if (m_stopRequested.load())
                return Step::Done;
            return m_host.animationRunning() ? Step::NotYet : Step::Done;
        },
        true);
    // A quit during the wait, or a stop, ends this search before it starts; pending is cleared so
    // waiters return.
    if (!waited || m_stopRequested.load()) {
        m_info.pondering = false;
        m_pending = false;
        return;
    }
    // The id is taken before the search; the result is delivered only if no later dropSearch
    // covered it.
    const std::uint32_t id = m_searchId.load();
    // A ponder hit before the start makes it a normal search.
    const bool ponder = event == CEngineEvents::Ponder && m_info.pondering.load();
    m_searchStart = m_clock.tickMs();
    m_searchWasPonder = ponder;
    m_ponderOffSent = false;
    m_info.thinking = true;
    m_pending = false;
    CMove book = NoMove;
    if (!ponder && !m_flags.sideSearch.load())
        book = m_book.ask(m_info.searchPosition(), m_flags.analysisMode.load());
    if (book != NoMove) {
        const CBookMoveReport report = bookMoveReport(book);
        m_info.onNodes(std::uint64_t(report.nodes), m_clock.tickMs());
        m_info.onDepth(report.depth, report.selectiveDepth);
        m_info.onCurrentMove(report.move.c_str(), report.currentMoveNumber, report.currentMoveCount);
        m_info.onPv(report.move.c_str(), report.score);
    } else {
        m_plugin->exports().startAnalyse(ponder ? 1 : 0);
    }
    m_searchEnd = m_clock.tickMs();
    // Whichever of this exchange and ponderHit clears pondering first decides; a ponder search
    // that ended without a hit sets ponderFinished for userMoveArrived.
    const bool wasPonder = m_info.pondering.exchange(false);
    if (wasPonder)
        m_info.ponderFinished = true;
    const bool deliver = !wasPonder && !m_flags.analysisMode.load() && !m_flags.sideSearch.load()
        && m_flags.mayPlay.load() && id > m_droppedUpTo.load();
    // Set before thinking is cleared, so waiters never see the session idle between the search and
    // its delivery.
    if (deliver)
        m_delivering = true;
    m_info.thinking = false;
    if (deliver) {
        // Cleared on the user-interface thread as soon as the move is in:
        // the user's next move must find the engine free.
        runOnUi(
            [this, id] {
                const Step step = deliverResult(id);
                if (step == Step::Done)
                    m_delivering = false;
                return step;
            },
            false);
        // Cleared here as well for the case where runOnUi gave up on a quit.
        m_delivering = false;
    }
    m_flags.mayPlay = true;
}

// ---- The engine's callbacks -------------------------------------------------------

void CEngineSession::passOnPonderHit()
{
    // Sends SetPonderOff at most once per search, from the engine thread, for a hit that came
    // after runSearch read pondering but before thinking was set, when ponderHit itself sent
    // nothing.
    if (m_searchWasPonder && !m_ponderOffSent && !m_info.pondering.load()) {
        m_ponderOffSent = true;
        m_plugin->exports().setPonderOff();
    }
}

void CEngineSession::receiveNodes(std::uint64_t nodes)
{
    m_info.onNodes(nodes, m_clock.tickMs());
    passOnPonderHit();
}

void CEngineSession::receiveDepth(int depth, int selectiveDepth)
{
    m_info.onDepth(depth, selectiveDepth);
}

void CEngineSession::receiveCurrentMove(const char* move, int index, int count)
{
    m_info.onCurrentMove(move, index, count);
}

void CEngineSession::receivePv(const char* pv, int score)
{
    m_info.onPv(pv, score);
    passOnPonderHit();
}

// ---- Searches ------------------------------------------------------------------------

void CEngineSession::setUpEngine()
{
    const CEngineExports& engine = m_plugin->exports();
    const EngineSessionSettings settings = m_host.sessionSettings();
    m_info.clearPv();
    const EngineGameLine line = m_host.gameLine();
    CPosition position;
    // A game line with no FEN starts from the standard position; the engine and the local position
    // get the same moves in the same order.
    if (!line.fen.empty()) {
        position.setFromFen(line.fen);
        engine.setPosition(line.fen.c_str());
    } else {
        position.setStartPosition();
        engine.setPosition(std::string(StartFen).c_str());
    }
    for (const CMove move : line.moves) {
        engine.enterMove(writeCoordinate(move).c_str());
        position.makeMove(move);
    }
    // rootPly 0 with 3 moves played gives ply 4.
    m_info.setSearchPosition(position, line.rootPly + 1 + int(line.moves.size()));
    m_enginePly = line.rootPly + 1 + int(line.moves.size());
    // In analysis mode the engine's own book is switched off.
    if (m_flags.analysisMode.load())
        engine.setBook("", 0);
    else
        engine.setBook(settings.engineBook.c_str(), settings.bookMode);
    m_book.configure(settings.guiBook);
}

void CEngineSession::sendLevelFor(bool ponder)
{
    // Passes the host's level calls straight to the engine exports, so the host need not know the
    // plug-in.
    struct Sink final : ILevelSink {
        const CEngineExports& engine;
        explicit Sink(const CEngineExports& e)
            : engine(e)
        {
        }
        void setLevel(int movesToGo, int seconds, int increment, int depth) override
        {
            engine.setLevel(movesToGo, seconds, increment, depth);
        }
        void setTimeControl(int moves, int seconds) override { engine.setTimeControl(moves, seconds); }
    } sink(m_plugin->exports());
    m_host.sendLevel(sink, ponder);
}

void CEngineSession::restartThreadIfHashChanged()
{
    // The thread is also started here when none runs.
    if (m_host.sessionSettings().hashKb == m_hashInUse.load() && m_thread.joinable())
        return;
    if (m_thread.joinable()) {
        endEngineThread();
        waitForEngineThread();
    }
    startEngineThread();
}

void CEngineSession::requestSearch(CEngineEvents::Event event)
{
    const std::uint64_t now = m_clock.tickMs();
    m_info.setNpsTimes(now, now + 100);
    m_stopRequested = false;
    m_info.pondering = event == CEngineEvents::Ponder;
    m_flags.mayPlay = true;
    // Each search gets a new id; deliverResult compares it with m_droppedUpTo.
    ++m_searchId;
    // Set before the event, so waitWhileBusy sees the search as running before the engine thread
    // takes it.
    m_pending = true;
    m_events.set(event);
    m_host.searchStateChanged();
}

void CEngineSession::startThinking()
{
    if (!m_plugin) {
        m_host.message(NoEngineText, false);
        return;
    }
    if (searchRunning()) {
        // A running normal search is left alone; a ponder search is stopped and replaced.
        if (!m_info.pondering.load())
            return;
        stopSearch();
    }
    m_info.ponderFinished = false;
    m_ponderMove = NoMove;
    restartThreadIfHashChanged();
    if (!m_thread.joinable())
        return;
    setUpEngine();
    if (m_flags.analysisMode.load())
        m_plugin->exports().setLevel(1, NoTimeLimit, 0, MaxEngineDepth);
    else
        sendLevelFor(false);
    requestSearch(CEngineEvents::Think);
}

void CEngineSession::startPondering(CMove expected)
{
    if (!m_plugin)
        return;
    if (searchRunning())
        stopSearch();
    m_info.ponderFinished = false;
    restartThreadIfHashChanged();
    if (!m_thread.joinable())
        return;
    setUpEngine();
    // The expected reply follows the game line, so the engine ponders the position after it; the
    // search position is advanced to match.
    m_plugin->exports().enterMove(writeCoordinate(expected).c_str());
    CPosition position = m_info.searchPosition();
    position.makeMove(expected);
    m_info.setSearchPosition(position, m_enginePly + 1);
    sendLevelFor(true);
    m_ponderMove = expected;
    requestSearch(CEngineEvents::Ponder);
}

void CEngineSession::stopSearch()
{
    // Set first, so runSearch's wait for the board ends as well.
    m_stopRequested = true;
    waitWhileBusy();
}

void CEngineSession::waitWhileBusy()
{
    // Loops while a search is requested or running, but only as long as the engine thread lives.
    while ((m_pending.load() || m_info.thinking.load()) && m_threadRunning.load()) {
        // Sent again on every look: a stop that came before the engine began
        // its search may have been lost.
        if (m_stopRequested.load() && m_info.thinking.load())
            m_plugin->exports().stopAnalyse();
        std::shared_ptr<UiJob> job;
        {
            std::lock_guard lock(m_jobMutex);
            job = m_job;
        }
        // The engine thread may be asking whether the board is still busy.
        if (job && job->nestable)
            job->run();
        std::this_thread::sleep_for(StopPoll);
    }
    m_pending = false;
}

void CEngineSession::dropSearch()
{
    // Every id up to the current one is now never to be played.
    m_droppedUpTo = m_searchId.load();
    stopSearch();
}

void CEngineSession::ponderHit()
{
    bool expected = true;
    // Only one caller can clear pondering; a call when not pondering does nothing.
    if (!m_info.pondering.compare_exchange_strong(expected, false))
        return;
    m_searchStart = m_clock.tickMs();
    m_ponderMove = NoMove;
    // A search not yet begun needs no message: runSearch will find pondering cleared and start a
    // normal search.
    if (m_info.thinking.load())
        m_plugin->exports().setPonderOff();
    m_host.searchStateChanged();
}

void CEngineSession::clearPonder()
{
    m_ponderMove = NoMove;
    m_info.ponderFinished = false;
}

CMove CEngineSession::pvMove(const std::string& pvText, int index, CPosition position) const
{
    const std::string word = pvWord(pvText, index);
    return word.empty() ? NoMove : readCoordinate(position, word);
}

bool CEngineSession::playEngineMove()
{
    m_info.ponderFinished = false;
    const SearchSnapshot search = m_info.snapshot();
    CPosition position = m_host.currentPosition();
    const std::string first = pvWord(search.pvText, 0);
    if (first.empty()) {
        m_host.message(NoMoveText, true);
        return false;
    }
    const CMove move = readCoordinate(position, first);
    // readCoordinate gives NoMove for text that is not legal in the position.
    if (move == NoMove) {
        // A move of the other side is a result of another position: dropped.
        if (!movesOtherSide(position, first)) {
            char text[160];
            std::snprintf(text, sizeof text, IllegalMoveText, first.c_str());
            m_host.message(text, true);
        }
        return false;
    }
    m_lastScore = search.score;
    m_lastRootMoves = search.rootMoveCount;
    // The time runs from the search start, which ponderHit resets, to its end.
    m_host.playEngineMove(move, std::int64_t(m_searchEnd.load() - m_searchStart.load()));
    const EngineSessionSettings settings = m_host.sessionSettings();
    if (settings.pondering && settings.autoAnswer && !m_flags.analysisMode.load()) {
        position.makeMove(move);
        // A PV of at least two moves is 9 characters or more, as in "e2e4 e7e5".
        CMove expected = search.pvText.size() >= 9 ? pvMove(search.pvText, 1, position) : NoMove;
        if (expected == NoMove)
            expected = m_info.firstLegalExpectedReply(position);
        if (expected != NoMove)
            startPondering(expected);
    }
    m_host.startUserClock();
    m_host.searchStateChanged();
    return true;
}

CEngineSession::Step CEngineSession::deliverResult(std::uint32_t searchId)
{
    // Done ends runOnUi's loop without playing anything.
    if (searchId <= m_droppedUpTo.load() || !m_flags.mayPlay.load() || m_flags.analysisMode.load()
        || m_flags.sideSearch.load())
        return Step::Done;
    // NotYet makes runOnUi try again after HandOverPollMs.
    if (m_host.animationRunning() || m_host.modalDialogOpen())
        return Step::NotYet;
    if (coachTakesBack())
        return Step::Done;
    if (playEngineMove()) {
        // With only one legal root move no score is kept for the coach.
        m_coachScore = m_lastRootMoves == 1 ? NoCoachScore : m_lastScore;
        m_coachNode = m_host.currentNode();
    }
    return Step::Done;
}

bool CEngineSession::coachTakesBack()
{
    const SearchSnapshot search = m_info.snapshot();
    const CGameNode* current = m_host.currentNode();
    if (!m_host.sessionSettings().coach || m_coachNode == nullptr || m_coachScore == NoCoachScore || current == nullptr
        || current->parent != m_coachNode)
        return false;
    // The coach speaks only when the score rose by more than 230 since the last engine move, the
    // old score was below 642, the new one is above -642, and there was a choice; 50 then 300
    // gives 250, so it asks.
    if (search.score - m_coachScore <= 230 || m_coachScore >= 642 || search.score <= -642 || search.rootMoveCount <= 1)
        return false;
    char text[160];
    std::snprintf(
        text, sizeof text, "I don't think %s was a good move! Do you want to take it back?", current->san.c_str());
    if (!m_host.askCoach(text))
        return false;
    m_host.takeBackUserMove();
    return true;
}

// ---- Events of the game -----------------------------------------------------------

void CEngineSession::userMoveArrived(CMove move, CGameState state)
{
    const EngineSessionSettings settings = m_host.sessionSettings();
    // With no automatic answer or a finished game nothing is played: analysis restarts, otherwise
    // searches are dropped.
    if (!settings.autoAnswer || state.status == GameCheckmate || state.status == GameStalemate) {
        if (m_flags.analysisMode.load())
            startThinking();
        else
            dropSearch();
        return;
    }
    // The user played the move the engine pondered on.
    if (m_ponderMove != NoMove && move == m_ponderMove) {
        clearCoachScore();
        if (m_info.pondering.load() && searchRunning()) {
            ponderHit();
            // The hit took: the running search continues as a normal one and delivers its move
            // itself.
            if (!m_info.pondering.load() && m_ponderMove == NoMove)
                return;
        }
        // The ponder search may be ending just now: its PV is the answer.
        while (m_info.thinking.load() && !m_info.pondering.load())
            std::this_thread::sleep_for(StopPoll);
        // A ponder search that ended without a hit already holds the answer, so its PV is played
        // at once.
        if (m_info.ponderFinished.load()) {
            playEngineMove();
            m_host.gameEndCheck();
            return;
        }
    }
    startThinking();
}

void CEngineSession::resetForNewGame()
{
    // The coach's score and node are forgotten, so no comparison reaches into the previous game.
    m_coachScore = NoCoachScore;
    m_coachNode = nullptr;
    m_flags.sideSearch = false;
    m_ponderMove = NoMove;
    m_info.ponderFinished = false;
    m_book.newGame();
}

void CEngineSession::restartAnalysis()
{
    if (m_flags.analysisMode.load())
        startThinking();
}

void CEngineSession::leaveAnalysisMode()
{
    if (!m_flags.analysisMode.load())
        return;
    // Playing is off while the analysis search is dropped, so it cannot make a move.
    m_flags.mayPlay = false;
    dropSearch();
    m_flags.analysisMode = false;
    m_flags.mayPlay = true;
    m_host.searchStateChanged();
}

// ---- Commands ----------------------------------------------------------------------

void CEngineSession::moveNow()
{
    clearCoachScore();
    // The ponder guess is dropped and a real search starts.
    if (m_info.pondering.load() && searchRunning()) {
        dropSearch();
        startThinking();
        return;
    }
    if (searchRunning() && !m_flags.analysisMode.load()) {
        // Stopping a normal search makes it deliver its best move so far.
        stopSearch();
        return;
    }
    if (m_flags.analysisMode.load()) {
        // In analysis the current PV's first move is played and the analysis goes on.
        stopSearch();
        if (playEngineMove())
            m_host.gameEndCheck();
        startThinking();
        return;
    }
    startThinking();
}

void CEngineSession::toggleAnalysisMode()
{
    // The toggle cannot interrupt a normal search.
    if (searchRunning() && !m_info.pondering.load() && !m_flags.analysisMode.load())
        return;
    if (m_info.pondering.load() && searchRunning()) {
        m_info.ponderFinished = false;
        m_ponderMove = NoMove;
        m_flags.mayPlay = false;
        dropSearch();
    }
    // Playing stays off while the mode changes, so a search ending now cannot move.
    m_flags.mayPlay = false;
    m_flags.analysisMode = !m_flags.analysisMode.load();
    if (m_flags.analysisMode.load()) {
        startThinking();
    } else {
        dropSearch();
        m_flags.mayPlay = true;
    }
    m_host.searchStateChanged();
}

void CEngineSession::clearHashtables()
{
    if (!m_plugin)
        return;
    if (searchRunning()) {
        m_host.message(ClearWhileRunningText, true);
        return;
    }
    m_plugin->exports().clearHashtables();
}

void CEngineSession::clearEngineHash()
{
    // Unlike clearHashtables, this does not check for a running search.
    if (m_plugin)
        m_plugin->exports().clearHashtables();
}

void CEngineSession::sideSearch(const std::string& text)
{
    m_flags.sideSearch = true;
    // A side search gets five seconds for one move.
    m_plugin->exports().setLevel(1, 5, 0, MaxEngineDepth);
    m_host.showSearchingText(text);
    requestSearch(CEngineEvents::Think);
    // The user-interface thread waits, as the user does.
    waitWhileBusy();
}

void CEngineSession::afterSideSearch()
{
    // Progress is cleared only when no other search still runs.
    if (!searchRunning())
        m_info.clearProgress(m_clock.tickMs());
    m_flags.sideSearch = false;
    m_host.searchStateChanged();
}

void CEngineSession::hint()
{
    const bool running = searchRunning();
    const bool analysing = m_flags.analysisMode.load();
    if (running && !m_info.pondering.load() && !analysing) {
        m_host.message(HintWhileThinkingText, false);
        return;
    }
    CPosition position = m_host.currentPosition();
    CMove hint = NoMove;
    // While pondering, the hint is the expected move.
    if (running && m_info.pondering.load())
        hint = m_ponderMove;
    else if (running && analysing)
        hint = pvMove(m_info.snapshot().pvText, 0, position);
    else if ((hint = m_host.trainingHint()) == NoMove) {
        if (!m_plugin) {
            m_host.message(NoEngineText, false);
            return;
        }
        restartThreadIfHashChanged();
        setUpEngine();
        sideSearch(SearchingHintText);
        hint = pvMove(m_info.snapshot().pvText, 0, position);
        afterSideSearch();
    }
    CPosition check = position;
    // The round trip through coordinate text checks that the hint is legal in the current
    // position.
    if (hint == NoMove || readCoordinate(check, writeCoordinate(hint)) != hint) {
        m_host.message(NoHintText, false);
        return;
    }
    m_host.showHint(hint);
}

void CEngineSession::showThreat()
{
    const bool running = searchRunning();
    const bool analysing = m_flags.analysisMode.load();
    if (running && !m_info.pondering.load() && !analysing) {
        m_host.message(ThreatWhileThinkingText, false);
        return;
    }
    if (running && m_info.pondering.load()) {
        m_ponderMove = NoMove;
        m_flags.mayPlay = false;
        dropSearch();
        m_info.ponderFinished = false;
    } else if (running) {
        dropSearch();
    }
    CPosition position = m_host.currentPosition();
    // The other side's move as if the side to move passed.
    CPosition swapped = position;
    // With the sides swapped the opponent moves; en passant is cleared, since it belonged to the
    // real side to move.
    std::swap(swapped.sideToMove, swapped.sideNotToMove);
    swapped.enPassant = NoSquare;
    CMove threat = NoMove;
    // In check the threat needs no engine: it is any pseudo-legal move of the other side onto the
    // king's square.
    if (position.isInCheck()) {
        const Square king = position.findKing(Colour(position.sideToMove));
        CMoveList moves;
        swapped.generatePseudoLegalMoves(moves);
        for (const CMove move : moves)
            if (move.to == king) {
                threat = move;
                break;
            }
    } else if (!m_plugin) {
        m_host.message(NoEngineText, false);
        return;
    } else {
        restartThreadIfHashChanged();
        // The current search position is saved here and restored after the side search.
        const CPosition saved = m_info.searchPosition();
        swapped = CPosition();
        CPosition fenSource = position;
        std::swap(fenSource.sideToMove, fenSource.sideNotToMove);
        fenSource.enPassant = NoSquare;
        const std::string fen = fenSource.writeFen();
        // The swapped position is rebuilt from its FEN, so the engine and the local position are
        // set up from the same text.
        swapped.setFromFen(fen);
        m_info.clearPv();
        m_info.setSearchPosition(swapped, m_enginePly + 1);
        m_plugin->exports().setPosition(fen.c_str());
        m_plugin->exports().setBook("", 0);
        sideSearch(SearchingThreatText);
        threat = pvMove(m_info.snapshot().pvText, 0, swapped);
        m_info.setSearchPosition(saved, m_enginePly);
        afterSideSearch();
        if (analysing)
            startThinking();
    }
    if (threat == NoMove) {
        m_host.message(NoThreatText, false);
        return;
    }
    m_host.showHint(threat);
}

} // namespace qm
