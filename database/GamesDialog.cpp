/*
 * Runs the "Load game..." dialog's four pages over one shared database and browsing state. begin
 * notes the selection and may open the database used last. The page handlers then keep the
 * selection, list rows, header fields, move text and filter criteria in the browsing state and the
 * Persistent record. end turns the final selection into a loaded game. Persistent carries the last
 * page, the last list change and the shown texts from one run of the command to the next.
 */
#include "database/GamesDialog.h"

#include "app/settings/GeneralSettings.h"
#include "app/settings/Settings.h"
#include "game/Game.h"

#include <charconv>

namespace qm {

namespace {

const std::vector<std::string> MainTags = {"White", "Black", "Event", "Site", "Date", "Result"};

std::string clipped(std::string_view text)
{
    return std::string(text.substr(0, CGamesDialog::MaxFieldText));
}

// A setting that is missing reads as off.
bool settingOn(CSettings& settings, const char* name)
{
    std::int32_t value = 0;
    return settings.getInt(name, value) && value != 0;
}

} // namespace

CGamesDialog::CGamesDialog(
    CDatabase& database, CBrowsingState& state, CSettings& settings, Persistent& persistent, std::string autosaveFile)
    : m_database(database)
    , m_state(state)
    , m_settings(settings)
    , m_persistent(persistent)
    , m_autosaveFile(std::move(autosaveFile))
{
    m_moves.tags = settingOn(settings, SettingName::Tags);
    m_moves.comments = settingOn(settings, SettingName::Comments);
    m_moves.variations = settingOn(settings, SettingName::Variations);
}

void CGamesDialog::begin()
{
    // Noted here so that end can put the selection back in training mode.
    m_notedGame = m_state.selectedGame;
    m_notedRow = m_state.selectedRow;
    m_persistent.savedRememberedRow = m_state.rememberedRow;
    // A database that already has a name is left as it is, and the view is not refreshed either.
    if (!m_database.fileName().empty())
        return;
    std::string recent;
    if (m_settings.getString(SettingName::MostRecentDatabase, recent) && !recent.empty()) {
        if (recent == m_autosaveFile)
            m_settings.setString(SettingName::MostRecentDatabase, "");
        else if (!m_database.open(recent))
            m_settings.setString(SettingName::MostRecentDatabase, "");
    }
    m_state.refreshDatabaseView(m_settings, m_database);
}

std::unique_ptr<CGame> CGamesDialog::end(bool training)
{
    std::unique_ptr<CGame> game;
    // On the Games page, listChange is -1 unless a row was selected after the page became active,
    // so leaving the page with no choice made there loads nothing.
    if (m_persistent.lastPage == GamesPage && m_persistent.listChange == -1) {
        m_state.selectedGame = -1;
    } else if (m_state.selectedGame >= 0) {
        // The game is read before any switch away from the autosave file, so the returned game
        // stays valid after that database is closed.
        game = m_database.game(m_state.selectedGame);
        if (game) {
            game->decodeTimes();
            if (!m_autosaveFile.empty() && m_database.fileName() == m_autosaveFile) {
                m_database.close();
                std::string recent;
                if (m_settings.getString(SettingName::MostRecentDatabase, recent) && !recent.empty())
                    m_database.open(recent);
                else
                    m_database.setFileName("");
                m_state.refreshDatabaseView(m_settings, m_database);
            }
        }
    }
    if (m_state.selectedGame == -1 && training) {
        m_state.selectedGame = m_notedGame;
        m_state.selectedRow = m_notedRow;
    }
    return game;
}

// --- "Games"

void CGamesDialog::gamesActivated()
{
    m_persistent.listChange = -1;
    m_persistent.lastPage = GamesPage;
}

std::int32_t CGamesDialog::rowCount() const
{
    return std::int32_t(m_state.shownList(m_database).size());
}

std::string CGamesDialog::cellText(std::int32_t row, int column) const
{
    const auto& shown = m_state.shownList(m_database);
    if (row < 0 || std::size_t(row) >= shown.size())
        return {};
    const CDatabaseEntry& e = shown[std::size_t(row)];
    switch (column) {
    case NumberColumn: {
        char text[16];
        // The number is shown 1-based. It is computed in 64 bits, so the largest value is
        // 2147483648, and its ten digits fit the buffer.
        const auto r = std::to_chars(text, text + sizeof text, std::int64_t(e.number) + 1);
        return std::string(text, r.ptr);
    }
    case WhiteColumn:
        return clipped(e.white());
    case BlackColumn:
        return clipped(e.black());
    case EventColumn:
        return clipped(e.event());
    case ResultColumn:
        return clipped(e.result());
    default:
        return {};
    }
}

std::int32_t CGamesDialog::scrollRow() const
{
    // A remembered row takes precedence over the selected one.
    return m_state.rememberedRow >= 0 ? m_state.rememberedRow : m_state.selectedRow;
}

void CGamesDialog::rowSelectionChanged(std::int32_t row, bool selected)
{
    const auto& shown = m_state.shownList(m_database);
    if (selected) {
        // Re-selecting the current row or a row outside the shown list changes nothing, and a
        // deselected row matters only when it is the selected one.
        if (row != m_state.selectedRow && row >= 0 && std::size_t(row) < shown.size()) {
            m_state.selectedRow = row;
            m_state.selectedGame = shown[std::size_t(row)].number;
        }
    } else if (row == m_state.selectedRow) {
        m_state.selectedRow = -1;
        m_state.selectedGame = -1;
    }
    // Recorded after every call; a deselection leaves -1 here, which end treats as no choice.
    m_persistent.listChange = m_state.selectedRow;
}

void CGamesDialog::gamesLeft(std::int32_t lastSelected)
{
    // With no selected row, this falls back to the remembered row saved in begin.
    m_state.rememberedRow = lastSelected >= 0 ? lastSelected : m_persistent.savedRememberedRow;
}

void CGamesDialog::setFilter(bool on)
{
    m_settings.setInt(FilterSetting::Switch, on ? 1 : 0);
    m_state.filterOn = on;
    m_state.runFilter(m_settings, m_database);
}

// --- number fields

std::int32_t CGamesDialog::numberRangeMax() const
{
    // One above the count, so a field can move past the last game.
    return m_database.isOpen() ? std::int32_t(m_database.entries().size()) + 1 : 0;
}

std::string CGamesDialog::numberEntered(std::string_view text, bool& rewrite)
{
    rewrite = false;
    std::int64_t number = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number from 0 to INT32_MAX; partial parses such as "12a" are
    // rejected.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || number < 0
        || number > std::int64_t(INT32_MAX))
        return "GetDlgItemInt failed";
    // Fields are 1-based and the selection is 0-based, so an entry of 0 asks for -1.
    const CBrowsingState::MoveResult moved = m_state.moveSelection(m_database, std::int32_t(number - 1));
    const bool valid = m_state.selectedGame >= 0 && std::size_t(m_state.selectedGame) < m_database.entries().size();
    // The field is rewritten with shownNumber() only when the selection moved to a valid game and
    // either wrapped or went through the filter, the cases where it may differ from what was
    // typed.
    rewrite = moved.changed && valid && (moved.wrapped || m_state.filterOn);
    return {};
}

