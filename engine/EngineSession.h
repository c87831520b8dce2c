#pragma once
// CEngineSession: the engine plug-in on a thread of its own, and when it
// thinks, ponders or analyses, when a search stops, and what becomes of its
// result.
//
// Threads. The user-interface thread calls everything public here: it
// prepares each search through the engine's exports (position, moves, book,
// level) and wakes the engine thread with one of four auto-reset events
// (quit, think, ponder, ready). The engine thread runs StartEngine,
// StartAnalyse and ExitEngine, and the engine's callbacks fill CSearchInfo.
// When a search ends with a result to play, the engine thread hands the
// playing to the user-interface thread (IUiQueue) and waits for it; the
// work is tried every 30 ms until no animation runs and no dialog is open.
// Every flag both threads touch is atomic; the game and the windows are
// touched on the user-interface thread only (through IEngineSessionHost).

#include "engine/EngineLoader.h"
#include "engine/GuiBook.h"
#include "engine/Level.h"
#include "engine/SearchInfo.h"
#include "game/Game.h"
#include "platform/Clock.h"
#include "platform/UiQueue.h"
#include "rules/GameEnd.h"
#include "rules/Move.h"
#include "rules/Position.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm {

// Seven tenths of the free memory, in kilobytes (integer steps in this order).
std::int64_t memoryLimitKb(std::uint64_t freeBytes);
// The hash size the engine starts with: the size asked when it is within
// the limit, else the largest of 32768 .. 256 below it, else 128 when the
// limit is above 128, else 64.
int lowerHashSize(int askedKb, std::int64_t limitKb);

// The engine thread's four auto-reset events under one lock, so that one
// wait sees every event signalled together.
class CEngineEvents {
public:
    enum Event : unsigned { Quit = 1, Think = 2, Ponder = 4, Ready = 8 };
    void set(Event e);
    // Waits until one of `mask` is signalled and takes all of mask that
    // are (auto reset); returns them.
    unsigned waitAny(unsigned mask);
    // As waitAny, giving up after ms: 0 then.
    unsigned waitAnyFor(unsigned mask, int ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    unsigned m_signalled = 0;
};

// The game as the engine gets it: the start position and the moves from the
// first move down to the current node.
struct EngineGameLine {
    std::string fen; // the game's "FEN" tag, "" for the standard start
    std::vector<CMove> moves;
    int rootPly = -1; // the ply of the game's root node
};

// What the session reads of the settings before each search.
struct EngineSessionSettings {
    bool autoAnswer = true; // IDC_CBAUTOANSWER
    bool pondering = false; // IDC_CBPONDERING
    bool coach = false; // IDC_CBCOACH
    int hashKb = 64; // IDC_CBHASHTABLESIZE
    std::string engineBook; // EngineBookfilename, "" for none
    int bookMode = 2; // IDC_CBBOOKMODE
    GuiBookSettings guiBook; // the program's own book, asked before a search
};

// The rest of the program as the session needs it. Every call comes on the
// user-interface thread.
class IEngineSessionHost {
public:
    virtual ~IEngineSessionHost() = default;
    virtual EngineSessionSettings sessionSettings() = 0;
    virtual EngineGameLine gameLine() = 0;
    // The position after the current node.
    virtual CPosition currentPosition() = 0;
    virtual const CGameNode* currentNode() = 0;
    // Tells the engine the level for the side to move (after the expected
    // move when `ponder`).
    virtual void sendLevel(ILevelSink& sink, bool ponder) = 0;
    virtual bool animationRunning() = 0;
    virtual bool modalDialogOpen() = 0;
    // Plays the engine's move into the game as an engine move (animated, with
    // its arrow) and runs the game-end check.
    virtual void playEngineMove(CMove move, std::int64_t thinkMs) = 0;
    // The game-end check after a move played from a finished ponder search.
    virtual void gameEndCheck() = 0;
    // The coach's question; true for Yes.
    virtual bool askCoach(const std::string& text) = 0;
    // Takes back the user's last move, deleting it when nothing follows it.
    virtual void takeBackUserMove() = 0;
    // A message box titled with the program's name.
    virtual void message(const std::string& text, bool exclamation) = 0;
    // The search state changed: status area and buttons follow.
    virtual void searchStateChanged() = 0;
    // Training: the first continuation's move when the current node has
    // one during training, else NoMove.
    virtual CMove trainingHint() { return NoMove; }
    // Announces a hint or threat and shows it with the there-and-back move.
    virtual void showHint(CMove) { }
    // A text in the status area while a hint or threat is searched.
    virtual void showSearchingText(const std::string&) { }
    virtual void startUserClock() { }
};

// The messages of the session.
inline constexpr const char* NoEngineText = "No engine loaded. Can\u00b4t start search";
inline constexpr const char* ThreadFailedText = "Can\u00b4t start engine thread. Error #%d";
inline constexpr const char* ClearWhileRunningText = "Can\u00b4t clear hashtables while engine is running";
inline constexpr const char* NoMoveText = "The engine ended its search without a move. Nothing was played.";
inline constexpr const char* IllegalMoveText = "The engine's move %s is not legal here. It was not played.";
inline constexpr const char* HintWhileThinkingText = "Hint not possible while engine is thinking";
inline constexpr const char* ThreatWhileThinkingText = "Show threat not possible while engine is thinking";
inline constexpr const char* NoHintText = "Sorry, no hint found.";
inline constexpr const char* NoThreatText = "Sorry, no threat found.";
inline constexpr const char* SearchingHintText = "Searching for hint move...    ";
inline constexpr const char* SearchingThreatText = "Searching for threat move...  ";
inline constexpr const char* CoachTitle = "Coach warns";
// The coach's stored score when there is none.
inline constexpr int NoCoachScore = -32000;

class CEngineSession {
public:
    // `analysisMode`, `mayPlay` and `sideSearch` are the program's play flags
    // (their one owner is the application state).
    struct Flags {
        std::atomic<bool>& analysisMode;
        std::atomic<bool>& mayPlay;
        std::atomic<bool>& sideSearch;
    };
    CEngineSession(IEngineSessionHost& host, CSearchInfo& info, IUiQueue& ui, IClock& clock, Flags flags);
    // Ends the thread (as at exit) when it still runs.
    ~CEngineSession();
    CEngineSession(const CEngineSession&) = delete;
    // The tick count at which the last search started.
    std::uint64_t searchStartMs() const { return m_searchStart.load(); }
    CEngineSession& operator=(const CEngineSession&) = delete;

