#pragma once
// CProgram: the composition root. It owns the main frame and one object per
// feature, makes the features in start-up order and destroys them in
// reverse, and answers the frame (IShellHost), the game flow (IGameFlowHost)
// and the board (IBoardClient): who handles what is one line here.
//
// Features are plain classes in their own targets; each gets typed
// references to what it needs (never the frame, never another feature) and
// wires its own commands into the command table. How a feature joins:
// docs/ARCHITECTURE.md, "How a feature joins the program".

#include "app/boardlink/BoardLink.h"
#include "app/book/BookLink.h"
#include "app/databases/DatabaseLink.h"
#include "app/dgt/DgtLink.h"
#include "app/editor/PositionEditor.h"
#include "app/enginelib/EngineLibrary.h"
#include "app/flow/GameFlow.h"
#include "app/flow/LineDialogForms.h"
#include "app/gamemoves/GameMovesDialogs.h"
#include "app/levels/LevelsDialog.h"
#include "app/options/OptionsDialog.h"
#include "app/play/Play.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ShellHost.h"
#include "app/shell/ShellPlatform.h"
#include "app/sound/SoundLink.h"
#include "app/state/AppState.h"
#include "app/status/StatusDisplay.h"
#include "board/BoardView.h"
#include "board/Commands.h"
#include "engine/SearchInfo.h"

#include <memory>
#include <string>