// --- "Info"

void CGamesDialog::infoActivated()
{
    m_persistent.lastPage = InfoPage;
    fillInfo();
}

void CGamesDialog::fillInfo()
{
    InfoFields f;
    const auto& entries = m_database.entries();
    const std::int32_t n = m_state.selectedGame;
    if (m_database.isOpen() && n >= 0 && std::size_t(n) < entries.size()) {
        // Header fields come from the index; only the other tags need the game to be read from the
        // file, and game(n) also makes it current in the database.
        const CDatabaseEntry& e = entries[std::size_t(n)];
        f.white = clipped(e.white());
        f.black = clipped(e.black());
        f.event = clipped(e.event());
        f.site = clipped(e.site());
        f.date = clipped(e.date());
        m_state.cachedGame = m_database.game(n);
        if (m_state.cachedGame) {
            f.otherNames = m_state.cachedGame->tagsNotIn(MainTags);
            if (!f.otherNames.empty()) {
                f.chosenName = 0;
                f.chosenValue = clipped(m_state.cachedGame->getTag(f.otherNames.front()));
            }
        }
        f.result = clipped(e.result());
    }
    // Without a valid selection every field is empty, except the result, which stays "*".
    m_info = std::move(f);
    // Slots 0 to 6 hold the Info texts in this order; slot 7 belongs to the Moves page.
    const std::string* texts[7] = {
        &m_info.white, &m_info.black, &m_info.event, &m_info.site, &m_info.date, &m_info.chosenValue, &m_info.result};
    for (std::size_t i = 0; i < 7; ++i)
        m_persistent.shownTexts[i] = *texts[i];
}

