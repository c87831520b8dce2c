/*
 * These tests exercise CAutosaveRing, which keeps up to twenty games in one PGN file and stores
 * the index of the slot written last in the CurrentAutosaveGame setting. A save writes the slot
 * after the stored one, wrapping to 0 when the stored value is 19 or larger, and fills empty
 * header fields from the context. Restore reads the stored slot, or the file's last game when the
 * index is beyond it. When the folder is read-only, missing or full, the save reports an error and
 * leaves the file, the stored slot and the game's moves as they were.
 */
#include "app/autosave/AutosaveRing.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/RegistrySettings.h"
#include "database/Database.h"
#include "game/Game.h"
#include "game/PgnReader.h"
#include "rules/Notation.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// A game whose White name tells it apart, with one timed move.
std::unique_ptr<CGame> gameNamed(const std::string& white)
{
    auto game = std::make_unique<CGame>();
    game->setWhite(white);
    game->setBlack("B");
    game->setRoot(std::make_unique<CGameNode>(NoMove, "root", -1));
    CPosition p;
    p.setStartPosition();
    CMove e4 = readSan(p, "e4");
    // The e4 node carries the comment "a note" and the time 1234, which the restore test reads
    // back.
    addChild(*game->root(), std::make_unique<CGameNode>(e4, "e4", 0, "a note", 0, 1234));
    return game;
}

CHeaderContext someContext()
{
    CHeaderContext c;
    c.ownerName = "Owner";
    // These fields become the Date tag and the "04:05:06" Time tag, as the header and restore
    // tests check.
    c.now = {2024, 2, 3, 4, 5, 6};
    return c;
}

class Autosave : public ::testing::Test {
protected:
    std::int32_t storedSlot()
    {
        // -99 is returned whenever getInt does not write the slot. The missing-folder test uses it
        // to show that no slot was ever stored.
        std::int32_t slot = -99;
        settings.getInt(SettingName::CurrentAutosaveGame, slot);
        return slot;
    }
    std::vector<std::string> whites()
    {
        // Each check reads the file back through a new database, one entry per slot in file order.
        CPgnReader r;
        CDatabase db(r);
        db.open(file.string());
        std::vector<std::string> names;
        for (const CDatabaseEntry& e : db.entries())
            names.emplace_back(e.white());
        return names;
    }
    void save(const std::string& white)
    {
        auto game = gameNamed(white);
        std::string error;
        ASSERT_TRUE(ring.save(*game, someContext(), error)) << error;
    }

    // Members are initialised in declaration order: the temp folder exists before the paths are
    // built, and settings exist before the ring that uses them.
    test::CTempDir temp{"qm-autosave"};
    const fs::path dir = temp.path();
    const fs::path file = dir / CAutosaveRing::FileName;
    CRegistrySettings settings{dir / "config", CRegistrySettings::SettingsKey};
    CAutosaveRing ring{settings, file.string()};
};

} // namespace

TEST_F(Autosave, FillsTwentySlotsThenOverwritesTheOldest)
{
    save("g0");
    EXPECT_EQ(storedSlot(), 0);
    for (int i = 1; i < 20; ++i)
        save("g" + std::to_string(i));
    EXPECT_EQ(storedSlot(), 19);
    // The twenty-first save wraps to slot 0 and overwrites g0, while g1 stays in slot 1.
    save("g20"); // the twenty-first replaces slot 0
    EXPECT_EQ(storedSlot(), 0);
    std::vector<std::string> names = whites();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names[0], "g20");
    EXPECT_EQ(names[1], "g1");

    // The stored slot alone decides where the next game goes: with 7 stored, the next game goes to
    // 8. A stored value of 40 wraps to slot 0.
    settings.setInt(SettingName::CurrentAutosaveGame, 7);
    save("next");
    EXPECT_EQ(storedSlot(), 8);
    EXPECT_EQ(whites()[8], "next");
    settings.setInt(SettingName::CurrentAutosaveGame, 40);
    save("wrapped");
    EXPECT_EQ(whites()[0], "wrapped");
}