    // The engine to run; null: none (searches say "No engine loaded").
    // Only while the thread does not run.
    void setPlugin(CEnginePlugin* plugin);
    bool hasEngine() const { return m_plugin != nullptr; }

    // ---- The thread ----
    // Measures the memory limit, lowers the hash size asked (the value used
    // is returned through hashInUse()), starts the thread and waits until the
    // engine is started. False (and a message) when no thread could start.
    bool startEngineThread();
    // Sets the quit event; the thread ends after its search.
    void endEngineThread();
    // Waits until the thread has ended (ExitEngine returned).
    void waitForEngineThread();
    bool threadRunning() const { return m_threadRunning.load(); }
    int hashInUse() const { return m_hashInUse.load(); }
    std::int64_t memoryLimit() const { return m_memoryLimitKb.load(); }

    // ---- Searches (Part of the user-interface thread's work) ----
    void setUpEngine();
    void startThinking();
    void startPondering(CMove expected);
    // Stops the running search and waits until it has ended; its result is
    // played when "may play" is on.
    void stopSearch();
    // Stops the running search and drops its result (new game, navigation,
    // loading, exit).
    void dropSearch();
    void ponderHit();
    // Plays the first move of the current PV, then ponders on the reply.
    // False when the PV holds no move that can be played here (the user is
    // told, unless the PV belongs to another position).
    bool playEngineMove();
    // A search is asked for, runs, or its result is being played.
    bool searchRunning() const { return m_pending.load() || m_info.thinking.load() || m_delivering.load(); }
    bool pondering() const { return m_info.pondering.load(); }
    CMove ponderMove() const { return m_ponderMove; }
    void clearPonder();

