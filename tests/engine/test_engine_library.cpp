// The engine loaded at start-up: the one the settings name, else the default
// file; a library that is no engine is passed over without a message.
#include "app/enginelib/EngineLibrary.h"

#include "app/settings/RegistrySettings.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedDialogs.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace qm;

// Each case copies the default file over DefaultEngineFile beside complete.qme and
// missing_export.qme, so the first case shows that a name found in the folder wins even when the
// default file itself is unusable.
TEST(EngineLibrary, TheEngineChosenAtStartUp)
{
    const std::string plugins = QM_TEST_PLUGIN_DIR;
    struct Case {
        const char* what;
        const char* defaultFile; // the test plug-in copied as QuillEngine.qme, or ""
        const char* wanted; // the engine the settings name
        bool started; // load() lets start-up go on
        const char* engine; // the engine loaded, "" for none
        // Whether any dialog was shown; only a default file that fails to load shows one, while a
        // default missing an export is skipped without a message.
        bool message;
    } cases[] = {
        {"the named engine", "missing_export", "Scripted Engine", true, "Scripted Engine", false},
        {"an unknown name takes the default", "complete", "Nobody", true, "Scripted Engine", false},
        {"a default missing an export is not used", "missing_export", "Nobody", true, "", false},
        {"a default that does not load ends start-up", "unresolved", "Nobody", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary directory is created inside the loop, so each case starts from its own
        // empty program folder.
        test::CTempDir dir{"qm-enginelib"};
        const fs::path folder = dir.path() / "program";
        fs::create_directories(folder);
        fs::copy_file(plugins + "/complete.qme", folder / "complete.qme");
        fs::copy_file(plugins + "/missing_export.qme", folder / "missing_export.qme");
        fs::copy_file(plugins + "/" + c.defaultFile + ".qme", folder / DefaultEngineFile);

        // Settings are kept under the case's temporary directory, next to the program folder.
        CAppState app(
            std::make_unique<CRegistrySettings>(dir.path() / "config", CRegistrySettings::SettingsKey), Size{240, 320});
        app.general.engineName = c.wanted;
        CManualClock clock;
        CHeadlessWindow window(Size{240, 320}, 26, clock);
        CScriptedDialogs dialogs;
        CSystemLoader loader;
        // The program folder is the only folder searched for engines.
        CEngineLibrary library(app, window, dialogs, &loader, {folder.string()});
        EXPECT_EQ(library.load(), c.started);
        // plugin() is null when nothing was loaded, which is compared as the empty name.
        EXPECT_EQ(library.plugin() ? library.plugin()->engineName() : std::string(), c.engine);
        EXPECT_EQ(!dialogs.shown().empty(), c.message);
    }
}

TEST(EngineLibrary, ChangingTheEngineKeepsTheOldOneWhenTheNewOneFails)
{
    test::CTempDir dir{"qm-enginelib"};
    const fs::path folder = dir.path() / "program";
    fs::create_directories(folder);
    fs::copy_file(std::string(QM_TEST_PLUGIN_DIR) + "/complete.qme", folder / DefaultEngineFile);
    CAppState app(
        std::make_unique<CRegistrySettings>(dir.path() / "config", CRegistrySettings::SettingsKey), Size{240, 320});
    app.setWriteSettingsAtExit(false);
    CManualClock clock;
    CHeadlessWindow window(Size{240, 320}, 26, clock);
    CScriptedDialogs dialogs;
    CSystemLoader loader;
    CEngineLibrary library(app, window, dialogs, &loader, {folder.string()});
    ASSERT_TRUE(library.load());
    // Kept to check that a failed change leaves the very same plug-in object in place.
    CEnginePlugin* before = library.plugin();

    // No file reports the name "Nobody", and unlike start-up, a failed change does not fall back
    // to the default file.
    EXPECT_FALSE(library.change("Nobody"));
    EXPECT_EQ(library.plugin(), before);
    EXPECT_EQ(app.engineName, "Scripted Engine");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The single dialog names the engine that is still loaded.
    EXPECT_NE(dialogs.shown()[0].text.find("Still playing with Scripted Engine."), std::string::npos);

    // Asking again for the engine already loaded succeeds and sets the window title from its name.
    EXPECT_TRUE(library.change("Scripted Engine"));
    EXPECT_EQ(app.engineName, "Scripted Engine");
    EXPECT_EQ(window.title(), "QMS: Scripted Engine");
}