TEST_F(Autosave, RestoresTheSlotWrittenLastWithItsTimes)
{
    EXPECT_EQ(ring.restore(), nullptr); // no file yet
    save("first");
    save("second");
    std::unique_ptr<CGame> back = ring.restore();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->white(), "second");
    EXPECT_EQ(back->getTag("Time"), "04:05:06");
    ASSERT_EQ(back->root()->childCount(), 1);
    EXPECT_EQ(back->root()->child(0)->time, 1234);
    EXPECT_EQ(back->root()->child(0)->comment, "a note");

    settings.setInt(SettingName::CurrentAutosaveGame, 0);
    EXPECT_EQ(ring.restore()->white(), "first");
    // An index past the file's games restores the last one instead of failing.
    settings.setInt(SettingName::CurrentAutosaveGame, 55); // beyond the file: its last game
    EXPECT_EQ(ring.restore()->white(), "second");
}

TEST_F(Autosave, TheSavedGameKeepsItsCommentsAndGainsTheHeader)
{
    // With both names empty, the save fills White with the owner name and the date from the
    // context, and keeps the move's comment.
    auto game = gameNamed("");
    game->setWhite("");
    game->setBlack("");
    std::string error;
    ASSERT_TRUE(ring.save(*game, someContext(), error));
    EXPECT_EQ(game->root()->child(0)->comment, "a note");
    EXPECT_EQ(game->white(), "Owner");
    EXPECT_EQ(game->date(), "2024.02.03");
}

TEST_F(Autosave, AReadOnlyFolderIsReportedAndTheRingKeepsItsGames)
{
    // Root ignores the folder's permissions, so the failure could not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    for (int i = 0; i < 20; ++i)
        save("g" + std::to_string(i));
    const auto before = fs::file_size(file);
    ::chmod(dir.c_str(), 0555);
    ::chmod(file.c_str(), 0444);
    auto game = gameNamed("lost?");
    std::string error;
    EXPECT_FALSE(ring.save(*game, someContext(), error));
    EXPECT_FALSE(error.empty());
    ::chmod(dir.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    // After the failed save the file is unchanged in size and still holds twenty games.
    EXPECT_EQ(fs::file_size(file), before);
    EXPECT_EQ(whites().size(), 20u);
    EXPECT_EQ(storedSlot(), 19); // the slot written last is still the one restored
    EXPECT_EQ(game->root()->child(0)->comment, "a note"); // the game is as it was
}

TEST_F(Autosave, AFolderThatCannotHoldTheFileIsReported)
{
    // "plain" is an ordinary file, so no file can be made beneath it.
    std::ofstream(dir / "plain") << "x";
    CAutosaveRing nowhere{settings, (dir / "plain" / CAutosaveRing::FileName).string()};
    auto game = gameNamed("x");
    std::string error;
    EXPECT_FALSE(nowhere.save(*game, someContext(), error));
    EXPECT_NE(error.find("Could not open for appending"), std::string::npos) << error;
    EXPECT_EQ(storedSlot(), -99);
}

TEST_F(Autosave, AFullDiskIsReportedAndNothingIsCutShort)
{
    for (int i = 0; i < 20; ++i)
        save("g" + std::to_string(i));
    const std::string before = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Files may not grow past half the ring: every write fails part way, as
    // on a full disk (the signal that would end the process is ignored).
    test::CFileSizeLimit full(before.size() / 2);
    ASSERT_TRUE(full.active());
    auto game = gameNamed("lost?");
    std::string error;
    const bool saved = ring.save(*game, someContext(), error);
    // The limit is lifted before the checks, so the file can be read back in full.
    full.lift();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    EXPECT_EQ(storedSlot(), 19);
    EXPECT_EQ(game->root()->child(0)->comment, "a note");
    // The failed write leaves nothing behind in the folder but the ring file and the settings
    // folder.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_TRUE(e.path().filename() == CAutosaveRing::FileName || e.path().filename() == "config") << e.path();
}
