// The books in the program: "Select book..." writing the two book settings
// and clearing the hash tables, the GUI book following the settings, and
// the shipped book installed on the first start.
#include "app/book/BookLink.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/RegistrySettings.h"
#include "board/Commands.h"
#include "platform/headless/ScriptedDialogs.h"
#include "platform/headless/ScriptedFileDialogs.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;
namespace Id = BookDialogIds;

namespace {

// The book shipped in the source tree, found from the test sources; the test that needs it skips
// when it is not there.
const fs::path ShippedBook = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "resources" / "book" / "qmbook.obk";

// The fixture is its own IBookHost, so each bookChosen call the link makes is counted in
// hashClears, which the tests compare with the number of books chosen.
class BookLink : public testing::Test, public IBookHost {
protected:
    // Each test gets a home folder named after the test and the process id, so no two tests share
    // settings or documents.
    fs::path home = fs::path(QM_BINARY_DIR) / "test-homes"
        / ("book-link-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
            + std::to_string(::getpid()));
    std::unique_ptr<CAppState> app;
    CScriptedDialogs dialogs;
    CScriptedFileDialogs files;
    CCommandTable commands;
    std::unique_ptr<CBookLink> link;
    int hashClears = 0;

    void bookChosen() override { ++hashClears; }

    void SetUp() override
    {
        fs::remove_all(home);
        fs::create_directories(home);
        // Settings go to a config folder inside this test's home, so each test starts with none
        // stored.
        app = std::make_unique<CAppState>(
            std::make_unique<CRegistrySettings>(home / "config", CRegistrySettings::SettingsKey), Size{240, 320});
        // Writing settings at exit is turned off, so destroying the app state writes nothing back
        // into the folder TearDown removes.
        app->setWriteSettingsAtExit(false);
        // The link is built last, on the app state, the scripted dialogs and file dialogs, the
        // command table and this host; home/docs is the documents folder the shipped book goes to
        // and the file dialog starts in.
        link = std::make_unique<CBookLink>(*app, dialogs, files, commands, *this, home / "docs");
    }
    void TearDown() override
    {
        // The link goes before the app state it was built on, the reverse of SetUp's order.
        link.reset();
        app.reset();
        fs::remove_all(home);
    }
    std::string stored(const char* name)
    {
        // "(unset)" tells a setting that was never stored apart from one stored as an empty
        // string, which is what clearing the book stores.
        std::string value = "(unset)";
        app->settings().getString(name, value);
        return value;
    }
};

TEST_F(BookLink, TheShippedBookIsInstalledOnceAndPlaysFromTheStart)
{
    if (!fs::exists(ShippedBook))
        GTEST_SKIP() << "no shipped book at " << ShippedBook;
    // With no book setting stored, the short name is already that of the default book, before the
    // file exists.
    EXPECT_EQ(link->shortName(), "qmbook");
    EXPECT_EQ(link->installShippedBook(ShippedBook), DefaultBookResult::Copied);
    EXPECT_EQ(fs::file_size(home / "docs" / "qmbook.obk"), fs::file_size(ShippedBook));
    // A second install finds the copy and leaves it.
    EXPECT_EQ(link->installShippedBook(ShippedBook), DefaultBookResult::AlreadyThere);

    // Both settings set to 1 make the GUI book answer; from the start position it must give a move
    // found in the generated legal list.
    app->general.guiBook = 1;
    app->general.bookMode = 1;
    CPosition start;
    start.setStartPosition();
    const CMove move = link->guiBook().ask(start, false);
    ASSERT_NE(move, NoMove);
    CMoveList legal;
    start.generateLegalMoves(legal);
    EXPECT_TRUE(std::find(legal.moves, legal.moves + legal.count, move) != legal.moves + legal.count);
    EXPECT_EQ(link->guiBook().misses(), 0);
    // "GUI plays bookmoves" off: not asked, no miss counted.
    app->general.guiBook = 0;
    EXPECT_EQ(link->guiBook().ask(start, false), NoMove);
    EXPECT_EQ(link->guiBook().misses(), 0);
}

TEST_F(BookLink, ABookChosenElsewhereIsLeftAloneAtStart)
{
    app->settings().setString(SettingName::BookFilename, (home / "mine.obk").string());
    EXPECT_EQ(link->installShippedBook(ShippedBook), DefaultBookResult::AlreadyThere);
    EXPECT_FALSE(fs::exists(home / "docs" / "qmbook.obk"));
    EXPECT_EQ(link->shortName(), "mine");
}

TEST_F(BookLink, SelectBookWritesBothSettingsAtOnce)
{
    dialogs.pushAnswer(DialogAnswer::ofControl(Id::SelectBook));
    dialogs.pushAnswer(DialogAnswer::ofControl(Id::SelectEngineBook));
    dialogs.pushAnswer(Answer::Ok);
    files.pushAnswer((home / "other.obk").string());
    files.pushAnswer((home / "engine.bin").string());
    // Dispatching the command runs the dialog: two scripted clicks each take a name from the
    // scripted file dialog, then Ok.
    ASSERT_TRUE(commands.dispatch(cmd::SelectBook));
    EXPECT_EQ(stored(SettingName::BookFilename), (home / "other.obk").string());
    EXPECT_EQ(stored(SettingName::EngineBookFilename), (home / "engine.bin").string());
    // Two books chosen, two hash clears.
    EXPECT_EQ(hashClears, 2);
    EXPECT_EQ(link->shortName(), "other");
    // The GUI book's path follows the new setting at once.
    EXPECT_EQ(link->guiBook().settings().path, (home / "other.obk").string());
    // The dialog of the layout row, started in the documents folder.
    ASSERT_EQ(dialogs.formsShown().size(), 3u);
    EXPECT_EQ(dialogs.formsShown()[0].name, "195");
    ASSERT_EQ(files.asked().size(), 2u);
    EXPECT_EQ(files.asked()[0].startFolder, (home / "docs").string());
    EXPECT_EQ(files.asked()[0].pattern, "*.obk");

    // Cleared: no book, and the GUI book finds nothing.
    dialogs.pushAnswer(DialogAnswer::ofControl(Id::ClearBook));
    // Clearing takes effect at once: the setting is emptied although the dialog then ends with
    // Cancel, and since no file was chosen the hash clear count stays at 2.
    dialogs.pushAnswer(Answer::Cancel);
    link->select();
    EXPECT_EQ(stored(SettingName::BookFilename), "");
    EXPECT_EQ(link->shortName(), "none");
    CPosition start;
    start.setStartPosition();
    EXPECT_EQ(link->guiBook().ask(start, false), NoMove);
    EXPECT_EQ(hashClears, 2);
}

} // namespace
