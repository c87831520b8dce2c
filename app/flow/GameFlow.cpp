/*
 * Keeps a game tree, the node the user stands on and the position after that node in step, and is
 * the route by which each new move enters the tree. playMove uses the variation mode, or the "Add
 * line" answer, to decide whether a move follows an existing child, becomes a new main line,
 * replaces the main line or becomes a side line. The navigation methods walk the tree by making or
 * unmaking moves on m_position. Meanwhile they keep m_current, the ply counter, the per-colour
 * time sums and the navigation buttons in agreement. Each step also tells the host to stop, clear
 * or restart the engine's search as the new node requires.
 */
#include "app/flow/GameFlow.h"

#include "board/Commands.h"
#include "game/GameEndEvaluation.h"
#include "rules/Notation.h"

#include <algorithm>

namespace qm {

namespace {

// Indices into m_navigated and m_navigationStamps, one per kind of navigation, so each kind is
// throttled on its own.
enum Navigation { BackOne, ForwardOne, BackMany, ForwardMany };

// Values of m_settings.variationMode, in the same order as the "Change default to" list (0 Ask ..
// 3 Add line).
enum VariationMode { Ask = 0, ReplaceMainLine = 1, AddMainLine = 2, AddLine = 3 };

// Reports a game end through a plain OK message box; evaluateGameEnd builds one on the stack for
// each call.
class MessageBoxNotifier final : public IGameEndNotifier {
public:
    explicit MessageBoxNotifier(IDialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }
    void showGameEnd(std::string_view message) override { m_dialogs.messageBox(message, "Quillmarsh", Buttons::Ok); }

private:
    IDialogs& m_dialogs;
};

} // namespace

CGameFlow::CGameFlow(CBoardView& view, IWindowHost& window, IDialogs& dialogs, IClock& clock,
    CGeneralSettings& settings, IGameFlowHost& host, ILineDialogUi& lines, CCommandTable& commands)
    : m_view(view)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_clock(clock)
    , m_settings(settings)
    , m_host(host)
    , m_lines(lines)
{
    // Runs before any command is wired, so m_game, m_current and the position are valid before a
    // command can fire.
    resetGame();
    commands.wire(cmd::NewGame, "newGame", [this] { newGame(); });
    // Back animates only when the animation setting is non-zero.
    commands.wire(cmd::TakeBack, "takeBackOne", [this] { backCommand(m_settings.animation != 0); });
    commands.wire(cmd::Forward, "forwardOne", [this] { forwardOne(); });
    commands.wire(cmd::TakeBackTen, "takeBackPlies", [this] { takeBackPlies(20); });
    commands.wire(cmd::ForwardTen, "forwardPlies", [this] { forwardPlies(20); });
    // 9999 plies exceeds any real game, so the loops in takeBackPlies and forwardPlies stop at the
    // root or at the end of the main line.
    commands.wire(cmd::BackToStart, "backToStart", [this] { takeBackPlies(9999); });
    commands.wire(cmd::ForwardToEnd, "forwardToEnd", [this] { forwardPlies(9999); });
    commands.wire(cmd::ReplayMoves, "toggleReplay", [this] { toggleReplay(); });
}

void CGameFlow::startUserClock()
{
    m_userClockStart = m_clock.tickMs();
    m_userClockRunning = true;
}

void CGameFlow::setNavigationButtons()
{
    // Back is enabled whenever the current node has a parent, forward whenever it has at least one
    // child.
    m_window.setButtonState(cmd::TakeBack, ButtonState{false, m_current->parent != nullptr});
    m_window.setButtonState(cmd::Forward, ButtonState{false, m_current->childCount() > 0});
}

bool CGameFlow::throttled(int which)
{
    // Outside analysis mode nothing is throttled.
    if (!m_host.analysisMode())
        return false;
    const std::uint64_t now = m_clock.tickMs();
    const std::size_t i = std::size_t(which);
    // In analysis mode a second step of the same kind within 1000 ms is dropped. The stamp moves
    // only on an accepted step: back at 5000 ms is accepted, back at 5600 is dropped, and back at
    // 6000 is accepted again because 6000 - 5000 is not below 1000.
    if (m_navigated[i] && now - m_navigationStamps[i] < 1000)
        return true;
    m_navigated[i] = true;
    m_navigationStamps[i] = now;
    return false;
}

void CGameFlow::recomputeTimeSums(const CGameNode* node)
{
    // Sums the stored time of every node from node up to, but not including, the root, each into
    // the slot of the colour that made it; an even ply is White's move, an odd ply Black's.
    m_timeSums = {0, 0};
    for (const CGameNode* n = node; n != nullptr && n->parent != nullptr; n = n->parent)
        m_timeSums[std::size_t(moverOf(*n))] += n->time;
}

// ---- Moves into the game ----------------------------------------------------

void CGameFlow::onUserMove(CMove move, bool dragged)
{
    // A move training refuses is not played; an accepted one falls through and is played like any
    // other.
    if (m_host.trainingRunning() && m_host.trainingUserMove(*m_current, move)) {
        m_view.clearSelection();
        return;
    }
    // The thinking time is the time since the user's clock started; with the clock stopped the
    // move counts as 0 ms and the clock starts now for the next move.
    std::int64_t think = 0;
    if (m_userClockRunning)
        think = std::int64_t(m_clock.tickMs() - m_userClockStart);
    else
        startUserClock();
    // A dragged piece already stands on its target, so only a clicked move is animated.
    if (!playMove(move, think, !dragged, false)) {
        m_view.clearSelection();
        return;
    }
    evaluateGameEnd();
    m_host.userMoveArrived();
}

bool CGameFlow::playMove(CMove move, std::int64_t thinkTime, bool animate, bool byEngine)
{
    m_view.cancelDrag();
    const int mode = m_settings.variationMode;
    CGameNode* existing = nullptr;
    // A move already stored as a child is followed instead of being added a second time.
    for (const auto& child : m_current->children)
        if (child->move == move)
            existing = child.get();
    CGameNode* next = existing;
    if (existing) {
        // Only the two main-line modes reorder an existing child: it moves to index 0 and the
        // result is reset to "*" because the main line changed. In Ask and Add line modes the
        // existing child is followed as it is and the game is not marked modified.
        if (mode == ReplaceMainLine || mode == AddMainLine) {
            if (m_current->indexOf(existing) != 0) {
                promoteChild(*m_current, existing);
                m_game->setResult("*");
            }
            m_game->markModified();
        }
    } else {
        // 1 main line, 2 replace the main line, 3 side line.
        int kind = mode == AddLine ? 3 : mode == AddMainLine ? 1 : mode == ReplaceMainLine ? 2 : 1;
        // Only a node that already has continuations asks; otherwise Ask acts as a main line. Kind
        // 4 from the dialog means the move is not played and nothing has changed.
        if (mode == Ask && m_current->childCount() > 0) {
            kind = askNewLine(move);
            if (kind == 4)
                return false;
        }
        // Replacing drops the old main line, child 0 with everything under it, before the new node
        // is added.
        if (kind == 2 && m_current->childCount() > 0) {
            deleteChild(*m_current, m_current->child(0));
            m_game->markModified();
            m_game->setResult("*");
        }
        // The new node's ply is one more than its parent's. The SAN is written from m_position,
        // which still stands before the move, so this must come before makeMove.
        auto node = std::make_unique<CGameNode>(
            move, writeSan(m_position, move), m_current->ply + 1, std::string(), 0, thinkTime);
        next = node.get();
        addChild(*m_current, std::move(node));
        m_game->markModified();
        // A new node that is not already first is promoted unless it is a side line; after a
        // replace on a parent with one child the new node is already at index 0.
        if (kind != 3 && m_current->indexOf(next) != 0) {
            m_game->setResult("*");
            promoteChild(*m_current, next);
        }
    }
    m_lastMove = move;
    // The mover is read before makeMove flips the side to move, so the think time goes to the
    // colour that moved.
    const Colour mover = Colour(m_position.sideToMove);
    m_current = next;
    // The ring keeps what the user could lose: a move that added a node.
    if (!existing)
        m_host.autosave();
    setNavigationButtons();
    m_timeSums[mover] += thinkTime;
    m_position.makeMove(move);
    ++m_plyCounter;
    // An engine move, or any move with announce setting 3, is spoken and the user's clock starts
    // after the announcement; otherwise a connected DGT board only gets the game state.
    if (byEngine || m_settings.announce == 3) {
        m_host.announceMove(move);
        startUserClock();
    } else if (m_settings.dgtPort != 0) {
        m_host.announceGameState();
    }
    m_view.showMove(move, animate, m_settings.sound != 0, byEngine);
    m_outputHidden = false;
    // A running analysis is stopped because the position it searched is no longer current.
    if (m_host.analysisMode())
        m_host.stopSearch();
    // Without auto answer the user moves next, so their clock starts here.
    if (!m_settings.autoAnswer) {
        startUserClock();
        m_host.repaintStatus();
    }
    return true;
}

CGameState CGameFlow::evaluateGameEnd()
{
    MessageBoxNotifier notifier(m_dialogs);
    // With a DGT board connected no notifier is passed, so the game end shows no message box.
    return qm::evaluateGameEnd(m_position, *m_game, *m_current, m_settings.dgtPort != 0 ? nullptr : &notifier);
}

// ---- New and loaded games ---------------------------------------------------

void CGameFlow::resetGame()
{
    m_view.cancelDrag();
    m_position.setStartPosition();
    m_game = std::make_unique<CGame>();
    // The root has ply -1, so the first move gets ply 0 and moverOf counts it as White's.
    m_game->setRoot(std::make_unique<CGameNode>(NoMove, "root", -1, "rootnode"));
    m_current = m_game->root();
    m_view.setPicks(NoPick, NoPick);
    m_timeSums = {0, 0};
    clearUserClock();
    m_plyCounter = 1;
    stopReplay();
    m_host.setEngineResultMayBePlayed(true);
    m_lastMove = NoMove;
    m_outputHidden = true;
    m_bookMisses = 0;
    m_host.resetForNewGame();
    m_view.setGamePosition(&m_position);
}

void CGameFlow::newGame()
{
    // Training stops even when the user then cancels the new game.
    m_host.stopTraining();
    // The confirmation is skipped when the game is not worth keeping or a DGT board is connected.
    if (isGameWorthKeeping() && m_settings.dgtPort == 0
        && m_dialogs.messageBox("Do you really want a new game?", "Quillmarsh", Buttons::OkCancel) != Answer::Ok)
        return;
    stopReplay();
    // Engine results are barred before the search stops, and the old game is autosaved while it is
    // still current; resetGame then allows engine results again.
    m_host.setEngineResultMayBePlayed(false);
    m_host.stopSearch();
    m_host.autosave();
    resetGame();
    m_host.resetSearchInfo();
    m_host.clearHashTables();
    m_view.clearLastMoveArrow();
    m_window.invalidateAll(true);
    m_window.setButtonState(cmd::TakeBack, ButtonState{false, false});
    m_window.setButtonState(cmd::Forward, ButtonState{false, false});
}

bool CGameFlow::isGameWorthKeeping() const
{
    // A game counts when it was modified and either holds more than 6 nodes, as countNodes counts
    // them, or starts from a FEN position.
    return m_game->isModified() && (countNodes(*m_game->root()) > 6 || !m_game->getTag("FEN").empty());
}

void CGameFlow::goToNode(CGameNode* node)
{
    if (node == nullptr)
        return;
    m_view.cancelDrag();
    recomputeTimeSums(node);
    // Unmakes one move per level between m_current and the root, returning m_position to the
    // game's starting position; this relies on m_current matching the position.
    for (const CGameNode* n = m_current; n != nullptr && n->parent != nullptr; n = n->parent)
        m_position.unmakeMove();
    // The counter restarts from the starting side: 1 with White to move, 2 with Black. Replaying a
    // path of 3 moves from White's start leaves it at 4.
    m_plyCounter = m_position.sideToMove == Black ? 2 : 1;
    std::vector<const CGameNode*> path;
    // The path is gathered from node up to the root and replayed in reverse, root side first.
    for (const CGameNode* n = node; n->parent != nullptr; n = n->parent)
        path.push_back(n);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        m_position.makeMove((*it)->move);
        ++m_plyCounter;
    }
    m_current = node;
    m_lastMove = node->parent ? node->move : NoMove;
    setNavigationButtons();
    m_view.setPicks(NoPick, NoPick);
    m_view.clearLastMoveArrow();
    // A running search is stopped, its ponder move, line and the user's clock cleared, and
    // analysis restarts on the new node.
    if (m_host.searchRunning()) {
        m_host.stopSearch();
        m_host.clearPonder();
        m_host.clearSearchLine();
        clearUserClock();
        if (m_host.analysisMode())
            m_host.restartAnalysis();
    } else {
        m_host.clearSearchLine();
    }
    m_window.invalidateAll(false);
}

