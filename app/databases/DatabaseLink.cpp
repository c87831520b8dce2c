/*
 * Owns the database side of the main window: the PGN reader, the current database, its browsing
 * state, the database commands, the autosave ring and the training session. It acts as the host
 * for CDatabaseCommands, to which it passes itself, and it wires the menu commands to its methods.
 * Any exchange of the current game autosaves the old game first, and the board is turned to the
 * side to move while training runs. "Game details" is shown through CGameDetailsForm, which moves
 * values between the form's controls and a CGameDetails. Autosave failures are reported once until
 * a save succeeds again.
 */
#include "app/databases/DatabaseLink.h"

#include "app/databases/GamesDialogForm.h"
#include "board/Commands.h"
#include "database/GameDetails.h"
#include "game/Game.h"

#include <algorithm>

namespace qm {

namespace {

// Control ids of "Game details".
namespace DetailsForm {
inline constexpr int White = 350, Black = 252, Event = 254, Site = 258, Date = 256;
inline constexpr int TagNames = 260, TagValue = 262, Result = 364, Undo = 264;
} // namespace DetailsForm

// "Game details" on the platform's form dialogs over CGameDetails.
class CGameDetailsForm final : public IFormEvents {
public:
    CGameDetailsForm(CGame* game, std::string owner, std::string engine)
        : m_game(game)
        , m_owner(std::move(owner))
        , m_engine(std::move(engine))
    {
    }

    // Setting f.events to this makes the dialog call onControl and onChange back, so the object
    // must outlive the formDialog call; showGameDetails keeps it as a local for that call. The
    // details are filled from the game only after all controls exist, because show looks each
    // control up by id.
    FormDialog build()
    {
        using K = DialogControl::Kind;
        using namespace DetailsForm;
        FormDialog f;
        f.name = "113";
        f.title = "Game details";
        f.helpAnchor = "GameDetails";
        f.events = this;
        const auto add = [&](K kind, int id, std::string label, bool editable) {
            f.controls.push_back(DialogControl::of(kind, id, std::move(label), editable));
        };
        add(K::DropDown, White, "White:", true);
        add(K::DropDown, Black, "Black:", true);
        add(K::Field, Event, "Event:", true);
        add(K::Field, Site, "Site:", true);
        add(K::Field, Date, "Date:", true);
        add(K::DropDown, TagNames, "Other tags:", false);
        add(K::Field, TagValue, "", true);
        add(K::DropDown, Result, "Result:", false);
        // resultChoice is an index into these items.
        f.control(Result)->items.assign(CGameDetails::Results.begin(), CGameDetails::Results.end());
        add(K::Button, Undo, "Undo", false);
        m_details.fill(m_game, m_owner, m_engine);
        show(f);
        return f;
    }

    bool onControl(FormDialog& form, int id) override
    {
        // "Undo" rebuilds the details from the game, which throws away every edit, and returns
        // false like any id other than OK and Cancel.
        if (id == DetailsForm::Undo) {
            m_details = CGameDetails();
            m_details.fill(m_game, m_owner, m_engine);
            show(form);
            return false;
        }
        if (id != FormOk && id != FormCancel)
            return false;
        // Closing in any way writes the fields back.
        using namespace DetailsForm;
        CGameDetails::Fields& f = m_details.fields();
        // Every field is cut to MaxFieldText characters before it is stored.
        const auto text
            = [&](int control) { return form.control(control)->text.substr(0, CGameDetails::MaxFieldText); };
        f.white = text(White);
        f.black = text(Black);
        f.event = text(Event);
        f.site = text(Site);
        f.date = text(Date);
        f.resultChoice = form.control(Result)->selected;
        // A value typed for the tag shown is kept only when a tag name is chosen.
        if (!f.chosenName.empty())
            m_details.editValue(text(TagValue));
        m_details.writeBack(m_game);
        return true;
    }