void CGamesDialog::chooseInfoTag(int index)
{
    // Works only on the game cached by fillInfo; an index outside its tag list is ignored.
    if (!m_state.cachedGame || index < 0 || std::size_t(index) >= m_info.otherNames.size())
        return;
    m_info.chosenName = index;
    m_info.chosenValue = clipped(m_state.cachedGame->getTag(m_info.otherNames[std::size_t(index)]));
}

std::string CGamesDialog::deleteSelected()
{
    std::string message;
    // The game shown is the one deleted, whatever the database read last.
    if (!m_database.deleteGame(m_state.selectedGame)) {
        // A failure without a recorded text still shows the text of UnknownError.
        std::int32_t code = 0;
        m_database.getError(code, message);
        if (message.empty())
            message = std::string(CDatabase::errorTemplate(CDatabase::UnknownError));
    }
    // Deleting shifts the games after it, so both the view and the Info fields are rebuilt whether
    // or not the delete succeeded.
    m_state.refreshDatabaseView(m_settings, m_database);
    fillInfo();
    return message;
}

// --- "Moves"

void CGamesDialog::movesActivated()
{
    m_persistent.lastPage = MovesPage;
    // Clearing the shown text makes the next showMoves report any non-empty text as changed.
    m_persistent.shownTexts[7].clear();
}

void CGamesDialog::setMovesOption(int id, bool on)
{
    switch (id) {
    case 294:
        m_moves.tags = on;
        m_settings.setInt(SettingName::Tags, on ? 1 : 0);
        break;
    case 293:
        m_moves.comments = on;
        m_settings.setInt(SettingName::Comments, on ? 1 : 0);
        break;
    case 292:
        m_moves.variations = on;
        m_settings.setInt(SettingName::Variations, on ? 1 : 0);
        break;
    // Other ids are ignored.
    default:
        break;
    }
}

std::string CGamesDialog::showMoves(bool& changed)
{
    changed = false;
    std::string text;
    const std::int32_t n = m_state.selectedGame;
    if (m_database.isOpen() && n >= 0 && std::size_t(n) < m_database.entries().size()) {
        m_state.cachedGame = m_database.game(n);
        // On a read failure the shown text and changed stay as they were.
        if (!m_state.cachedGame)
            return "Could not load game.";
        m_state.cachedGame->setOutputOptions(36, m_moves.tags, m_moves.variations, m_moves.comments, false, true);
        text = m_state.cachedGame->toText();
    }
    // Without a valid selection the text is empty, and changed tells whether that empties the
    // page.
    changed = text != m_persistent.shownTexts[7];
    m_persistent.shownTexts[7] = std::move(text);
    return {};
}

// --- "Find"

void CGamesDialog::findActivated()
{
    m_persistent.lastPage = FindPage;
    // The snapshot lets findLeft tell whether the criteria were edited on this page.
    m_state.pageCopy = m_state.criteria;
    fillFind();
}

void CGamesDialog::fillFind()
{
    FindFields f;
    const auto& entries = m_database.entries();
    auto gather = [&](CDatabaseEntry::Field field) {
        std::vector<std::string_view> values = distinctValues(entries, field);
        for (std::string_view& v : values)
            v = v.substr(0, MaxFieldText);
        return values;
    };
    // A closed database leaves every list empty.
    if (m_database.isOpen()) {
        f.whites = gather(CDatabaseEntry::White);
        f.blacks = gather(CDatabaseEntry::Black);
        f.events = gather(CDatabaseEntry::Event);
        f.ecos = gather(CDatabaseEntry::Eco);
    }
    f.criteria = m_state.criteria;
    m_find = std::move(f);
}

void CGamesDialog::findLeft(const CSearchFilter& entered)
{
    CSearchFilter c = entered;
    for (std::string* text : {&c.white, &c.black, &c.event, &c.yearFrom, &c.yearTo, &c.eco})
        *text = clipped(*text);
    // The criteria are always kept; they are saved and the list is filtered again only when they
    // differ from the snapshot taken on entry.
    m_state.criteria = c;
    if (!(c == m_state.pageCopy)) {
        m_state.saveFilterCriteria(m_settings);
        m_state.runFilter(m_settings, m_database);
    }
}

} // namespace qm