namespace qm {

class CProgram final : public IShellHost,
                       public IGameFlowHost,
                       public IBoardClient,
                       public IGameMovesHost,
                       public ILevelsHost,
                       public IOptionsHost,
                       public IEditorHost,
                       public IDatabaseLinkHost,
                       public IStatusHost,
                       public IBookHost,
                       public IDgtLinkHost,
                       public IPlayHost {
public:
    // `app` and `platform` outlive the program.
    CProgram(CAppState& app, IShellPlatform& platform);
    ~CProgram() override;
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // Start-up (false: the program must end), and the work after the event loop.
    bool startUp(const CMainFrame::StartOptions& options);
    void shutdown() { m_frame.shutdown(); }

    CMainFrame& frame() { return m_frame; }
    CAppState& app() { return m_app; }
    CCommandTable& commands() { return m_frame.commands(); }
    // The features, once the window exists (start-up step "main window").
    CBoardLink& board() { return *m_board; }
    CGameFlow& flow() { return *m_flow; }
    CSoundLink& sound() { return *m_sound; }
    CGameMovesDialogs& gameMoves() { return *m_gameMoves; }
    CLevelsDialog& levels() { return *m_levels; }
    COptionsDialog& options() { return *m_optionsDialog; }
    CPositionEditor& editor() { return *m_editor; }
    CStatusDisplay& status() { return *m_status; }
    CBookLink& books() { return *m_books; }
    // What the engine reports while it searches; the status area shows it.
    CSearchInfo& searchInfo() { return m_searchInfo; }
    CDatabaseLink& databases() { return *m_databases; }
    CDgtLink& dgt() { return *m_dgt; }
    CPlay& play() { return *m_play; }
    bool hasWindow() const { return m_flow != nullptr; }

    // The current game as PGN text, and the position shown.
    std::string gameText() const;
    std::string fen() const;

    // ---- IShellHost ----
    void windowCreated(IWindowHost& window) override;
    void loadBoardBitmaps() override { m_board->loadGraphics(); }
    bool loadEngine() override { return m_engine->load(); }
    void startEngineThread() override { m_play->startEngineThread(m_engine->plugin()); }
    void tellEngineThreadToEnd() override
    {
        if (m_play)
            m_play->tellEngineThreadToEnd();
    }
    void waitForEngineThread() override
    {
        if (m_play)
            m_play->waitForEngineThread();
    }
    void openPgnFile(const std::string& path) override { m_databases->openDatabase(path); }
    void createDatabases() override { m_databases->createDatabases(); }
    void restoreAutosavedGame() override { m_databases->restoreAutosave(); }
    void trainingMove() override { m_databases->trainingTimer(timer::TrainingMove); }
    void trainingSolved() override { m_databases->trainingTimer(timer::TrainingSolved); }
    // Also IGameFlowHost's.
    void stopTraining() override
    {
        if (m_databases)
            m_databases->stopTraining();
    }
    void autosave() override
    {
        if (m_databases)
            m_databases->autosave();
    }
    void paint(CCanvas& canvas, const Rect& dirty) override;
    void pointerDown(Point p) override { m_board->pointerDown(p); }
    void pointerMove(Point p) override { m_board->pointerMove(p); }
    void pointerUp(Point p) override { m_board->pointerUp(p); }
    // The view decides between move input and the context menu.
    bool isOnBoard(Point) override { return true; }
    bool holdOnBoard(Point p) override { return m_board->hold(p); }
    void createToolbarButtons() override { m_board->createToolbarButtons(); }
    void drawToolButton(int id, CCanvas& c, bool pressed) override { m_board->drawToolButton(id, c, pressed); }
    void animationStep() override { m_board->animationStep(); }
    // Timer 100; also the flow's, after every move and navigation.
    void repaintStatus() override
    {
        if (m_status)
            m_status->tick();
    }
    void replayStep() override { m_flow->replayTick(); }
    void startDgt() override { m_dgt->open(); }
    void pollDgt() override { m_dgt->poll(); }
    void closeDgt() override { m_dgt->close(); }
    bool animationRunning() const override { return m_board && m_board->view().animating(); }
    std::string bookShortName() const override;
    // Also IBoardClient's and IPlayHost's.
    bool replayRunning() const override { return m_flow && m_flow->replayRunning(); }
    void stopReplay() override
    {
        if (m_flow)
            m_flow->stopReplay();
    }

    // ---- IGameFlowHost (the functions of the same name above answer it too) ----
    // Also IOptionsHost's.
    bool analysisMode() const override { return m_app.analysisMode; }
    bool trainingRunning() const override { return m_app.trainingRunning; }
    bool trainingUserMove(const CGameNode& node, CMove move) override
    {
        return m_databases->trainingUserMove(node, move);
    }
    bool modalDialogOpen() const override { return m_app.modalDialogOpen(); }
    // Also IShellHost's: the result of a stopped search is not played.
    void stopSearch() override
    {
        if (m_play)
            m_play->stopSearch();
    }
    void userMoveArrived() override { m_play->userMoveArrived(); }
    bool searchRunning() const override { return m_play && m_play->searchRunning(); }
    void leaveAnalysisMode() override { m_play->leaveAnalysisMode(); }
    void restartAnalysis() override { m_play->restartAnalysis(); }
    void clearPonder() override { m_play->clearPonder(); }
    void clearSearchLine() override { m_searchInfo.clearPv(); }
    void resetSearchInfo() override { m_searchInfo.reset(); }
    void clearHashTables() override { m_play->clearHashTables(); }
    // Also made by the flow's constructor, before the play feature exists.
    void resetForNewGame() override
    {
        if (m_play)
            m_play->resetForNewGame();
    }
    void setEngineResultMayBePlayed(bool may) override { m_app.mayPlayResult = may; }
    void announceMove(CMove move) override { m_sound->announceMove(move, m_flow->current()->san, m_flow->position()); }
    void announceMoveFull(CMove move) override { m_sound->announceMoveFull(move); }
    void announceGameState() override { m_sound->announceGameState(m_flow->lastMove(), m_flow->position()); }

    // ---- IBoardClient ----
    void userMove(CMove move, bool dragged) override { m_flow->onUserMove(move, dragged); }
    PieceCode askPromotionPiece(Colour colour) override { return m_board->askPromotionPiece(colour); }
    int statusBottom() const override { return m_board->statusBottom(); }
    void takeBackPlies(int n) override { m_flow->takeBackPlies(n); }
    int moveListStepsAt(Point p) const override { return m_status ? m_status->moveListStepsAt(p) : -1; }
    void openContextMenu(Point p) override;
    void playMoveSound(CMove move) override
    {
        if (m_sound)
            m_sound->playMoveSound(move);
    }

    // ---- IGameMovesHost ----
    CGame* game() override { return m_flow ? &m_flow->game() : nullptr; }
    CGameNode* currentNode() override { return m_flow ? m_flow->current() : nullptr; }
    void goToNode(CGameNode* node) override { m_flow->goToNode(node); }
    int deleteLine(CGameNode* node) override { return m_flow->deleteLine(node); }
    void gameChanged() override;

    // ---- IBookHost ----
    void bookChosen() override { static_cast<IGameFlowHost&>(*this).clearHashTables(); }

    // ---- ILevelsHost ----
    void levelChanged(bool changed) override;

    // ---- IOptionsHost ----
    bool changeEngine(const std::string& name) override;
    bool pondering() const override { return m_play && m_play->session().pondering(); }
    void stopPondering() override
    {
        m_play->stopSearch();
        m_play->clearPonder();
    }
    void resetCoach() override { m_play->session().clearCoachScore(); }
    void boardGraphicsChanged() override;
    // The board starts on the new port, or closes for "none".
    void dgtPortChanged() override { m_dgt->open(); }
    void keepAliveChanged() override { m_frame.restartKeepAlive(); }

    // ---- IEditorHost ----
    std::string gamePositionFen() const override { return fen(); }
    void startGame(std::unique_ptr<CGame> game) override { m_flow->setGame(std::move(game)); }
    // ---- IDatabaseLinkHost ----
    CGame* currentGame() override { return m_flow ? &m_flow->game() : nullptr; }
    CHeaderContext headerContext() override;
    std::string engineName() const override { return m_app.engineName; }
    void replaceCurrentGame(std::unique_ptr<CGame> game) override;
    void turnBoardToSideToMove() override;
    void startUserClock() override { m_flow->startUserClock(); }
    void clearUserClock() override { m_flow->clearUserClock(); }
    void forwardOne() override { m_flow->forwardOne(); }
    void repaintMove(CMove move) override;
    void requestHint() override { m_frame.onCommand(cmd::Hint); }
    bool busy() const override { return animationRunning() || m_app.modalDialogOpen(); }
    void redrawWindow() override { gameChanged(); }

    // ---- IDgtLinkHost ----
    const CPosition& dgtPosition() override { return m_flow->position(); }
    void boardMove(CMove move) override { m_flow->onUserMove(move, false); }
    void dgtCommand(int id) override { m_frame.onCommand(id); }
    void enterPositionEditor() override { m_frame.onCommand(cmd::SetupBoard); }
    void dgtClockChanged() override { gameChanged(); }
    // ---- IStatusHost ----
    std::uint64_t searchStartMs() const override { return m_play ? m_play->session().searchStartMs() : 0; }
    std::string searchingText() const override { return m_app.hintOrThreatRunning ? m_searchingText : std::string(); }

    // ---- IPlayHost ----
    // The training position's solution goes on from the current move.
    CMove trainingHint() override
    {
        const CGameNode* node = m_flow->current();
        return m_app.trainingRunning && node->childCount() > 0 ? node->child(0)->move : NoMove;
    }
    void showSearchingText(const std::string& text) override
    {
        m_searchingText = text;
        repaintStatus();
    }
    void playEngineMove(CMove move, std::int64_t thinkMs) override;
    void gameEndCheck() override { m_flow->evaluateGameEnd(); }
    void takeBackUserMove() override;
    void showHint(CMove move) override;

private:
    CAppState& m_app;
    IShellPlatform& m_platform;
    // Every box and dialog of the features sets the modal flag.
    CModalDialogs m_dialogs;
    CMainFrame m_frame;
    CMainFrame::StartOptions m_options;
    // Written by the engine's callbacks, read by the status area; outlives both.
    CSearchInfo m_searchInfo;

    // The features, in start-up order; destroyed in reverse.
    std::unique_ptr<CBoardLink> m_board;
    std::unique_ptr<CLineDialogForms> m_lineDialogs;
    std::unique_ptr<CGameFlow> m_flow;
    std::unique_ptr<CEngineLibrary> m_engine;
    std::unique_ptr<CSoundLink> m_sound;
    std::unique_ptr<CGameMovesDialogs> m_gameMoves;
    std::unique_ptr<CLevelsDialog> m_levels;
    std::unique_ptr<COptionsDialog> m_optionsDialog;
    std::unique_ptr<CPositionEditor> m_editor;
    std::unique_ptr<CDatabaseLink> m_databases;
    std::unique_ptr<CStatusDisplay> m_status;
    std::unique_ptr<CBookLink> m_books;
    std::unique_ptr<CDgtLink> m_dgt;
    // After the engine library: its thread ends before the library goes.
    std::unique_ptr<CPlay> m_play;
    // What the status area says while a hint or threat is searched.
    std::string m_searchingText;
};

} // namespace qm
