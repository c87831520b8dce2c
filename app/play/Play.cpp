/*
 * Implements CPlay, which connects the engine session to the game flow, the window, the dialogs
 * and the host. The constructor wires the five commands. Game-flow events and commands first deal
 * with training, replay or animation, then hand over to the session. The IEngineSessionHost
 * answers build the session's settings, game line and level from the app state and the game flow.
 * Hash figures and the ponder move are copied back into the app state for the status area.
 */
#include "app/play/Play.h"

#include "app/settings/GeneralSettings.h"
#include "board/Commands.h"
#include "engine/Level.h"
#include "rules/GameEnd.h"

#include <algorithm>

namespace qm {

// The session gets the app state's analysis, may-play and hint/threat flags, so the session and
// the rest of the program share them.
CPlay::CPlay(CAppState& app, IWindowHost& window, IDialogs& dialogs, IClock& clock, IUiQueue& ui, CSearchInfo& info,
    const CGameFlow& flow, IPlayHost& host, CCommandTable& commands)
    : m_app(app)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_info(info)
    , m_flow(flow)
    , m_host(host)
    , m_session(*this, info, ui, clock, {app.analysisMode, app.mayPlayResult, app.hintOrThreatRunning})
{
    commands.wire(cmd::MoveNow, "moveNow", [this] { moveNow(); });
    commands.wire(cmd::AnalyzeMode, "toggleAnalysisMode", [this] { toggleAnalysisMode(); });
    commands.wire(cmd::ClearHashtables, "clearHashtables", [this] { m_session.clearHashtables(); });
    commands.wire(cmd::Hint, "hint", [this] { hint(); });
    commands.wire(cmd::ShowThreat, "showThreat", [this] { showThreat(); });
}

void CPlay::startEngineThread(CEnginePlugin* plugin)
{
    // A running thread keeps its plugin; only a stopped session takes the new one.
    if (!m_session.threadRunning())
        m_session.setPlugin(plugin);
    // With a null plugin, or a failed start, the app's hash figures keep their previous values.
    if (!plugin || !m_session.startEngineThread())
        return;
    // The hash size that fits the memory replaces the one asked for.
    m_app.general.hashTableSize = m_session.hashInUse();
    m_app.hashSizeAskedKb = m_app.general.hashTableSize;
    m_app.hashSizeInUseKb = m_session.hashInUse();
    m_app.hashMemoryLimitKb = m_session.memoryLimit();
}

void CPlay::userMoveArrived()
{
    CPosition position = m_flow.position();
    m_session.userMoveArrived(m_flow.lastMove(), getGameState(position));
}

void CPlay::leaveAnalysisMode()
{
    m_session.leaveAnalysisMode();
    showAnalysisButton();
}

void CPlay::resetForNewGame()
{
    m_session.resetForNewGame();
    m_app.ponderMove = NoMove;
    m_app.shownMove = NoMove;
    // Analysis mode is left here rather than through leaveAnalysisMode(), so the button is updated
    // once, below, in either case.
    if (m_app.analysisMode) {
        m_session.leaveAnalysisMode();
    }
    showAnalysisButton();
}

void CPlay::moveNow()
{
    // The coach score is cleared on every press, even when the press only stops training or a
    // replay.
    m_session.clearCoachScore();
    // Order matters: training asks first, a replay is stopped next, and an animation swallows the
    // press; only when none of these applies does the engine move now.
    if (m_app.trainingRunning) {
        if (m_dialogs.messageBox("Do you really want to stop the training?", ProgramTitle, Buttons::YesNo)
            == Answer::Yes)
            m_host.stopTraining();
        return;
    }
    if (m_host.replayRunning()) {
        m_host.stopReplay();
        return;
    }
    if (m_host.animationRunning())
        return;
    m_session.moveNow();
}

void CPlay::toggleAnalysisMode()
{
    m_session.toggleAnalysisMode();
    // The status area is repainted only when analysis was just switched off.
    if (!m_app.analysisMode)
        m_host.repaintStatus();
    showAnalysisButton();
}

void CPlay::showAnalysisButton()
{
    const bool on = m_app.analysisMode;
    m_window.setButtonState(cmd::AnalyzeMode, ButtonState{on, true});
    m_window.setMenuChecked(cmd::AnalyzeMode, on);
}

void CPlay::hint()
{
    if (m_host.replayRunning())
        m_host.stopReplay();
    m_session.hint();
}

void CPlay::showThreat()
{
    if (m_host.replayRunning())
        m_host.stopReplay();
    m_session.showThreat();
}

// ---- IEngineSessionHost -----------------------------------------------------------

EngineSessionSettings CPlay::sessionSettings()
{
    const CGeneralSettings& g = m_app.general;
    EngineSessionSettings s;
    s.autoAnswer = g.autoAnswer != 0;
    s.pondering = g.pondering != 0;
    s.coach = g.coach != 0;
    s.hashKb = g.hashTableSize;
    s.engineBook = engineBookFilename(m_app.settings());
    s.bookMode = g.bookMode;
    s.guiBook.guiPlaysBookMoves = g.guiBook != 0;
    s.guiBook.mode = g.bookMode;
    s.guiBook.path = bookFilename(m_app.settings());
    return s;
}

EngineGameLine CPlay::gameLine()
{
    EngineGameLine line;
    const CGame& game = m_flow.game();
    line.fen = game.getTag("FEN");
    line.rootPly = game.root()->ply;
    // Walks from the current node up to the root, whose node has no parent and so adds no move.
    // The list is then reversed: for root → e4 → e5 it collects e5, e4 and returns e4, e5.
    for (const CGameNode* n = m_flow.current(); n && n->parent; n = n->parent)
        line.moves.push_back(n->move);
    std::reverse(line.moves.begin(), line.moves.end());
    return line;
}

void CPlay::sendLevel(ILevelSink& sink, bool ponder)
{
    LevelSituation at;
    at.plyCounter = m_flow.plyCounter();
    at.ponder = ponder;
    // The engine's side: the side to move, or for a ponder search the other.
    const int toMove = m_flow.position().sideToMove;
    // Flips 0 and 1: with side 0 to move, a ponder search counts side 1's time. Milliseconds are
    // truncated to seconds, so 61999 ms becomes 61.
    const int engineSide = ponder ? 1 - toMove : toMove;
    at.usedSeconds = int(m_flow.timeSum(engineSide) / 1000);
    qm::sendLevel(levelFromSettings(m_app.level), at, sink);
}

bool CPlay::askCoach(const std::string& text)
{
    return m_dialogs.messageBox(text, CoachTitle, Buttons::YesNo, BoxIcon::Warning) == Answer::Yes;
}

void CPlay::message(const std::string& text, bool exclamation)
{
    m_dialogs.messageBox(text, ProgramTitle, Buttons::Ok, exclamation ? BoxIcon::Warning : BoxIcon::None);
}

void CPlay::searchStateChanged()
{
    // The ponder move is copied into the app state before the status repaint reads it.
    m_app.ponderMove = m_session.ponderMove();
    m_host.repaintStatus();
}

void CPlay::showSearchingText(const std::string& text)
{
    m_host.showSearchingText(text);
}

} // namespace qm
