#pragma once
// The autosave ring: the current game kept in a PGN database of its own
// that holds at most twenty games, written in turn, oldest first. The
// setting CurrentAutosaveGame names the slot written last, which a restart
// restores.
//
// Every write goes through CDatabase, so a full disk or a read-only folder
// leaves the file with every game it held; the caller is told and the game
// stays as it was.

#include "database/HeaderDefaults.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace qm {

class CGame;
class CSettings;

class CAutosaveRing {
public:
    static constexpr std::int32_t Slots = 20;
    static constexpr const char* FileName = "qmautosave.pgn";

    // The ring in the user's documents folder.
    static std::filesystem::path defaultPath();

    CAutosaveRing(CSettings& settings, std::string path);

    // Writes the game into the ring: its move times go into the comments
    // for the write (and come out again), the header is completed with the
    // time of day, and the game is stored with the database options. False,
    // with the database's error text, when the game could not be written.
    bool save(CGame& game, const CHeaderContext& context, std::string& error);
    // The game written last (its times taken out of the comments), or none
    // when the ring cannot be read or is empty.
    std::unique_ptr<CGame> restore();

    const std::string& path() const { return m_path; }

private:
    CSettings& m_settings;
    std::string m_path;
};

} // namespace qm
