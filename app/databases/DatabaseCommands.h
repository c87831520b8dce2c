#pragma once
// The commands that connect the current game with PGN databases: choosing
// the current database, saving the current game into it, into another or a
// new one, replacing a database game by the current game, and stepping to
// the next or previous database game.
//
// A failed write is reported with the database's error text: the game
// stays in the program, and CDatabase never leaves a file cut short.

#include "database/BrowsingState.h"
#include "database/Database.h"
#include "database/HeaderDefaults.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class CGame;
class CSettings;

// Ids of the save dialog's buttons.
namespace SaveDialog {
inline constexpr int CurrentDatabase = 181;
inline constexpr int NewDatabase = 182;
inline constexpr int SelectDatabase = 183;
inline constexpr int EditDetails = 184;
inline constexpr int Cancel = 185;
inline constexpr int Replace = 186;
} // namespace SaveDialog

// What the commands need of the program.
class IDatabaseCommandsHost {
public:
    virtual ~IDatabaseCommandsHost() = default;
    // The current game; none when there is none.
    virtual CGame* currentGame() = 0;
    // The position shown, its last move and the user, for the header defaults.
    virtual CHeaderContext headerContext() = 0;
    // The "Game details" dialog on the current game.
    virtual void showGameDetails() = 0;
    // Makes game the current game: replay and search stopped, analysis
    // left, the old game autosaved, the board turned in training, the
    // engine's hash cleared, the window redrawn.
    virtual void exchangeCurrentGame(std::unique_ptr<CGame> game) = 0;
    // Posts "Load game..." to the main window.
    virtual void postLoadGame() = 0;
    virtual void setWaitCursor(bool on) = 0;
    virtual void lowerInputPanel() { }
};

class CDatabaseCommands {
public:
    CDatabaseCommands(CDatabase& database, CBrowsingState& state, CSettings& settings, IDialogs& dialogs,
        IFileDialogs& files, IDatabaseCommandsHost& host, std::string autosaveFile, std::string startFolder);

    // Commands 40018 "Save game...", 40004 "Replace game...", 40022
    // "Select database..."; 40053 and 40054 are loadNeighbourGame(+1, -1).
    void saveGame();
    void replaceGame();
    void selectDatabase();
    // Moves the selection by step games (0: the selected game) and loads
    // that game; false when nothing was loaded.
    bool loadNeighbourGame(std::int32_t step);
    // Reloads the current database when name is its file.
    void reopenIfCurrent(const std::string& name);
    // Appends the current game to the named file.
    bool appendToDatabaseFile(const std::string& name);

    // While on, "Select database..." opens "Load game..." afterwards.
    bool loadAfterSelect = true;

    // The file dialogs as the commands open them.
    FileDialogRequest chooseDatabaseSpec() const;
    FileDialogRequest newDatabaseSpec() const;

private:
    bool opened() const { return !m_database.fileName().empty(); }
    // The header completed and the storage options set on the current game.
    CGame* prepareCurrentGame();
    void saveIntoCurrentDatabase();
    void saveIntoChosenDatabase();
    void saveIntoNewDatabase();
    void appendToCurrent();
    void reportFailure(CDatabase& database);
    void message(const std::string& text);

    CDatabase& m_database;
    CBrowsingState& m_state;
    CSettings& m_settings;
    IDialogs& m_dialogs;
    IFileDialogs& m_files;
    IDatabaseCommandsHost& m_host;
    std::string m_autosaveFile;
    std::string m_startFolder;
};

// The file name without its folder.
std::string fileNamePart(const std::string& path);

} // namespace qm
