/*
 * Fills the command table with every command id, each bound to a handler that does nothing and a
 * placeholder name, and lets features replace a handler by id. Lookup is a linear scan of the
 * entries in the order built here. Both dispatch and wire fail on an id the table lacks, so no id
 * is added after construction.
 */
#include "app/state/CommandTable.h"

#include "board/Commands.h"

namespace qm {

CCommandTable::CCommandTable()
{
    static const struct {
        int id;
        const char* feature;
    } ids[] = {
        {cmd::NewGame, "NewGame"},
        {cmd::GameDetails, "GameDetails"},
        {cmd::GameMoves, "GameMoves"},
        {cmd::LoadGame, "LoadGame"},
        {cmd::SaveGame, "SaveGame"},
        {cmd::ReplaceGame, "ReplaceGame"},
        {cmd::SelectDatabase, "SelectDatabase"},
        {cmd::SelectBook, "SelectBook"},
        {cmd::Exit, "Exit"},
        {cmd::Levels, "Levels"},
        {cmd::Options, "Options"},
        {cmd::SetupBoard, "SetupBoard"},
        {cmd::NextGame, "NextGame"},
        {cmd::PreviousGame, "PreviousGame"},
        {cmd::CommentMove, "CommentMove"},
        {cmd::ReplayMoves, "ReplayMoves"},
        {cmd::ClearHashtables, "ClearHashtables"},
        {cmd::Help, "Help"},
        {cmd::About, "About"},
        {cmd::Hint, "Hint"},
        {cmd::ShowThreat, "ShowThreat"},
        {cmd::Training, "Training"},
        {cmd::BackToStart, "BackToStart"},
        {cmd::ForwardToEnd, "ForwardToEnd"},
        {cmd::TakeBack, "TakeBack"},
        {cmd::Forward, "Forward"},
        {cmd::MoveNow, "MoveNow"},
        {cmd::AnalyzeMode, "AnalyzeMode"},
        {cmd::ToggleLayout, "ToggleLayout"},
        {cmd::FlipBoard, "FlipBoard"},
        {cmd::TakeBackTen, "TakeBackTen"},
        {cmd::ForwardTen, "ForwardTen"},
    };
    // Each name is "notBuiltYet" joined to the feature, e.g. "notBuiltYetHint". The empty lambda
    // makes dispatch do nothing yet still return true.
    for (const auto& i : ids)
        m_entries.push_back({i.id, std::string("notBuiltYet") + i.feature, [] {}});
}

const CCommandTable::Entry* CCommandTable::find(int id) const
{
    // Returns the first entry whose id matches, or null when none does.
    for (const Entry& e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

bool CCommandTable::dispatch(int id) const
{
    const Entry* e = find(id);
    if (!e)
        return false;
    // A handler wired as an empty std::function is skipped, but the id still counts as dispatched.
    if (e->handler)
        e->handler();
    return true;
}

bool CCommandTable::wire(int id, std::string_view handlerName, std::function<void()> handler)
{
    // Only an existing entry changes; the vector never grows after construction, so pointers from
    // find stay valid.
    for (Entry& e : m_entries)
        if (e.id == id) {
            e.handlerName = handlerName;
            e.handler = std::move(handler);
            return true;
        }
    return false;
}

} // namespace qm