void CGameFlow::setGame(std::unique_ptr<CGame> game)
{
    if (!game || !game->root())
        return;
    m_host.stopSearch();
    m_host.resetSearchInfo();
    m_host.leaveAnalysisMode();
    m_game = std::move(game);
    const std::string& fen = m_game->getTag("FEN");
    CGameNode* target;
    // A game with a FEN tag opens at its root on that position; any other game opens at the last
    // node of its main line from the standard start.
    if (!fen.empty()) {
        m_position.setFromFen(fen);
        target = m_game->root();
    } else {
        m_position.setStartPosition();
        target = m_game->lastMainLineNode();
    }
    // m_position was just reset, so m_current must be the root here: goToNode unmakes one move per
    // level of m_current and would otherwise unmake moves that were never made.
    m_current = m_game->root();
    m_outputHidden = true;
    m_host.clearSearchLine();
    goToNode(target);
}

// ---- Back and forward -------------------------------------------------------

bool CGameFlow::takeBackOne(bool animate)
{
    m_view.cancelDrag();
    stopReplay();
    // Nothing happens at the root or when the position has no history to unmake.
    if (m_current->parent == nullptr || m_position.historyCount() == 0)
        return false;
    // The move is read before unmaking so showTakeback can animate it.
    const CMove move = m_position.lastMove();
    m_position.unmakeMove();
    // The book-miss count falls by one per move taken back but never below 0.
    if (m_bookMisses > 0)
        --m_bookMisses;
    m_timeSums[std::size_t(moverOf(*m_current))] -= m_current->time;
    m_current = m_current->parent;
    if (m_current->parent == nullptr) {
        m_window.setButtonState(cmd::TakeBack, ButtonState{false, false});
        // At the root the engine output stays hidden unless analysis mode runs.
        m_outputHidden = !m_host.analysisMode();
        m_lastMove = NoMove;
    } else {
        m_outputHidden = false;
        m_lastMove = m_position.lastMove();
    }
    --m_plyCounter;
    m_view.clearSelection();
    if (animate)
        m_view.showTakeback(move);
    else
        m_window.invalidateAll(false);
    m_host.clearSearchLine();
    clearUserClock();
    m_host.repaintStatus();
    // A step back always leaves a child to go forward to.
    m_window.setButtonState(cmd::Forward, ButtonState{false, true});
    return true;
}

