/*
 * Keeps the current game in a PGN file used as a ring of up to Slots games, and reads the game
 * written last back at start-up. Each call opens its own CDatabase on the file, so no state is
 * held between calls except the CurrentAutosaveGame setting, which records the slot written last.
 * save picks the slot after that one and wraps to 0. It encodes the move times before writing and
 * decodes them afterwards, so the caller's game ends in its usual in-memory form whether or not
 * the write succeeded.
 */
#include "app/autosave/AutosaveRing.h"

#include "app/settings/GeneralSettings.h"
#include "app/settings/Settings.h"
#include "database/Database.h"
#include "game/Game.h"
#include "game/PgnReader.h"

#include <algorithm>

namespace qm {

std::filesystem::path CAutosaveRing::defaultPath()
{
    return documentsFolder() / FileName;
}

CAutosaveRing::CAutosaveRing(CSettings& settings, std::string path)
    : m_settings(settings)
    , m_path(std::move(path))
{
}

bool CAutosaveRing::save(CGame& game, const CHeaderContext& context, std::string& error)
{
    game.encodeTimes();
    applyHeaderDefaults(game, context, true);
    game.setOutputOptions(DatabaseOutputOptions);

    CPgnReader reader;
    CDatabase ring(reader);
    // A file that cannot be opened counts as empty: the game is appended.
    ring.open(m_path);
    const std::int32_t count = std::int32_t(ring.entries().size());
    std::int32_t stored = 0;
    // An example with a full ring: a stored 19 gives 20, which is reset to 0 below. While the ring
    // holds fewer than Slots games, the slot is the count, so the game is appended whatever the
    // setting says: 5 games give slot 5.
    std::int32_t slot = m_settings.getInt(SettingName::CurrentAutosaveGame, stored) ? stored + 1 : 0;
    if (count < Slots)
        slot = count;
    else if (slot >= Slots || slot < 0)
        slot = 0;

    bool written = false;
    if (slot < count)
        written = ring.replaceGame(slot, game);
    if (!written) {
        // Appending after a failed replacement puts the game last.
        if (slot < count)
            slot = std::int32_t(ring.entries().size());
        ring.close();
        written = ring.appendGame(m_path, game);
    }
    // The setting moves only after a successful write, so after a failure the next save aims at
    // the same slot again.
    if (written) {
        m_settings.setInt(SettingName::CurrentAutosaveGame, slot);
        error.clear();
    } else {
        std::int32_t code = 0;
        ring.getError(code, error);
    }
    game.decodeTimes();
    return written;
}

std::unique_ptr<CGame> CAutosaveRing::restore()
{
    CPgnReader reader;
    CDatabase ring(reader);
    if (!ring.open(m_path) || ring.entries().empty())
        return nullptr;
    const std::int32_t last = std::int32_t(ring.entries().size()) - 1;
    std::int32_t slot = last;
    // When the setting cannot be read, slot keeps the last index. A stored value is clamped into
    // range: a stored 19 with 7 games gives 6.
    if (m_settings.getInt(SettingName::CurrentAutosaveGame, slot))
        slot = std::clamp(slot, 0, last);
    std::unique_ptr<CGame> game = ring.game(slot);
    if (game)
        game->decodeTimes();
    return game;
}

} // namespace qm