    // ---- Events of the game ----
    // The user's move is on the board; `state` is the game-end check's.
    void userMoveArrived(CMove move, CGameState state);
    // A new game: the coach, the side search and the ponder move start afresh.
    void resetForNewGame();
    void clearCoachScore() { m_coachScore = NoCoachScore; }
    int coachScore() const { return m_coachScore; }
    // Restarts the analysis at the current node (navigation in analysis mode).
    void restartAnalysis();
    void leaveAnalysisMode();

    // ---- Commands ----
    // "Move now!" once training, replay and animation are out of the way.
    void moveNow();
    void toggleAnalysisMode();
    void clearHashtables();
    // ClearHashtables at any time (a new game, another book).
    void clearEngineHash();
    void hint();
    void showThreat();

    CGuiBook& guiBook() { return m_book; }

    // ---- The engine's callbacks (engine thread) ----
    void receiveNodes(std::uint64_t nodes);
    void receiveDepth(int depth, int selectiveDepth);
    void receiveCurrentMove(const char* move, int index, int count);
    void receivePv(const char* pv, int score);

private:
    // Engine thread, in the callbacks: passes on a ponder hit once.
    void passOnPonderHit();
    enum class Step { Done, NotYet };
    struct UiJob;

    void threadMain(int hashKb);
    // Runs `work` on the user-interface thread every 30 ms until it says
    // Done; false when quit came first.
    // `nestable` work may also run inside the user-interface thread's own
    // waits (it only looks).
    bool runOnUi(const std::function<Step()>& work, bool nestable);
    // The user-interface thread's wait for the engine thread to go idle.
    void waitWhileBusy();
    Step deliverResult(std::uint32_t searchId);
    void runSearch(unsigned event);
    // UI thread: the search asked for by the next think or ponder event.
    void requestSearch(CEngineEvents::Event event);
    void restartThreadIfHashChanged();
    void sendLevelFor(bool ponder);
    // The PV's first move if it is legal in `position`, else NoMove.
    CMove pvMove(const std::string& pvText, int index, CPosition position) const;
    // Runs a hint or threat search (set up already) and waits for it.
    void sideSearch(const std::string& text);
    void afterSideSearch();
    // The coach's check before the engine's move; true when the user took
    // the move back.
    bool coachTakesBack();

    IEngineSessionHost& m_host;
    CSearchInfo& m_info;
    IUiQueue& m_ui;
    IClock& m_clock;
    Flags m_flags;
    CEnginePlugin* m_plugin = nullptr;
    QmEngineCallbacks m_callbacks{};
    CGuiBook m_book;
    CEngineEvents m_events;
    std::thread m_thread;

    std::atomic<bool> m_threadRunning{false};
    std::atomic<bool> m_quitRequested{false};
    std::atomic<int> m_hashInUse{0};
    std::atomic<std::int64_t> m_memoryLimitKb{0};
    // A think or ponder event is set and its search has not started yet.
    std::atomic<bool> m_pending{false};
    // The engine thread hands a result to the user-interface thread.
    std::atomic<bool> m_delivering{false};
    // The next search must not start (it was stopped before it began).
    std::atomic<bool> m_stopRequested{false};
    // Searches are numbered; results of searches up to m_droppedUpTo are
    // never played.
    std::atomic<std::uint32_t> m_searchId{0};
    std::atomic<std::uint32_t> m_droppedUpTo{0};
    std::atomic<std::uint64_t> m_searchStart{0}, m_searchEnd{0};
    // Engine thread: the running search began as a ponder search, and
    // SetPonderOff was sent from its callbacks after a hit (a hit just
    // before the engine began may have been lost).
    bool m_searchWasPonder = false;
    bool m_ponderOffSent = false;

    // User-interface thread only.
    CMove m_ponderMove = NoMove;
    int m_coachScore = NoCoachScore;
    int m_lastScore = NoCoachScore; // the score of the search being played
    int m_lastRootMoves = 0;
    int m_enginePly = 0; // the ply of the first move the engine searches
    const CGameNode* m_coachNode = nullptr;

    std::mutex m_jobMutex;
    std::shared_ptr<UiJob> m_job; // the work handed to the UI thread, if any
};

} // namespace qm