void CGameFlow::backCommand(bool animate)
{
    if (throttled(BackOne))
        return;
    // The search is stopped only when a move was taken back; the ponder move is cleared and
    // analysis restarted either way.
    if (takeBackOne(animate) && m_host.searchRunning())
        m_host.stopSearch();
    m_host.clearPonder();
    if (m_host.analysisMode())
        m_host.restartAnalysis();
}

void CGameFlow::forwardOne()
{
    m_view.cancelDrag();
    // At the end of the line replay stops; this is how a running replay ends.
    if (m_current->childCount() == 0) {
        stopReplay();
        return;
    }
    if (throttled(ForwardOne))
        return;
    if (m_host.searchRunning())
        m_host.stopSearch();
    const bool training = m_host.trainingRunning();
    int index = 0;
    // With two or more continuations the user picks one, except during replay or training, which
    // take the main line. askLine's answer is clamped to the children, so -1 from a closed dialog
    // becomes child 0.
    if (m_current->childCount() >= 2 && !m_replay && !training)
        index = askLine();
    CGameNode* child = m_current->child(std::clamp(index, 0, m_current->childCount() - 1));
    m_current = child;
    m_position.makeMove(child->move);
    m_lastMove = child->move;
    ++m_plyCounter;
    m_outputHidden = false;
    m_view.clearSelection();
    if (m_settings.announce == 3 && (training || m_replay))
        m_host.announceMoveFull(child->move);
    // Replay and training play the move with sound; training shows it as an engine move.
    m_view.showMove(child->move, true, training || m_replay, training);
    m_host.clearSearchLine();
    m_timeSums[std::size_t(moverOf(*child))] += child->time;
    // During training the user's clock keeps running.
    if (!training)
        clearUserClock();
    m_host.repaintStatus();
    setNavigationButtons();
    m_host.clearPonder();
    if (m_host.analysisMode())
        m_host.restartAnalysis();
}

