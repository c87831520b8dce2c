#include "app/program/Program.h"

#include "app/shell/ShellTables.h"
#include "board/Commands.h"
#include "engine/OpeningBook.h"

namespace qm {

CProgram::CProgram(CAppState& app, IShellPlatform& platform)
    : m_app(app)
    , m_platform(platform)
    , m_dialogs(app, platform.dialogs())
    , m_frame(app, *this, platform)
{
}

CProgram::~CProgram() = default;

bool CProgram::startUp(const CMainFrame::StartOptions& options)
{
    m_options = options;
    return m_frame.startUp(options);
}

void CProgram::windowCreated(IWindowHost& window)
{
    m_board = std::make_unique<CBoardLink>(
        m_app, window, m_dialogs, *this, m_platform.resourceFolder() / "bitmaps", commands());
    m_lineDialogs = std::make_unique<CLineDialogForms>(m_dialogs);
    m_flow = std::make_unique<CGameFlow>(
        m_board->view(), window, m_dialogs, m_platform.clock(), m_app.general, *this, *m_lineDialogs, commands());
    m_engine = std::make_unique<CEngineLibrary>(
        m_app, window, m_dialogs, m_platform.libraryLoader(), m_options.engineFolders);
    m_sound = std::make_unique<CSoundLink>(m_app, m_platform.sound(), m_platform.resourceFolder() / "announce");
    m_gameMoves = std::make_unique<CGameMovesDialogs>(m_dialogs, m_app.settings(), *this, commands());
    m_levels = std::make_unique<CLevelsDialog>(m_app, m_dialogs, commands(), *this);
    m_optionsDialog = std::make_unique<COptionsDialog>(m_app, m_dialogs, commands(), *this, m_platform.libraryLoader(),
        m_options.engineFolders, m_platform.resourceFolder() / "bitmaps", m_platform.resourceFolder() / "announce");
    m_editor = std::make_unique<CPositionEditor>(
        m_app, window, m_dialogs, commands(), m_board->view(), *this, m_platform.resourceFolder() / "bitmaps");
    const std::filesystem::path documents = m_platform.documentsFolder();
    CDatabaseLink::Files files;
    files.autosave = documents / CAutosaveRing::FileName;
    files.training = documents / TrainingFileName;
    files.shippedTraining = m_platform.resourceFolder() / "tactics" / TrainingFileName;
    files.startFolder = documents;
    m_databases = std::make_unique<CDatabaseLink>(
        m_app, window, m_dialogs, m_platform.fileDialogs(), *this, commands(), std::move(files));
    m_status = std::make_unique<CStatusDisplay>(m_app, window, *m_flow, m_searchInfo, m_platform.clock(), *this);
    m_books = std::make_unique<CBookLink>(
        m_app, m_dialogs, m_platform.fileDialogs(), commands(), *this, m_platform.documentsFolder());
    // A new user's first game already opens from the book.
    m_books->installShippedBook(m_platform.resourceFolder() / "book" / ShippedBookName);
    m_dgt
        = std::make_unique<CDgtLink>(m_app, window, m_dialogs, m_platform.clock(), m_platform.makeSerialPort(), *this);
    m_play = std::make_unique<CPlay>(
        m_app, window, m_dialogs, m_platform.clock(), m_platform.uiQueue(), m_searchInfo, *m_flow, *this, commands());
}

void CProgram::paint(CCanvas& canvas, const Rect& dirty)
{
    // A repaint of the status area alone (the clocks every 250 ms) leaves the board be.
    if (m_status->boardNeedsPaint(dirty))
        m_board->paint(canvas, dirty);
    m_status->paint(canvas, dirty);
}

CHeaderContext CProgram::headerContext()
{
    const CGameNode* shown = m_flow->current();
    return headerContextFor(m_flow->position(), shown && shown->parent ? shown->san : std::string());
}

void CProgram::replaceCurrentGame(std::unique_ptr<CGame> game)
{
    stopReplay();
    m_flow->setGame(std::move(game));
    clearHashTables();
    if (IWindowHost* window = m_frame.window())
        window->invalidateAll(true);
}

void CProgram::turnBoardToSideToMove()
{
    const bool black = m_flow->position().sideToMove == Black;
    m_app.general.flipBoard = black ? 1 : 0;
    m_board->view().setFlipped(black);
    if (IWindowHost* window = m_frame.window()) {
        window->setButtonState(cmd::FlipBoard, ButtonState{black, true});
        window->invalidateAll(true);
    }
}

void CProgram::repaintMove(CMove)
{
    // The refused move never reached the game: drawing the position again
    // puts its piece back.
    m_board->view().clearSelection();
    if (IWindowHost* window = m_frame.window())
        window->invalidateAll(false);
}

bool CProgram::changeEngine(const std::string& name)
{
    // The engine thread ends before its library goes, and starts again with
    // the engine then loaded (the new one, or the old one kept).
    m_play->stopSearch();
    m_play->tellEngineThreadToEnd();
    m_play->waitForEngineThread();
    const bool changed = m_engine->change(name);
    m_play->startEngineThread(m_engine->plugin());
    return changed;
}

void CProgram::playEngineMove(CMove move, std::int64_t thinkMs)
{
    if (m_flow->playMove(move, thinkMs, true, true))
        m_flow->evaluateGameEnd();
}

void CProgram::takeBackUserMove()
{
    CGameNode* userMove = m_flow->current();
    if (!m_flow->takeBackOne(m_app.general.animation != 0))
        return;
    if (userMove->childCount() == 0)
        m_flow->deleteLine(userMove);
}

void CProgram::showHint(CMove move)
{
    m_sound->announceNow(move);
    m_board->view().animateMove(move, false, true, false);
}

void CProgram::gameChanged()
{
    // A glyph or a line changed (the move list of the status area shows it),
    // or the DGT board's clock.
    if (IWindowHost* window = m_frame.window())
        window->invalidateAll(false);
}

void CProgram::levelChanged(bool changed)
{
    // An analysis has no level; any other search shows the new level until the next move.
    if (changed && m_searchInfo.thinking && !m_app.analysisMode)
        m_flow->levelChangedDuringSearch();
    repaintStatus();
}

std::string CProgram::bookShortName() const
{
    return m_books ? m_books->shortName() : std::string("none");
}

void CProgram::boardGraphicsChanged()
{
    // The board link takes the new texture and piece set from the settings
    // when it paints.
    if (IWindowHost* window = m_frame.window())
        window->invalidateAll(true);
}

void CProgram::openContextMenu(Point p)
{
    if (IWindowHost* window = m_frame.window())
        window->showPopupMenu(popupMenuShown(replayRunning()), p);
}

std::string CProgram::gameText() const
{
    return m_flow ? m_flow->game().toText() : std::string();
}

std::string CProgram::fen() const
{
    return m_flow ? m_flow->position().writeFen() : std::string();
}

} // namespace qm
