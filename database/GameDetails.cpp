/*
 * Holds the "Game details" dialog's fields for one game and writes them back into it. fill loads
 * the main fields, the player drop-down lists and the pending list of other tags. chooseName and
 * editValue move values between the single value field and that pending list, and writeBack
 * applies fields and pending pairs to a game. A typed value is kept only under the chosen name, so
 * a name must be chosen before its value is edited.
 */
#include "database/GameDetails.h"

#include "database/HeaderDefaults.h"
#include "game/Game.h"

#include <algorithm>

namespace qm {

namespace {

char foldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldCase(x) == foldCase(y); });
}

std::string clipped(std::string_view text)
{
    return std::string(text.substr(0, CGameDetails::MaxFieldText));
}

// The names of the main tags, which have fields of their own.
const std::vector<std::string> MainTags = {"White", "Black", "Event", "Site", "Date", "Result"};

} // namespace

// An exact match wins over a prefix match, even one earlier in the list. For example, with
// Results, "1/" matches nothing exactly and then picks index 1 ("1/2-1/2"). An empty text is never
// used as a prefix, because it would match every item.
int chooseListItem(const std::vector<std::string>& items, std::string_view text, int current)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (equalNoCase(items[i], text))
            return int(i);
    if (!text.empty())
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].size() >= text.size() && equalNoCase(std::string_view(items[i]).substr(0, text.size()), text))
                return int(i);
    return current;
}

void CGameDetails::fill(const CGame* game, std::string_view ownerName, std::string_view engineName)
{
    if (!game)
        return;
    Fields f;
    // Each player list starts with the game's own name, unless it is already one of the three
    // fixed names, so no list holds that name twice.
    for (auto [value, items] : {std::pair{&game->white(), &f.whiteItems}, std::pair{&game->black(), &f.blackItems}}) {
        if (*value != ownerName && *value != engineName && *value != ProgramPlayerName)
            items->push_back(*value);
        items->push_back(std::string(ownerName));
        items->push_back(std::string(ProgramPlayerName));
        items->push_back(std::string(engineName));
    }
    f.white = game->white();
    f.black = game->black();
    f.event = game->event();
    f.site = game->site();
    f.date = game->date();
    // Pending values from an earlier game are dropped, so only this game's other tags are pending.
    m_pending.clear();
    for (const std::string& name : game->tagsNotIn(MainTags)) {
        pendingValue(name) = game->getTag(name);
        f.otherNames.push_back(name);
    }
    if (!f.otherNames.empty()) {
        f.chosenName = f.otherNames.front();
        f.chosenValue = game->getTag(f.chosenName);
    }
    std::vector<std::string> results(Results.begin(), Results.end());
    // A result that neither equals nor begins any item, such as an empty one, gives -1.
    f.resultChoice = chooseListItem(results, game->result(), -1);
    m_fields = std::move(f);
}

void CGameDetails::chooseName(std::string_view name)
{
    m_fields.chosenName = std::string(name);
    m_fields.chosenValue = pendingValue(name);
}

void CGameDetails::editValue(std::string_view text)
{
    m_fields.chosenValue = std::string(text);
    // With no chosen name (a game without other tags), the text only shows in the field and is
    // never written back.
    if (!m_fields.chosenName.empty())
        pendingValue(m_fields.chosenName) = clipped(text);
}

void CGameDetails::writeBack(CGame* game) const
{
    if (!game)
        return;
    game->setWhite(clipped(m_fields.white));
    game->setBlack(clipped(m_fields.black));
    game->setEvent(clipped(m_fields.event));
    game->setSite(clipped(m_fields.site));
    game->setDate(clipped(m_fields.date));
    const int r = m_fields.resultChoice;
    // A choice outside Results, including -1, sets the empty text.
    game->setResult(r >= 0 && r < int(Results.size()) ? Results[std::size_t(r)] : std::string_view());
    for (const auto& [name, value] : m_pending)
        game->setTag(name, value);
}

// Searches linearly and appends an empty value when the name is missing. The list keeps first-use
// order, which is the order writeBack applies.
std::string& CGameDetails::pendingValue(std::string_view name)
{
    for (auto& [n, v] : m_pending)
        if (n == name)
            return v;
    m_pending.emplace_back(std::string(name), std::string());
    return m_pending.back().second;
}

} // namespace qm
