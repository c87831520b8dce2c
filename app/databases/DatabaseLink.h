#pragma once
// CDatabaseLink: databases in the program. It owns the application's one
// database and browsing state, and puts into the program what works on
// them: the database commands ("Save game...", "Replace game...", "Select
// database...", "Next game", "Previous game"), the "Load game..." and
// "Game details" dialogs, the autosave ring, and training.
//
// What it needs of the current game and the board goes through
// IDatabaseLinkHost, which the composition root answers.

#include "app/autosave/AutosaveRing.h"
#include "app/databases/DatabaseCommands.h"
#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "app/training/Training.h"
#include "database/BrowsingState.h"
#include "database/Database.h"
#include "database/GamesDialog.h"
#include "database/HeaderDefaults.h"
#include "game/PgnReader.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Window.h"

#include <filesystem>
#include <memory>
#include <string>

namespace qm {

class CGame;
class CGameNode;

class IDatabaseLinkHost {
public:
    virtual ~IDatabaseLinkHost() = default;
    // The current game (none before the game flow exists).
    virtual CGame* currentGame() = 0;
    // The position shown, its move and the user, for the header defaults.
    virtual CHeaderContext headerContext() = 0;
    // The engine's own name (the game details offer it as a player).
    virtual std::string engineName() const = 0;
    // Makes `game` the current game: replay and search stopped, analysis
    // left, the board at the end of its main line (or at its start with a
    // FEN setup), the engine's hash cleared, the window redrawn.
    virtual void replaceCurrentGame(std::unique_ptr<CGame> game) = 0;
    // Turns the board so that the side to move is at the bottom.
    virtual void turnBoardToSideToMove() = 0;
    virtual void startUserClock() = 0;
    virtual void clearUserClock() = 0;
    // Plays the next stored move as the opponent's reply.
    virtual void forwardOne() = 0;
    // Puts the piece of a refused move back.
    virtual void repaintMove(CMove move) = 0;
    // The "Hint" command.
    virtual void requestHint() = 0;
    // An animation runs or a modal dialog is open.
    virtual bool busy() const = 0;
    // The header or the training state changed: the window shows it.
    virtual void redrawWindow() = 0;
};

// The file dialogs with the modal flag set while one is open, as every box
// and dialog of the program sets it.
class CModalFileDialogs final : public IFileDialogs {
public:
    CModalFileDialogs(CAppState& app, IFileDialogs& files)
        : m_app(app)
        , m_files(files)
    {
    }
    std::string chooseFile(const FileDialogRequest& request) override
    {
        CModalScope modal(m_app);
        return m_files.chooseFile(request);
    }

private:
    CAppState& m_app;
    IFileDialogs& m_files;
};

class CDatabaseLink final : private IDatabaseCommandsHost, private ITrainingHost {
public:
    struct Files {
        std::filesystem::path autosave; // the ring, "qmautosave.pgn" in the documents folder
        std::filesystem::path training; // "qmtactics.pgn" in the documents folder
        std::filesystem::path shippedTraining; // the positions that come with the program
        std::filesystem::path startFolder; // where the file dialogs open
    };

    // Wires 40018 save, 40004 replace, 40022 select database, 40007 load
    // game, 40053 and 40054 next and previous game, 40019 game details and
    // 40071 training.
    CDatabaseLink(CAppState& app, IWindowHost& window, IDialogs& dialogs, IFileDialogs& files, IDatabaseLinkHost& host,
        CCommandTable& commands, Files where);
    ~CDatabaseLink() override;

    // Start-up step "databases": the shipped training positions are copied
    // into the documents folder when none are there.
    void createDatabases();
    // Start-up step "autosaved game": the game written last becomes current.
    void restoreAutosave();
    // Writes the current game into the ring. A failure is told once, until
    // a write succeeds again; the game stays as it is.
    void autosave();

    void saveGame() { m_commands.saveGame(); }
    void replaceGame() { m_commands.replaceGame(); }
    void selectDatabase() { m_commands.selectDatabase(); }
    bool loadNeighbourGame(std::int32_t step) override { return m_commands.loadNeighbourGame(step); }
    // "Load game...": the tabbed games dialog; the game chosen becomes current.
    void loadGame();
    // "Game details...".
    void showGameDetails() override;
    // Opens a PGN file as the current database (a file named on the command line).
    void openDatabase(const std::string& name);

    // Training: the command, a user move while it runs (true: training
    // refused it), timers 106 and 107, and stopping it.
    void trainingCommand() { m_training.command(); }
    bool trainingUserMove(const CGameNode& node, CMove move) { return m_training.userMove(node, move); }
    void trainingTimer(int id) { m_training.timer(id); }
    void stopTraining();
    bool trainingRunning() const { return m_training.running(); }

    CDatabase& database() { return m_database; }
    CBrowsingState& browsing() { return m_state; }
    const Files& files() const { return m_files; }

private:
    // ---- IDatabaseCommandsHost ----
    CGame* currentGame() override { return m_host.currentGame(); }
    CHeaderContext headerContext() override { return m_host.headerContext(); }
    void exchangeCurrentGame(std::unique_ptr<CGame> game) override;
    void postLoadGame() override { loadGame(); }
    void setWaitCursor(bool) override { }

    // ---- ITrainingHost ----
    bool openTrainingDatabase(const std::string& name) override;
    void clearDatabaseName() override { m_database.setFileName(""); }
    bool databaseOpened() const override { return !m_database.fileName().empty(); }
    std::string databaseName() const override { return m_database.fileName(); }
    std::int32_t selectedGame() const override { return m_state.selectedGame; }
    void startUserClock() override { m_host.startUserClock(); }
    void clearUserClock() override { m_host.clearUserClock(); }
    void turnBoardToSideToMove() override { m_host.turnBoardToSideToMove(); }
    void setTrainingChecked(bool on) override;
    void repaintStatus() override { m_host.redrawWindow(); }
    void setTimer(int id, int milliseconds) override { m_window.setTimer(id, milliseconds); }
    void killTimer(int id) override { m_window.killTimer(id); }
    void repaintMove(CMove move) override { m_host.repaintMove(move); }
    void requestHint() override { m_host.requestHint(); }
    void forwardOne() override { m_host.forwardOne(); }
    bool busy() const override { return m_host.busy(); }

    CAppState& m_app;
    IWindowHost& m_window;
    IDialogs& m_dialogs;
    IDatabaseLinkHost& m_host;
    Files m_files;
    CModalFileDialogs m_fileDialogs;
    CPgnReader m_reader;
    CDatabase m_database;
    CBrowsingState m_state;
    CGamesDialog::Persistent m_gamesDialog;
    CDatabaseCommands m_commands;
    CAutosaveRing m_ring;
    CTraining m_training;
    bool m_autosaveFailed = false;
};

} // namespace qm
