#pragma once
// CPlay: playing against the engine. It puts the engine session into the
// program: the engine answers the user's move, thinks, ponders and analyses;
// "Move now!", analysis mode, "Clear hashtables", Hint and Show threat are
// its commands; the coach asks before the engine answers a bad move. The
// session's decisions are the core's (engine/EngineSession.h); this class
// gives it the game, the settings, the board and the dialogs.

#include "app/flow/GameFlow.h"
#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "engine/EngineSession.h"
#include "engine/SearchInfo.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/UiQueue.h"
#include "platform/Window.h"

#include <memory>
#include <string>

namespace qm {

// What playing needs of the rest of the program (CProgram answers).
class IPlayHost {
public:
    virtual ~IPlayHost() = default;
    // Plays the engine's (or the book's) move into the game, animated with
    // its arrow, and runs the game-end check.
    virtual void playEngineMove(CMove move, std::int64_t thinkMs) = 0;
    virtual void gameEndCheck() = 0;
    // The coach's take-back of the user's last move; the move is deleted
    // when nothing follows it.
    virtual void takeBackUserMove() = 0;
    virtual bool animationRunning() const = 0;
    // Announces a hint or threat and shows it going there and back.
    virtual void showHint(CMove move) = 0;
    virtual bool replayRunning() const = 0;
    virtual void stopReplay() = 0;
    virtual void stopTraining() { }
    // During training, the first continuation's move, else NoMove.
    virtual CMove trainingHint() { return NoMove; }
    virtual void repaintStatus() { }
    // A text shown in the status area while a hint or threat is searched.
    virtual void showSearchingText(const std::string&) { }
};

class CPlay final : private IEngineSessionHost {
public:
    // Wires 40016 "Move now!", 40040 analysis mode, 40023 "Clear
    // hashtables", 40041 Hint and 40050 Show threat.
    CPlay(CAppState& app, IWindowHost& window, IDialogs& dialogs, IClock& clock, IUiQueue& ui, CSearchInfo& info,
        const CGameFlow& flow, IPlayHost& host, CCommandTable& commands);

    // Start-up step "engine", and again after the memory-pressure notice.
    // `plugin` (null: none, a board for two) outlives the thread.
    void startEngineThread(CEnginePlugin* plugin);
    // Exit and memory pressure: the quit event, then the wait.
    void tellEngineThreadToEnd() { m_session.endEngineThread(); }
    void waitForEngineThread() { m_session.waitForEngineThread(); }

    // The game flow's questions and events.
    void userMoveArrived();
    bool searchRunning() const { return m_session.searchRunning(); }
    void stopSearch() { m_session.dropSearch(); }
    void leaveAnalysisMode();
    void restartAnalysis() { m_session.restartAnalysis(); }
    void clearPonder() { m_session.clearPonder(); }
    void clearSearchLine() { m_info.clearPv(); }
    void resetSearchInfo() { m_info.reset(); }
    void clearHashTables() { m_session.clearEngineHash(); }
    void resetForNewGame();

    // The commands.
    void moveNow();
    void toggleAnalysisMode();
    void hint();
    void showThreat();

    CEngineSession& session() { return m_session; }
    const CEngineSession& session() const { return m_session; }
    // The engine has nothing left to do: no search asked for, running or
    // being played.
    bool engineIdle() const { return !m_session.searchRunning(); }

private:
    // IEngineSessionHost
    EngineSessionSettings sessionSettings() override;
    EngineGameLine gameLine() override;
    CPosition currentPosition() override { return m_flow.position(); }
    const CGameNode* currentNode() override { return m_flow.current(); }
    void sendLevel(ILevelSink& sink, bool ponder) override;
    bool animationRunning() override { return m_host.animationRunning(); }
    bool modalDialogOpen() override { return m_app.modalDialogOpen(); }
    void playEngineMove(CMove move, std::int64_t thinkMs) override { m_host.playEngineMove(move, thinkMs); }
    void gameEndCheck() override { m_host.gameEndCheck(); }
    bool askCoach(const std::string& text) override;
    void takeBackUserMove() override { m_host.takeBackUserMove(); }
    void message(const std::string& text, bool exclamation) override;
    void searchStateChanged() override;
    CMove trainingHint() override { return m_host.trainingHint(); }
    void showHint(CMove move) override { m_host.showHint(move); }
    void showSearchingText(const std::string& text) override;

    void showAnalysisButton();

    CAppState& m_app;
    IWindowHost& m_window;
    IDialogs& m_dialogs;
    CSearchInfo& m_info;
    const CGameFlow& m_flow;
    IPlayHost& m_host;
    CEngineSession m_session;
};

} // namespace qm
