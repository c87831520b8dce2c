/*
 * Keeps the database browser's filter criteria in step with the settings store, and keeps the
 * selected game and its row valid as the list shown changes. The two tables below pair each text
 * and flag criterion with its settings value name, so loading and saving walk the same fields in
 * the same order. runFilter reloads the criteria, refilters and repairs the selection.
 * refreshDatabaseView resets the selection to the first game and then does the same. moveSelection
 * steps through whichever list shownList returns, and cachedGame is dropped whenever the selection
 * is rebuilt.
 */
#include "database/BrowsingState.h"

#include "app/settings/Settings.h"
#include "game/Game.h"

namespace qm {

namespace {

// Holds a pointer to a CSearchFilter member, so one loop serves every text criterion; FlagSetting
// does the same for the one-byte flags.
struct TextSetting {
    const char* name;
    std::string CSearchFilter::*field;
};
struct FlagSetting {
    const char* name;
    std::uint8_t CSearchFilter::*field;
};

constexpr TextSetting Texts[] = {
    {FilterSetting::White, &CSearchFilter::white},
    {FilterSetting::Black, &CSearchFilter::black},
    {FilterSetting::Event, &CSearchFilter::event},
    {FilterSetting::YearFrom, &CSearchFilter::yearFrom},
    {FilterSetting::YearTo, &CSearchFilter::yearTo},
    {FilterSetting::Eco, &CSearchFilter::eco},
};
constexpr FlagSetting Flags[] = {
    {FilterSetting::IgnoreColour, &CSearchFilter::ignoreColour},
    {FilterSetting::WhiteWins, &CSearchFilter::whiteWins},
    {FilterSetting::Draws, &CSearchFilter::draws},
    {FilterSetting::BlackWins, &CSearchFilter::blackWins},
    {FilterSetting::Unfinished, &CSearchFilter::unfinished},
};

} // namespace

CBrowsingState::CBrowsingState()
{
    filtered.reserve(16);
}

CBrowsingState::~CBrowsingState() = default;

void CBrowsingState::loadFilterCriteria(CSettings& settings)
{
    for (const auto& t : Texts)
        settings.getString(t.name, criteria.*t.field);
    for (const auto& f : Flags) {
        std::int32_t value = 0;
        // Any stored non-zero value becomes 1, so a flag only ever holds 0 or 1.
        if (settings.getInt(f.name, value))
            criteria.*f.field = value != 0 ? 1 : 0;
    }
    filterOn = false;
    std::int32_t on = 0;
    if (settings.getInt(FilterSetting::Switch, on) && on != 0)
        filterOn = true;
}

void CBrowsingState::saveFilterCriteria(CSettings& settings) const
{
    for (const auto& t : Texts)
        settings.setString(t.name, criteria.*t.field);
    for (const auto& f : Flags)
        settings.setInt(f.name, criteria.*f.field ? 1 : 0);
}

void CBrowsingState::runFilter(CSettings& settings, const CDatabase& database)
{
    rememberedRow = -1;
    loadFilterCriteria(settings);
    filtered.clear();
    database.filter(criteria, filtered);
    const auto& entries = database.entries();
    // With the filter on, the previously selected game keeps its place if it passed the filter;
    // otherwise row 0 and its game are selected. With the filter off, the row equals the game
    // number, and an out-of-range game falls back to 0. An empty list leaves nothing selected.
    if (filterOn && !filtered.empty()) {
        selectedRow = 0;
        for (std::size_t i = 0; i < filtered.size(); ++i) {
            if (filtered[i].number == selectedGame) {
                selectedRow = std::int32_t(i);
                break;
            }
        }
        selectedGame = filtered[std::size_t(selectedRow)].number;
    } else if (!filterOn && !entries.empty()) {
        if (selectedGame < 0 || std::size_t(selectedGame) >= entries.size())
            selectedGame = 0;
        selectedRow = selectedGame;
    } else {
        selectedRow = -1;
        selectedGame = -1;
    }
    cachedGame.reset();
}

void CBrowsingState::refreshDatabaseView(CSettings& settings, const CDatabase& database)
{
    const bool any = !database.entries().empty();
    selectedRow = any ? 0 : -1;
    selectedGame = any ? 0 : -1;
    cachedGame.reset();
    runFilter(settings, database);
}

CBrowsingState::MoveResult CBrowsingState::moveSelection(const CDatabase& database, std::int32_t target)
{
    MoveResult result;
    // Asking for the game already selected changes nothing and reports no change.
    if (target == selectedGame)
        return result;
    const auto& shown = shownList(database);
    if (shown.empty()) {
        result.changed = selectedRow != -1 || selectedGame != -1;
        selectedRow = -1;
        selectedGame = -1;
        rememberedRow = -1;
        return result;
    }
    {
        // The step is computed in 64 bits so that a distant target cannot overflow. A row past
        // either end wraps to the other end instead of clamping: row 2 of 10 with target minus
        // selected equal to -5 gives -3, which becomes row 9.
        std::int64_t row = std::int64_t(selectedRow) + (std::int64_t(target) - selectedGame);
        if (row < 0) {
            row = std::int64_t(shown.size()) - 1;
            result.wrapped = true;
        } else if (row >= std::int64_t(shown.size())) {
            row = 0;
            result.wrapped = true;
        }
        selectedRow = std::int32_t(row);
        selectedGame = shown[std::size_t(row)].number;
    }
    rememberedRow = selectedRow;
    result.changed = true;
    return result;
}

} // namespace qm
