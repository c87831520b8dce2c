#pragma once
// The "Game details" dialog's state without its window: the six main tags in
// their fields, the other tags through one name list and one value field,
// and the pending values that closing the dialog writes back.
//
// Closing the dialog in any way writes the fields back (writeBack); "Undo"
// fills everything again from the game, dropping what was typed.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class CGame;

// The entry that choosing text in a drop-down list selects: the item equal
// to it, else (for a non-empty text) the first that begins with it, letters
// compared without case; current when there is neither.
int chooseListItem(const std::vector<std::string>& items, std::string_view text, int current);

class CGameDetails {
public:
    // The items of the "Result:" list, in order.
    static constexpr std::array<std::string_view, 4> Results = {"1-0", "1/2-1/2", "0-1", "*"};
    // Texts are read from the fields as at most this many characters.
    static constexpr std::size_t MaxFieldText = 511;

    // What the fields show; the window reads and writes these.
    struct Fields {
        std::string white, black, event, site, date;
        std::vector<std::string> whiteItems, blackItems; // the drop-down lists
        std::vector<std::string> otherNames; // in the game's tag order
        std::string chosenName; // "" when the game has no other tag
        std::string chosenValue;
        int resultChoice = -1; // index into Results, -1 none
    };

    // Fills the fields from the game (nothing but empty fields without one).
    void fill(const CGame* game, std::string_view ownerName, std::string_view engineName);
    // A name chosen in the list of other tags: the value field shows its
    // pending value (the name is added to the pending tags when missing).
    void chooseName(std::string_view name);
    // The value field's text changed: it becomes the chosen name's pending value.
    void editValue(std::string_view text);
    // Sets White, Black, Event, Site, Date and Result from the fields, then
    // every pending pair, in list order. Nothing without a game.
    void writeBack(CGame* game) const;

    Fields& fields() { return m_fields; }
    const Fields& fields() const { return m_fields; }
    const std::vector<std::pair<std::string, std::string>>& pending() const { return m_pending; }

private:
    std::string& pendingValue(std::string_view name);

    Fields m_fields;
    std::vector<std::pair<std::string, std::string>> m_pending;
};

} // namespace qm
