#pragma once
// The "Load game..." dialog's pages without their windows: "Games" (the
// list shown, its rows supplied on demand), "Info" (the selected game's
// header, and deleting it), "Moves" (the selected game as PGN text) and
// "Find" (the filter criteria and the distinct-value lists). Every page
// works on the one browsing state; the dialog object lives while the
// command runs, the browsing state for the whole run.
//
// Operations return the message the user is to see ("" for none); the
// window shows it in the program's message box.

#include "database/BrowsingState.h"
#include "database/Database.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class CGame;
class CSettings;

class CGamesDialog {
public:
    enum Page : std::int32_t { GamesPage = 0, InfoPage = 1, MovesPage = 2, FindPage = 3 };
    enum Column : int { NumberColumn, WhiteColumn, BlackColumn, EventColumn, ResultColumn, ColumnCount };
    static constexpr std::array<std::string_view, ColumnCount> ColumnTitles
        = {"No.", "White", "Black", "Event", "Result"};
    // Texts are read from the fields, and list items cut, to at most this.
    static constexpr std::size_t MaxFieldText = 511;

    // The dialog state that outlives one run of the command.
    struct Persistent {
        std::int32_t lastPage = GamesPage;
        std::int32_t listChange = -1;
        std::int32_t savedRememberedRow = -1;
        std::array<std::string, 8> shownTexts; // seven "Info" fields, the "Moves" text
    };

    struct InfoFields {
        std::string white, black, event, site, date, result = "*";
        std::vector<std::string> otherNames; // in tag order
        int chosenName = -1;
        std::string chosenValue;
    };

    struct FindFields {
        std::vector<std::string_view> whites, blacks, events, ecos; // distinct values, sorted
        CSearchFilter criteria; // what the fields and check boxes show
    };

    CGamesDialog(CDatabase& database, CBrowsingState& state, CSettings& settings, Persistent& persistent,
        std::string autosaveFile);

    // Before the dialog runs: notes the selection, and with no database
    // opened yet opens the one used last (clearing that setting when it is
    // the autosave file or cannot be opened), then refreshes the view.
    void begin();
    // After it closed: the game to load, or none. A game from the autosave
    // file switches the current database back to the one used last. With
    // training on, a selection that became none is put back as it was.
    std::unique_ptr<CGame> end(bool training);

    // --- "Games"
    void gamesActivated();
    // Rows of the list shown, and a cell's text; both cheap for any size.
    std::int32_t rowCount() const;
    std::string cellText(std::int32_t row, int column) const;
    // The row the list scrolls into view when it becomes active.
    std::int32_t scrollRow() const;
    void rowSelectionChanged(std::int32_t row, bool selected);
    // lastSelected: the list's selected row, -1 for none.
    void gamesLeft(std::int32_t lastSelected);
    void setFilter(bool on);
    // After "..." chose another database (the caller runs selectDatabase).
    void databaseChanged() { m_state.refreshDatabaseView(m_settings, m_database); }
    std::string databaseName() const { return m_database.fileName(); }

    // --- "Info" and "Moves": the number fields
    // The field's range is 0 .. count + 1 (0 .. 0 without an index).
    std::int32_t numberRangeMax() const;
    std::int32_t shownNumber() const { return m_state.selectedGame + 1; }
    // The text typed into a number field. Returns the message; rewrite
    // becomes true when the field is to show shownNumber() instead.
    std::string numberEntered(std::string_view text, bool& rewrite);

    // --- "Info"
    void infoActivated();
    const InfoFields& info() const { return m_info; }
    void chooseInfoTag(int index);
    // After the user answered the delete question with Yes.
    std::string deleteSelected();

    // --- "Moves"
    struct MovesOptions {
        bool tags = false, comments = false, variations = false;
    };
    void movesActivated();
    const MovesOptions& movesOptions() const { return m_moves; }
    void setMovesOption(int id, bool on); // 294 Info, 293 Comments, 292 Lines
    // Reads the selected game and makes its text; the message on failure.
    // changed says whether the text differs from the one shown last.
    std::string showMoves(bool& changed);
    const std::string& movesText() const { return m_persistent.shownTexts[7]; }

    // --- "Find"
    void findActivated();
    const FindFields& find() const { return m_find; }
    // The page is left with these field texts and boxes; a change is saved
    // and filters the list.
    void findLeft(const CSearchFilter& entered);

private:
    void fillInfo();
    void fillFind();

    CDatabase& m_database;
    CBrowsingState& m_state;
    CSettings& m_settings;
    Persistent& m_persistent;
    std::string m_autosaveFile;
    std::int32_t m_notedGame = -1, m_notedRow = -1;
    InfoFields m_info;
    MovesOptions m_moves;
    FindFields m_find;
};

} // namespace qm