// The shared tail of the multi-ply steps: stops the search, clears the engine line, clock and
// ponder move, repaints, and restarts analysis if it runs.
void CGameFlow::afterMultiStep()
{
    if (m_host.searchRunning())
        m_host.stopSearch();
    m_host.clearSearchLine();
    clearUserClock();
    m_host.clearPonder();
    m_host.repaintStatus();
    m_window.invalidateAll(false);
    if (m_host.analysisMode())
        m_host.restartAnalysis();
}

void CGameFlow::takeBackPlies(int n)
{
    m_view.cancelDrag();
    stopReplay();
    m_view.clearSelection();
    if (throttled(BackMany))
        return;
    bool changed = false;
    // Steps back until n moves are undone, the root is reached or the history is empty; each step
    // takes the node's time off its mover's sum.
    for (int i = 0; i < n && m_current->parent != nullptr && m_position.historyCount() > 0; ++i) {
        m_position.unmakeMove();
        m_timeSums[std::size_t(moverOf(*m_current))] -= m_current->time;
        m_current = m_current->parent;
        --m_plyCounter;
        changed = true;
    }
    // If no step was made, nothing else changes.
    if (!changed)
        return;
    m_view.clearLastMoveArrow();
    m_lastMove = m_current->parent ? m_current->move : NoMove;
    m_outputHidden = m_current->parent == nullptr && !m_host.analysisMode();
    setNavigationButtons();
    afterMultiStep();
}