    void onChange(FormDialog& form, int id) override
    {
        using namespace DetailsForm;
        if (id != TagNames)
            return;
        const DialogControl& names = *form.control(TagNames);
        // A selection outside the list, such as -1, is ignored.
        if (names.selected < 0 || std::size_t(names.selected) >= names.items.size())
            return;
        // The value typed so far belongs to the name shown until now.
        if (!m_details.fields().chosenName.empty())
            m_details.editValue(form.control(TagValue)->text.substr(0, CGameDetails::MaxFieldText));
        m_details.chooseName(names.items[std::size_t(names.selected)]);
        form.control(TagValue)->text = m_details.fields().chosenValue;
    }

private:
    void show(FormDialog& form)
    {
        using namespace DetailsForm;
        const CGameDetails::Fields& f = m_details.fields();
        form.control(White)->offer(f.whiteItems, f.white);
        form.control(Black)->offer(f.blackItems, f.black);
        form.control(Event)->text = f.event;
        form.control(Site)->text = f.site;
        form.control(Date)->text = f.date;
        DialogControl& names = *form.control(TagNames);
        names.items = f.otherNames;
        // The names are shown sorted, and the chosen name is looked up in the sorted list; -1 when
        // none is chosen or it is missing.
        std::sort(names.items.begin(), names.items.end());
        const auto at = std::find(names.items.begin(), names.items.end(), f.chosenName);
        names.selected = f.chosenName.empty() || at == names.items.end() ? -1 : int(at - names.items.begin());
        form.control(TagValue)->text = f.chosenValue;
        form.control(Result)->selected = f.resultChoice;
    }

