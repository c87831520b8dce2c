/*
 * Carries out the save, replace, select and step commands on the shared current CDatabase and
 * CBrowsingState, both held by reference. Each write first completes the current game through
 * prepareCurrentGame. After the write, reopenIfCurrent reloads the current database if that was
 * the file written, so the list and the selection match the file. Appends to another file go
 * through a temporary CDatabase. When no database is open, saving and replacing fall back to
 * choosing one, and stepping lets the user select one first.
 */
#include "app/databases/DatabaseCommands.h"

#include "app/settings/GeneralSettings.h"
#include "app/settings/Settings.h"
#include "game/Game.h"
#include "game/PgnReader.h"

#include <fstream>

namespace qm {

namespace {

constexpr const char* NoDatabaseToAppendTo = "No database opened, select a database to append game to first.";

} // namespace

// Both separators count: "C:\\db/games.pgn" gives "games.pgn", a name without any separator is
// returned whole, and a trailing separator gives "".
std::string fileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CDatabaseCommands::CDatabaseCommands(CDatabase& database, CBrowsingState& state, CSettings& settings, IDialogs& dialogs,
    IFileDialogs& files, IDatabaseCommandsHost& host, std::string autosaveFile, std::string startFolder)
    : m_database(database)
    , m_state(state)
    , m_settings(settings)
    , m_dialogs(dialogs)
    , m_files(files)
    , m_host(host)
    , m_autosaveFile(std::move(autosaveFile))
    , m_startFolder(std::move(startFolder))
{
}

FileDialogRequest CDatabaseCommands::chooseDatabaseSpec() const
{
    FileDialogRequest s;
    s.title = "Select database";
    s.filterText = ".pgn Database (*.pgn)";
    s.pattern = "*.pgn";
    s.defaultExtension = "pgn";
    s.startFolder = m_startFolder;
    s.mustExist = true;
    return s;
}

FileDialogRequest CDatabaseCommands::newDatabaseSpec() const
{
    // Derived from the choose spec, so the filter, the extension and the start folder stay the
    // same for both dialogs.
    FileDialogRequest s = chooseDatabaseSpec();
    s.title = "New database";
    s.save = true;
    s.mustExist = false;
    s.confirmOverwrite = true;
    s.confirmCreate = true;
    return s;
}

void CDatabaseCommands::message(const std::string& text)
{
    m_dialogs.messageBox(text, "Quillmarsh", Buttons::Ok);
}

void CDatabaseCommands::reportFailure(CDatabase& database)
{
    std::int32_t code = 0;
    std::string text;
    database.getError(code, text);
    message("The game was not saved: " + (text.empty() ? std::string("Unknown error") : text));
}

CGame* CDatabaseCommands::prepareCurrentGame()
{
    CGame* game = m_host.currentGame();
    if (game) {
        // The header and the output options are set on the live game, not a copy, so they stay on
        // it after the save.
        applyHeaderDefaults(*game, m_host.headerContext(), false);
        game->setOutputOptions(DatabaseOutputOptions);
    }
    return game;
}

void CDatabaseCommands::reopenIfCurrent(const std::string& name)
{
    // An empty name never matches, so with no database open nothing is reloaded.
    if (name.empty() || name != m_database.fileName())
        return;
    m_host.setWaitCursor(true);
    m_database.open(name);
    const std::int32_t count = std::int32_t(m_state.shownList(m_database).size());
    // An example: selectedRow 12 with 10 rows shown resets row and game to 0, or to -1 when the
    // file has no entries.
    if (m_state.selectedRow < 0 || m_state.selectedRow >= count) {
        const bool any = !m_database.entries().empty();
        m_state.selectedRow = any ? 0 : -1;
        m_state.selectedGame = any ? 0 : -1;
    }
    // The cached game is dropped because the file's games may have moved since it was read.
    m_state.cachedGame.reset();
    m_state.runFilter(m_settings, m_database);
    m_host.setWaitCursor(false);
}

bool CDatabaseCommands::appendToDatabaseFile(const std::string& name)
{
    CGame* game = prepareCurrentGame();
    if (!game)
        return false;
    CPgnReader reader;
    CDatabase target(reader);
    const bool ok = target.appendGame(name, *game);
    if (!ok)
        reportFailure(target);
    // The current database is reloaded even after a failed append.
    reopenIfCurrent(name);
    return ok;
}

void CDatabaseCommands::appendToCurrent()
{
    CGame* game = prepareCurrentGame();
    if (!game)
        return;
    const std::string name = m_database.fileName();
    if (!m_database.appendGame(name, *game))
        reportFailure(m_database);
    reopenIfCurrent(name);
}

void CDatabaseCommands::saveIntoCurrentDatabase()
{
    // With no database open, the user is told, and the file dialog follows instead.
    if (!opened()) {
        message(NoDatabaseToAppendTo);
        saveIntoChosenDatabase();
        return;
    }
    appendToCurrent();
}

void CDatabaseCommands::saveIntoChosenDatabase()
{
    const std::string path = m_files.chooseFile(chooseDatabaseSpec());
    if (!path.empty())
        appendToDatabaseFile(path);
    // The input panel is lowered even when the dialog was cancelled.
    m_host.lowerInputPanel();
}

void CDatabaseCommands::saveIntoNewDatabase()
{
    const std::string path = m_files.chooseFile(newDatabaseSpec());
    if (path.empty())
        return;
    // The user chose the name and agreed to replace a file of that name.
    std::ofstream created(path, std::ios::binary | std::ios::trunc);
    if (!created.is_open()) {
        message("Could not open " + path + " ");
        return;
    }
    created.close();
    appendToDatabaseFile(path);
}

void CDatabaseCommands::saveGame()
{
    // The form is rebuilt on each pass, so after "Edit game details" it shows the database name as
    // it is then.
    for (;;) {
        FormDialog form;
        form.name = "180";
        form.title = "Save game";
        form.helpAnchor = "SaveGame";
        const std::string file = fileNamePart(m_database.fileName());
        form.controls.push_back({DialogControl::Kind::Text, 0, "Save current game in", {}, {}, -1});
        // The current-database and replace buttons appear only while a database is open.
        if (opened())
            form.controls.push_back({DialogControl::Kind::Button, SaveDialog::CurrentDatabase, file, {}, {}, -1});
        form.controls.push_back({DialogControl::Kind::Button, SaveDialog::NewDatabase, "New database", {}, {}, -1});
        form.controls.push_back(
            {DialogControl::Kind::Button, SaveDialog::SelectDatabase, "Select database", {}, {}, -1});
        if (opened())
            form.controls.push_back(
                {DialogControl::Kind::Button, SaveDialog::Replace, "Replace game in " + file, {}, {}, -1});
        form.controls.push_back(
            {DialogControl::Kind::Button, SaveDialog::EditDetails, "Edit game details", {}, {}, -1});
        form.controls.push_back({DialogControl::Kind::Button, SaveDialog::Cancel, "Cancel", {}, {}, -1});
        switch (m_dialogs.formDialog(form)) {
        case SaveDialog::EditDetails:
            // The details are edited with the save dialog still open.
            m_host.showGameDetails();
            continue;
        case SaveDialog::CurrentDatabase:
            saveIntoCurrentDatabase();
            return;
        case SaveDialog::NewDatabase:
            saveIntoNewDatabase();
            return;
        case SaveDialog::SelectDatabase:
            saveIntoChosenDatabase();
            return;
        case SaveDialog::Replace:
            replaceGame();
            return;
        default:
            return;
        }
    }
}

void CDatabaseCommands::replaceGame()
{
    // Without a database, the save dialog is shown instead, and it has no replace button because
    // none is open.
    if (!opened()) {
        message(NoDatabaseToAppendTo);
        saveGame();
        return;
    }
    const std::string name = m_database.fileName();
    // With no game selected, the current game is appended after the details dialog instead of
    // replacing anything.
    if (m_state.selectedGame < 0) {
        message("No game selected, appending to " + name + ".");
        m_host.showGameDetails();
        appendToCurrent();
        m_host.lowerInputPanel();
        return;
    }
    m_host.showGameDetails();
    CGame* current = prepareCurrentGame();
    if (!current)
        return;
    // The index is taken once, so the question and the replacement refer to the same game.
    const std::int32_t selected = m_state.selectedGame;
    std::unique_ptr<CGame> old = m_database.game(selected);
    if (!old) {
        message("Could not replace current game, appending to " + name + ".");
        appendToCurrent();
    } else {
        // Numbers in the question start at 1: selectedGame 0 is asked as "Replace game 1".
        const std::string question = "Replace game " + std::to_string(selected + 1) + " (" + old->white() + " - "
            + old->black() + ", " + old->event() + ")" + " by current game?";
        if (m_dialogs.messageBox(question, "Save game", Buttons::YesNo, BoxIcon::Question) == Answer::Yes) {
            // The game the question named, whatever was read since.
            if (!m_database.replaceGame(selected, *current))
                reportFailure(m_database);
            reopenIfCurrent(name);
        }
    }
    m_host.lowerInputPanel();
}

void CDatabaseCommands::selectDatabase()
{
    const std::string path = m_files.chooseFile(chooseDatabaseSpec());
    if (path.empty())
        return;
    m_host.setWaitCursor(true);
    // The path is remembered only when it opened and is not the autosave ring; the view is
    // refreshed either way.
    if (m_database.open(path) && path != m_autosaveFile)
        m_settings.setString(SettingName::MostRecentDatabase, path);
    m_state.refreshDatabaseView(m_settings, m_database);
    m_host.setWaitCursor(false);
    if (loadAfterSelect)
        m_host.postLoadGame();
}

bool CDatabaseCommands::loadNeighbourGame(std::int32_t step)
{
    if (!opened()) {
        message("No database opened, please open a database first!");
        // loadAfterSelect is turned off so that selecting here does not also post "Load game...",
        // and it is restored afterwards.
        const bool keep = loadAfterSelect;
        loadAfterSelect = false;
        selectDatabase();
        loadAfterSelect = keep;
        if (!opened())
            return false;
        // After a fresh open, "next" loads the selected game itself rather than the one after it;
        // a step of -1 is kept.
        if (step == 1)
            step = 0;
    }
    // With no selection the target is 0 whatever the step; otherwise, for example, 4 with a step
    // of -1 gives 3. The game loaded is whatever selectedGame holds after moveSelection.
    const std::int32_t target = m_state.selectedGame < 0 ? 0 : m_state.selectedGame + step;
    m_state.moveSelection(m_database, target);
    std::unique_ptr<CGame> game = m_database.game(m_state.selectedGame);
    if (!game) {
        message("Could not parse game!");
        return false;
    }
    m_host.exchangeCurrentGame(std::move(game));
    return true;
}

} // namespace qm