void CGameFlow::forwardPlies(int n)
{
    m_view.cancelDrag();
    m_view.clearSelection();
    if (throttled(ForwardMany))
        return;
    bool changed = false;
    // Follows child 0 only, so forward steps stay on the main line below the current node.
    for (int i = 0; i < n && m_current->childCount() > 0; ++i) {
        m_current = m_current->child(0);
        m_position.makeMove(m_current->move);
        m_timeSums[std::size_t(moverOf(*m_current))] += m_current->time;
        ++m_plyCounter;
        changed = true;
    }
    if (!changed)
        return;
    m_view.clearLastMoveArrow();
    m_lastMove = m_current->move;
    m_outputHidden = false;
    setNavigationButtons();
    afterMultiStep();
}

// ---- Replay -----------------------------------------------------------------

void CGameFlow::stopReplay()
{
    if (!m_replay)
        return;
    m_replay = false;
    m_window.killTimer(timer::Replay);
    m_window.setMenuChecked(cmd::ReplayMoves, false);
    m_window.invalidateToolButton(cmd::ReplayToolButton);
}

void CGameFlow::toggleReplay()
{
    if (m_replay) {
        stopReplay();
        return;
    }
    m_replay = true;
    // Replay steps every 500 ms through replayTick.
    m_window.setTimer(timer::Replay, 500);
    m_window.setMenuChecked(cmd::ReplayMoves, true);
    m_window.invalidateToolButton(cmd::ReplayToolButton);
}

void CGameFlow::replayTick()
{
    // A tick is skipped while a move animates or a modal dialog is open.
    if (!m_replay || m_view.animating() || m_host.modalDialogOpen())
        return;
    // The timer is killed before stepping, so no further tick comes from it until it is set again.
    m_window.killTimer(timer::Replay);
    forwardOne();
}

} // namespace qm