    CGame* m_game;
    std::string m_owner;
    std::string m_engine;
    CGameDetails m_details;
};

} // namespace

CDatabaseLink::CDatabaseLink(CAppState& app, IWindowHost& window, IDialogs& dialogs, IFileDialogs& files,
    IDatabaseLinkHost& host, CCommandTable& commands, Files where)
    : m_app(app)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_host(host)
    , m_files(std::move(where))
    , m_fileDialogs(app, files)
    , m_database(m_reader)
    , m_commands(m_database, m_state, app.settings(), dialogs, m_fileDialogs, *this, m_files.autosave.string(),
          m_files.startFolder.string())
    , m_ring(app.settings(), m_files.autosave.string())
    , m_training(app.settings(), dialogs, *this, m_files.training.string())
{
    // The filter criteria are read from the settings once, at construction.
    m_state.loadFilterCriteria(app.settings());
    commands.wire(cmd::SaveGame, "saveGame", [this] { saveGame(); });
    commands.wire(cmd::ReplaceGame, "replaceGame", [this] { replaceGame(); });
    commands.wire(cmd::SelectDatabase, "selectDatabase", [this] { selectDatabase(); });
    commands.wire(cmd::LoadGame, "loadGameCommand", [this] { loadGame(); });
    commands.wire(cmd::NextGame, "loadNeighbourGame(+1)", [this] { loadNeighbourGame(+1); });
    commands.wire(cmd::PreviousGame, "loadNeighbourGame(-1)", [this] { loadNeighbourGame(-1); });
    commands.wire(cmd::GameDetails, "showGameDetails", [this] { showGameDetails(); });
    commands.wire(cmd::Training, "trainingCommand", [this] { trainingCommand(); });
}

CDatabaseLink::~CDatabaseLink() = default;

void CDatabaseLink::createDatabases()
{
    std::string error;
    // Installation is tried only when a shipped training file is named and exists; a failure is
    // shown as a warning with the error text.
    if (!m_files.shippedTraining.empty() && std::filesystem::exists(m_files.shippedTraining)
        && !installTrainingFile(m_files.shippedTraining, m_files.training, error))
        m_dialogs.messageBox(error, "Quillmarsh", Buttons::Ok, BoxIcon::Warning);
}

void CDatabaseLink::restoreAutosave()
{
    // When the ring gives no game, the current game stays as it is.
    if (std::unique_ptr<CGame> game = m_ring.restore())
        m_host.replaceCurrentGame(std::move(game));
}

void CDatabaseLink::autosave()
{
    CGame* game = m_host.currentGame();
    if (!game)
        return;
    std::string error;
    if (m_ring.save(*game, m_host.headerContext(), error)) {
        // A success clears the flag, so the next failure is reported again: fail, fail, succeed,
        // fail shows two boxes.
        m_autosaveFailed = false;
        return;
    }
    // Told once: a full disk must not cost a box on every move.
    if (m_autosaveFailed)
        return;
    m_autosaveFailed = true;
    m_dialogs.messageBox("The game could not be autosaved in " + m_ring.path() + ": "
            + (error.empty() ? std::string("Unknown error") : error) + "\nIt stays in the program.",
        "Quillmarsh", Buttons::Ok, BoxIcon::Warning);
}

void CDatabaseLink::exchangeCurrentGame(std::unique_ptr<CGame> game)
{
    // The old game is autosaved before it is replaced.
    autosave();
    m_host.replaceCurrentGame(std::move(game));
    if (m_training.running())
        m_host.turnBoardToSideToMove();
}

void CDatabaseLink::loadGame()
{
    // begin and end bracket the dialog, and end returns the chosen game, if any, taking into
    // account whether training runs.
    CGamesDialog pages(m_database, m_state, m_app.settings(), m_gamesDialog, m_files.autosave.string());
    pages.begin();
    // Selecting a database from within this dialog turns loadAfterSelect off, so the dialog does
    // not post another "Load game...".
    CGamesDialogForm events(pages, m_state, m_dialogs, [this] {
        const bool keep = m_commands.loadAfterSelect;
        m_commands.loadAfterSelect = false;
        m_commands.selectDatabase();
        m_commands.loadAfterSelect = keep;
    });
    FormDialog form = events.build();
    m_dialogs.formDialog(form);
    std::unique_ptr<CGame> game = pages.end(m_training.running());
    if (!game)
        return;
    autosave();
    m_host.replaceCurrentGame(std::move(game));
    // Pending training timers are killed so that they do not act on the newly loaded game.
    m_window.killTimer(TrainingReplyTimer);
    m_window.killTimer(TrainingSolvedTimer);
    if (m_training.running())
        m_host.turnBoardToSideToMove();
}

void CDatabaseLink::showGameDetails()
{
    CGame* game = m_host.currentGame();
    // The header defaults are applied first, so the form shows them; a null game is passed to the
    // form as it is.
    if (game)
        applyHeaderDefaults(*game, m_host.headerContext(), false);
    CGameDetailsForm events(game, readOwnerName(), m_host.engineName());
    FormDialog form = events.build();
    m_dialogs.formDialog(form);
    m_host.redrawWindow();
}

void CDatabaseLink::openDatabase(const std::string& name)
{
    // As in "Select database...", the autosave ring is never recorded as the most recent database.
    if (m_database.open(name) && name != m_files.autosave.string())
        m_app.settings().setString(SettingName::MostRecentDatabase, name);
    m_state.refreshDatabaseView(m_app.settings(), m_database);
}

bool CDatabaseLink::openTrainingDatabase(const std::string& name)
{
    // The current database is closed and its name cleared before the training file is opened; on
    // failure the view is not refreshed.
    m_database.close();
    m_database.setFileName("");
    if (!m_database.open(name))
        return false;
    m_state.refreshDatabaseView(m_app.settings(), m_database);
    return true;
}

void CDatabaseLink::setTrainingChecked(bool on)
{
    // The flag and the menu check are set together, so they stay in step.
    m_app.trainingRunning = on;
    m_window.setMenuChecked(cmd::Training, on);
}

void CDatabaseLink::stopTraining()
{
    if (m_training.running())
        m_training.stop();
}

} // namespace qm
