/*
 * Tests the main frame's start-up, timers, command routing, exit, settings and dialogs by driving
 * it through the ShellTest fixture with a host that only records. RecordingHost appends the name
 * of each host step it is asked to run to calls, and a few flags (engineLoads, animating,
 * replaying) and callbacks (onAutosave, onBoard) let a test steer what the frame sees. Each test
 * builds the frame with makeFrame, usually calls start, then drives the window through commands,
 * keys, holds and simulated time. It then compares the recorded calls, the frame's own trace and
 * the window's timers, buttons and draws with what it expects.
 */
#include "ShellFixture.h"

#include "app/settings/GeneralSettings.h"
#include "board/Commands.h"

#include <fstream>

using namespace qm;
using qm::test::ShellTest;

namespace {

// A host that records every step it is asked to do.
class RecordingHost final : public IShellHost {
public:
    // Names of recorded steps in call order; openPgnFile adds its path after a space, so a test
    // can count the opening of one exact file.
    std::vector<std::string> calls;
    // Returned by loadEngine; setting it false lets a test check that start-up stops before the
    // engine thread is started.
    bool engineLoads = true;
    // Returned by animationRunning; one-shot timers stay pending while it is true, but repeating
    // timers keep firing.
    bool animating = false;
    // Returned by replayRunning and cleared by stopReplay, so a test can see whether Exit or Help
    // stopped a replay.
    bool replaying = false;
    // Run inside autosave after its name is recorded; the exit test uses it to sample the direct
    // draw count at that moment.
    std::function<void()> onAutosave;
    // Decides isOnBoard; the default treats every point as off the board, so a hold opens the
    // popup unless a test replaces it.
    std::function<bool(Point)> onBoard = [](Point) { return false; };
    // Every point passed to holdOnBoard, which returns false for each of them.
    std::vector<Point> boardHolds;

    void prepareEngineLink() override { calls.push_back("prepareEngineLink"); }
    void openPgnFile(const std::string& p) override { calls.push_back("openPgnFile " + p); }
    void loadBoardBitmaps() override { calls.push_back("loadBoardBitmaps"); }
    void createDatabases() override { calls.push_back("createDatabases"); }
    void restoreAutosavedGame() override { calls.push_back("restoreAutosavedGame"); }
    void startDgt() override { calls.push_back("startDgt"); }
    bool loadEngine() override
    {
        calls.push_back("loadEngine");
        return engineLoads;
    }
    void startEngineThread() override { calls.push_back("startEngineThread"); }
    bool isOnBoard(Point p) override { return onBoard(p); }
    bool holdOnBoard(Point p) override
    {
        boardHolds.push_back(p);
        return false;
    }
    void createToolbarButtons() override { calls.push_back("createToolbarButtons"); }
    void repaintStatus() override { calls.push_back("repaintStatus"); }
    void animationStep() override { calls.push_back("animationStep"); }
    void replayStep() override { calls.push_back("replayStep"); }
    void pollDgt() override { calls.push_back("pollDgt"); }
    void trainingMove() override { calls.push_back("trainingMove"); }
    void trainingSolved() override { calls.push_back("trainingSolved"); }
    bool animationRunning() const override { return animating; }
    bool replayRunning() const override { return replaying; }
    // Only clears the flag and is not recorded, so the exit call list has no entry for stopping
    // the replay.
    void stopReplay() override { replaying = false; }
    void stopSearch() override { calls.push_back("stopSearch"); }
    void tellEngineThreadToEnd() override { calls.push_back("tellEngineThreadToEnd"); }
    void stopTraining() override { calls.push_back("stopTraining"); }
    void autosave() override
    {
        calls.push_back("autosave");
        if (onAutosave)
            onAutosave();
    }
    void waitForEngineThread() override { calls.push_back("waitForEngineThread"); }
    void closeDgt() override { calls.push_back("closeDgt"); }
    void deleteDatabases() override { calls.push_back("deleteDatabases"); }
    // The opening book name that the about box prints on its last line.
    std::string bookShortName() const override { return "qmbook"; }
};

// Fixture that owns one RecordingHost per test and exposes its call log under the shorter name
// calls.
class MainFrame : public ShellTest {
protected:
    RecordingHost host;
    // A reference into host, so clearing calls clears the host's own log.
    std::vector<std::string>& calls = host.calls;

    // Defaults to a 240 x 320 portrait screen, which the layout test shows selects layout row 0.
    void makeFrame(Size screen = {240, 320}) { ShellTest::makeFrame(host, screen); }
    // Returns the recorded calls from the first occurrence of first to the end; if first was never
    // recorded, find returns end and the result is empty.
    std::vector<std::string> callsFrom(const std::string& first)
    {
        auto it = std::find(calls.begin(), calls.end(), first);
        return {it, calls.end()};
    }
};

// Checks the frame's trace of start-up stages and the host steps, both in order, with DGT port and
// keep-alive set so the optional DGT step and timers also run.
TEST_F(MainFrame, StartUpRunsItsStepsInOrder)
{
    makeFrame();
    // A non-zero port and keep-alive make start-up call startDgt and start the Dgt and KeepAlive
    // timers; the next test shows neither starts when both are left at their defaults.
    app->general.dgtPort = 2;
    app->general.keepAlive = 1;
    ASSERT_TRUE(start());
    EXPECT_EQ(frame->trace(),
        (std::vector<std::string>{"program folder", "older installation files", "main window",
            "engine link and timer 100", "file types", "command line", "board bitmaps", "flip and layout",
            "window shown", "databases", "autosaved game", "level", "dgt board", "engine"}));
    EXPECT_EQ(calls,
        (std::vector<std::string>{"prepareEngineLink", "loadBoardBitmaps", "createToolbarButtons", "createDatabases",
            "restoreAutosavedGame", "startDgt", "loadEngine", "startEngineThread"}));
    EXPECT_EQ(window->title(), "Quillmarsh");
    // Periods in ms: display 250, DGT poll 150 and keep-alive 15000; RepeatingTimersKeepRunning
    // counts ticks from exactly these.
    EXPECT_EQ(window->timerPeriod(timer::Display), 250);
    EXPECT_EQ(window->timerPeriod(timer::Dgt), 150);
    EXPECT_EQ(window->timerPeriod(timer::KeepAlive), 15000);
    EXPECT_EQ(window->buttonState(cmd::TakeBack), (ButtonState{false, false}));
    EXPECT_EQ(window->buttonState(cmd::Forward), (ButtonState{false, false}));
    EXPECT_GE(window->paintCount(), 1);
}

// Runs once without and once with the installed desktop entry; the desktop and mime files are
// written under home/data only when that entry is missing.
TEST_F(MainFrame, FileTypesAreRegisteredUnlessTheInstalledDesktopEntryIsThere)
{
    const auto installedEntry = home / "usr" / "share" / "applications" / "com.brindlewick.Quillmarsh.desktop";
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        resetAll();
        // Removing home/data makes the existence checks depend on this round alone, not on files
        // the first round wrote.
        std::filesystem::remove_all(home / "data");
        if (installed) {
            std::filesystem::create_directories(installedEntry.parent_path());
            std::ofstream(installedEntry) << "[Desktop Entry]\n";
        }
        makeFrame();
        CMainFrame::StartOptions options = startOptions();
        // Points start-up at the entry under the test home, so its presence is what the frame
        // checks.
        options.installedDesktopEntry = installedEntry;
        ASSERT_TRUE(frame->startUp(options));
        EXPECT_EQ(std::filesystem::exists(home / "data" / "applications" / "quillmarsh.desktop"), !installed);
        EXPECT_EQ(std::filesystem::exists(home / "data" / "mime" / "packages" / "quillmarsh.xml"), !installed);
        // File types remain trace stage 4 in both rounds; only whether files get written differs.
        EXPECT_EQ(frame->trace().at(4), "file types");
    }
}

TEST_F(MainFrame, StartUpWithoutDgtOrKeepAliveStartsNeitherTimer)
{
    makeFrame();
    ASSERT_TRUE(start());
    EXPECT_FALSE(window->timerRunning(timer::Dgt));
    EXPECT_FALSE(window->timerRunning(timer::KeepAlive));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "startDgt"), 0);
}

// With loadEngine returning false, start fails and the engine thread is never started.
TEST_F(MainFrame, EngineThatCannotLoadEndsStartUp)
{
    makeFrame();
    host.engineLoads = false;
    EXPECT_FALSE(start());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "startEngineThread"), 0);
}

// Only the listed older files are removed: the old library, move1.wav and move4.wav go, while
// move5.wav and the .qme engine file stay.
TEST_F(MainFrame, StartUpDeletesOlderInstallationFilesOnly)
{
    makeFrame();
    const auto folder = home / "program";
    std::filesystem::create_directories(folder);
    for (const char* f : {"QuillEngine.dll", "move1.wav", "move4.wav", "move5.wav", "QuillEngine.qme"})
        std::ofstream(folder / f) << "x";
    ASSERT_TRUE(start());
    for (const char* gone : {"QuillEngine.dll", "move1.wav", "move4.wav"})
        EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
    for (const char* kept : {"move5.wav", "QuillEngine.qme"})
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
}

TEST_F(MainFrame, FlippedBoardAndLayoutOneAtStart)
{
    {
        // The inner scope ends the store's lifetime before the frame is made and reads the
        // settings.
        auto s = settingsStore();
        s->setInt("IDM_FLIP_BOARD", 1);
        s->setInt("IDM_SIZE_BOARD", 1);
    }
    makeFrame();
    std::vector<int> toggles;
    // Replaces the layout handler to record the index it sees; a single recorded 0 shows start-up
    // toggled once, from layout 0.
    frame->commands().wire(cmd::ToggleLayout, "toggleLayout", [&] {
        toggles.push_back(app->layoutIndex);
        app->layoutIndex = 1;
    });
    ASSERT_TRUE(start());
    EXPECT_EQ(toggles, std::vector<int>{0});
    EXPECT_TRUE(window->buttonState(cmd::FlipBoard).checked);
    // Both stored settings also show as checked buttons after start.
    EXPECT_TRUE(window->buttonState(cmd::ToggleLayout).checked);
}

TEST_F(MainFrame, CommandLineBookAndPgn)
{
    const auto book = (home / "My Books" / "wide.obk").string();
    // Cases: quotes around the book path are stripped before it is stored, a .pgn argument is
    // opened instead of stored, and any other file or an empty quoted argument changes nothing.
    const struct {
        std::string argument;
        std::string bookSetting; // "" when untouched
        std::string pgnOpened;
    } cases[] = {
        {"\"" + book + "\"", book, ""},
        {book, book, ""},
        {(home / "games.pgn").string(), "", (home / "games.pgn").string()},
        {(home / "notes.txt").string(), "", ""},
        {"\"\"", "", ""},
    };
    for (const auto& k : cases) {
        calls.clear();
        resetAll();
        // Each case gets a fresh frame with the config folder removed, so a book stored by an
        // earlier case cannot leak into the next.
        std::filesystem::remove_all(home / "config");
        makeFrame();
        ASSERT_TRUE(start(k.argument)) << k.argument;
        std::string stored;
        app->settings().getString(SettingName::BookFilename, stored);
        EXPECT_EQ(stored, k.bookSetting) << k.argument;
        // For an empty pgnOpened the count is of the bare prefix "openPgnFile " and must be zero.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "openPgnFile " + k.pgnOpened), k.pgnOpened.empty() ? 0 : 1)
            << k.argument;
        // Stops this case's settings from being written when the frame ends.
        app->setWriteSettingsAtExit(false);
    }
}

// Rewires every table command to a recorder, then sends each menu item, popup item, bar button,
// tool button and accelerator key and checks each reaches exactly its own command.
TEST_F(MainFrame, EveryRouteReachesItsCommand)
{
    makeFrame();
    ASSERT_TRUE(start());
    std::vector<int> reached;
    for (const auto& e : frame->commands().entries())
        frame->commands().wire(e.id, "record", [&reached, id = e.id] { reached.push_back(id); });
    // Fails when a route reached no command or more than one, then clears for the next route.
    auto expectReach = [&](int expected, const std::string& route) {
        ASSERT_EQ(reached.size(), 1u) << route;
        EXPECT_EQ(reached[0], expected) << route;
        reached.clear();
    };
    for (const Menu& m : menuBarMenus())
        for (const MenuItem& i : m.items)
            if (!i.isSeparator()) {
                window->command(i.id);
                expectReach(i.id, m.title + " / " + i.text);
            }
    for (const MenuItem& i : popupMenu().items)
        if (!i.isSeparator()) {
            window->command(i.id);
            expectReach(i.id, "popup / " + i.text);
        }
    for (const BarButton& b : menuBarButtons()) {
        window->command(b.command);
        expectReach(b.command, b.toolTip);
    }
    for (const ToolButtonDef& b : toolButtonDefs()) {
        // Tool buttons are sent by their own id but must reach the command they map to, which can
        // differ: tool 390 reaches 40006.
        window->command(b.id);
        expectReach(b.command, b.toolTip);
    }
    for (const char* k : {"Ctrl+Q", "Ctrl+N", "Ctrl+S", "Left", "Right", "Up", "Down", "Enter"}) {
        EXPECT_TRUE(window->key(*keyFromName(k)));
        expectReach(*acceleratorCommand(*keyFromName(k)), k);
    }
    // Ctrl+X parses as a key but has no accelerator, so the key is not handled; the unknown id
    // 12345 reaches no command either.
    EXPECT_FALSE(window->key(*keyFromName("Ctrl+X")));
    window->command(12345);
    EXPECT_TRUE(reached.empty());
}

TEST_F(MainFrame, EveryCommandIdIsInTheTableWithANamedHandler)
{
    makeFrame();
    const int ids[] = {40006, 40019, 40020, 40007, 40018, 40004, 40022, 40060, 40001, 40013, 40012, 40049, 40053, 40054,
        40021, 40010, 40023, 40055, 40024, 40041, 40050, 40071, 40051, 40052, 40038, 40039, 40016, 40040, 40015, 40014,
        397, 398};
    // The table holds exactly the 32 listed ids and no others.
    EXPECT_EQ(frame->commands().entries().size(), std::size(ids));
    for (int id : ids) {
        const auto* e = frame->commands().find(id);
        ASSERT_TRUE(e) << id;
        const bool builtHere = id == cmd::Exit || id == cmd::About || id == cmd::Help;
        // rfind from position 0 only matches at the start, so this is a prefix test on the handler
        // name.
        EXPECT_EQ(e->handlerName.rfind("notBuiltYet", 0) == 0, !builtHere) << id << " " << e->handlerName;
    }
    // Ids outside the table can neither be wired nor dispatched.
    EXPECT_FALSE(frame->commands().wire(4242, "x", [] {}));
    EXPECT_FALSE(frame->commands().dispatch(4242));
}

// For each one-shot timer: it stays pending while an animation runs or a modal dialog is open,
// fires its hook once both are clear, and does not fire again.
TEST_F(MainFrame, OneShotTimersWaitForAnimationAndDialogs)
{
    makeFrame();
    ASSERT_TRUE(start());
    // replaying is set so the Replay timer's hook does a step.
    host.replaying = true;
    for (const auto& [id, hook] : {std::pair{timer::Replay, "replayStep"},
             std::pair{timer::TrainingMove, "trainingMove"}, std::pair{timer::TrainingSolved, "trainingSolved"}}) {
        calls.clear();
        window->setTimer(id, 100);
        host.animating = true;
        // 250 ms is past the 100 ms period, yet the running animation holds the timer back.
        window->advance(250);
        EXPECT_TRUE(window->timerRunning(id)) << id;
        host.animating = false;
        app->modalDialogs = 1;
        // The animation has ended but an open modal dialog still holds the timer.
        window->advance(100);
        EXPECT_TRUE(window->timerRunning(id)) << id;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), hook), 0) << id;
        app->modalDialogs = 0;
        // With both clear the timer fires and stops; the extra 500 ms afterwards shows it fires
        // only once.
        window->advance(100);
        EXPECT_FALSE(window->timerRunning(id)) << id;
        window->advance(500);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), hook), 1) << id;
    }
    // A replay step with no replay running does nothing.
    calls.clear();
    // The Replay timer still fires and stops, but without a running replay it does not call
    // replayStep.
    host.replaying = false;
    window->setTimer(timer::Replay, 500);
    window->advance(500);
    EXPECT_FALSE(window->timerRunning(timer::Replay));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "replayStep"), 0);
}

// 30000 ms gives 30000 / 250 = 120 display repaints, 30000 / 150 = 200 DGT polls and 30000 / 15000
// = 2 keep-alive pokes.
TEST_F(MainFrame, RepeatingTimersKeepRunning)
{
    makeFrame();
    app->general.keepAlive = 1;
    app->general.dgtPort = 1;
    ASSERT_TRUE(start());
    calls.clear();
    window->advance(30000);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "repaintStatus"), 120);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pollDgt"), 200);
    EXPECT_EQ(keepAlive.pokes(), 2);
    // Even while an animation runs.
    host.animating = true;
    window->advance(250);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "repaintStatus"), 121);
}

// Exit stops the replay and result play, draws a growing frame in 20 steps of 50 ms, autosaves
// once steps n = 19 down to 1 are drawn, then shuts the engine and DGT down in the listed order.
TEST_F(MainFrame, ExitAnimatesAutosavesAtStepOneAndClosesInOrder)
{
    makeFrame({240, 320});
    ASSERT_TRUE(start());
    window->setTimer(timer::Replay, 500);
    host.replaying = true;
    app->mayPlayResult = true;
    // Keeps each direct draw as a bitmap so the test can read its pixels.
    window->keepDirectDraws(true);
    int drawsAtAutosave = -1;
    // Records how many direct draws had happened when autosave ran.
    host.onAutosave = [&] { drawsAtAutosave = window->directDrawCount(); };
    const auto before = clock.tickMs();
    calls.clear();
    window->command(cmd::Exit);
    EXPECT_EQ(calls,
        (std::vector<std::string>{
            "stopSearch", "tellEngineThreadToEnd", "stopTraining", "autosave", "waitForEngineThread", "closeDgt"}));
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(host.replaying);
    EXPECT_FALSE(app->mayPlayResult);
    EXPECT_FALSE(window->timerRunning(timer::Replay));
    EXPECT_EQ(drawsAtAutosave, 19); // steps n = 19 .. 1 drawn
    // Each of the 20 steps advances the test clock by 50 ms.
    EXPECT_EQ(clock.tickMs() - before, 20u * 50u);
    ASSERT_EQ(window->directDraws().size(), 20u);
    // Step n = 19 of a 240 x 294 client: inset 114 and 139 pixels.
    const CBitmap& first = window->directDraws()[0];
    // On row 139 the frame's left edge at x 114 and a point further along are black, while x 113
    // just outside the inset stays white.
    EXPECT_EQ(first.pixel(114, 139), RgbBlack);
    EXPECT_EQ(first.pixel(125, 139), RgbBlack);
    EXPECT_EQ(first.pixel(113, 139), RgbWhite);
    EXPECT_EQ(first.pixel(117, 145), RgbWhite); // the white brush inside
    // The last step covers the whole client area with its frame.
    const CBitmap& last = window->directDraws().back();
    EXPECT_EQ(last.pixel(0, 0), RgbBlack);
    EXPECT_EQ(last.pixel(239, 293), RgbBlack);
    // A second Exit while exiting does nothing.
    calls.clear();
    window->command(cmd::Exit);
    EXPECT_TRUE(calls.empty());
    // shutdown finishes the close: the databases are deleted once and the display timer is
    // stopped.
    frame->shutdown();
    EXPECT_EQ(callsFrom("deleteDatabases").size(), 1u);
    EXPECT_FALSE(window->timerRunning(timer::Display));
}

// Values changed after start are saved when Exit closes the frame and read back by the next frame.
TEST_F(MainFrame, SettingsAreWrittenAtExitAndReadAtTheNextStart)
{
    makeFrame();
    ASSERT_TRUE(start());
    app->general.sound = 0;
    app->general.flipBoard = 1;
    app->general.hashTableSize = 4096;
    app->level.blitzSeconds = 180;
    window->command(cmd::Exit);
    frame->shutdown();
    resetAll();

    // The values are checked right after makeFrame, so settings are read when the frame is made,
    // not at start.
    makeFrame();
    EXPECT_EQ(app->general.sound, 0);
    EXPECT_EQ(app->general.flipBoard, 1);
    EXPECT_EQ(app->general.hashTableSize, 4096);
    EXPECT_EQ(app->level.blitzSeconds, 180);
}

// Stored level values outside their range are ignored: blitz seconds -5 and fixed plies 80 become
// 300 and 60, increment 7 becomes 0, while mode 3 and fixed seconds 999999 are kept.
TEST_F(MainFrame, StoredLevelOutOfRangeLeavesTheLevelsOwnValues)
{
    {
        auto store = settingsStore();
        store->setInt("LEVEL_MODE", 3);
        store->setInt("LEVEL_BLITZ_SECONDS", -5);
        store->setInt("LEVEL_BLITZ_INCREMENT", 7);
        store->setInt("LEVEL_FIXED_PLIES", 80);
        store->setInt("LEVEL_FIXED_SECONDS", 999999);
    }
    makeFrame();
    ASSERT_TRUE(start());
    EXPECT_EQ(app->level.mode, 3);
    EXPECT_EQ(app->level.blitzSeconds, 300);
    EXPECT_EQ(app->level.blitzIncrement, 0);
    EXPECT_EQ(app->level.fixedPlies, 60);
    EXPECT_EQ(app->level.fixedSeconds, 999999);
}

TEST_F(MainFrame, AboutBoxShowsItsLinesWithTheModalFlagSet)
{
    // A 320 x 240 screen selects layout row 3, which uses the smaller aboutbox240 template.
    makeFrame({320, 240});
    app->engineName = "QuillEngine 1.0";
    app->general.hashTableSize = 1024;
    ASSERT_TRUE(start());
    bool modalSeen = false;
    // The show callback runs while the dialog is open, so it sees the modal flag set; afterwards
    // the flag is clear again.
    dialogs.setOnShow([&] { modalSeen = app->modalDialogOpen(); });
    dialogs.pushAnswer(Answer::Ok);
    window->command(cmd::About);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, "aboutbox240");
    // Lines: program name and version, hash size in KB, engine name, then the host's book name.
    EXPECT_EQ(dialogs.shown()[0].text,
        "Quillmarsh 0.1, chess for pen and desktop\nHashsize 1024 KB\nChessengine QuillEngine 1.0\n"
        "Openingbook qmbook");
    EXPECT_TRUE(modalSeen);
    EXPECT_FALSE(app->modalDialogOpen());
}

TEST_F(MainFrame, AboutBoxTemplateFollowsTheLayoutRow)
{
    makeFrame();
    // Of the 14 layout rows, only 3, 5, 10 and 12 use the small about box template.
    for (int row = 0; row < 14; ++row) {
        app->layoutIndex = row;
        const bool small = row == 3 || row == 5 || row == 10 || row == 12;
        EXPECT_EQ(frame->aboutDialogName(), small ? "aboutbox240" : "aboutbox") << row;
    }
}

// Help stops a running replay and its timer before showing the contents page; calling onHelp
// directly shows the same page a second time.
TEST_F(MainFrame, HelpOpensTheContentsAndStopsAReplay)
{
    makeFrame();
    ASSERT_TRUE(start());
    host.replaying = true;
    window->setTimer(timer::Replay, 500);
    window->command(cmd::Help);
    EXPECT_FALSE(host.replaying);
    EXPECT_FALSE(window->timerRunning(timer::Replay));
    frame->onHelp();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, "help");
    EXPECT_EQ(dialogs.shown()[0].text, "Main_Contents");
    EXPECT_EQ(dialogs.shown()[1].text, "Main_Contents");
}

// A hold on the board goes to the host; anywhere else it shows the popup menu at the held point.
TEST_F(MainFrame, HoldOpensThePopupOutsideTheBoardOnly)
{
    makeFrame();
    ASSERT_TRUE(start());
    host.onBoard = [](Point p) { return p.x < 240 && p.y < 240; };
    window->hold({10, 10});
    window->hold({10, 280});
    EXPECT_EQ(host.boardHolds, (std::vector<Point>{Point{10, 10}}));
    ASSERT_EQ(window->popupsShown().size(), 1u);
    EXPECT_EQ(window->popupsShown()[0].first.title, "Popup");
    EXPECT_EQ(window->popupsShown()[0].second, (Point{10, 280}));
}

// Each screen size picks its layout row; 800 x 600 matches no row, so the index keeps the previous
// 5 while app->screen still takes the new size.
TEST_F(MainFrame, TurningTheDeviceReselectsTheLayout)
{
    makeFrame({240, 320});
    ASSERT_TRUE(start());
    EXPECT_EQ(app->layoutIndex, 0);
    const std::pair<Size, int> turns[] = {
        {{320, 240}, 3}, {{240, 320}, 0}, {{480, 640}, 7}, {{640, 480}, 10}, {{480, 480}, 12}, {{240, 240}, 5},
        {{800, 600}, 5}, // no row: the index stays
    };
    for (const auto& [screen, row] : turns) {
        window->resizeScreen(screen);
        EXPECT_EQ(app->layoutIndex, row) << screen.width << "x" << screen.height;
        EXPECT_EQ(app->screen, screen);
    }
}

// onHibernate ends the engine only while the frame is inactive and only once; reactivation
// restarts the engine thread and clears the flag.
TEST_F(MainFrame, HibernateEndsTheEngineInTheBackgroundOnly)
{
    makeFrame();
    ASSERT_TRUE(start());
    calls.clear();
    frame->onActivate(true);
    frame->onHibernate();
    EXPECT_TRUE(calls.empty());
    frame->onActivate(false);
    frame->onHibernate();
    EXPECT_EQ(calls, (std::vector<std::string>{"tellEngineThreadToEnd", "waitForEngineThread"}));
    EXPECT_TRUE(frame->engineEndedByHibernate());
    frame->onHibernate(); // already ended: nothing more
    EXPECT_EQ(calls.size(), 2u);
    frame->onActivate(true);
    EXPECT_EQ(calls.back(), "startEngineThread");
    EXPECT_FALSE(frame->engineEndedByHibernate());
}

// messageBox shows the program title and raises modalDialogs to 1 while it is open, back to 0
// after.
TEST_F(MainFrame, MessageBoxesCarryTheTitleAndTheModalFlag)
{
    makeFrame();
    ASSERT_TRUE(start());
    int depth = -1;
    dialogs.setOnShow([&] { depth = app->modalDialogs.load(); });
    dialogs.pushAnswer(Answer::Yes);
    EXPECT_EQ(frame->messageBox("Can´t start engine thread. Error #5", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(app->modalDialogs.load(), 0);
    EXPECT_EQ(dialogs.shown()[0].title, "Quillmarsh");
    // An answer the box does not offer closes it as Escape would.
    dialogs.pushAnswer(Answer::Ok);
    EXPECT_EQ(frame->messageBox("?", Buttons::YesNo), Answer::No);
    EXPECT_EQ(frame->messageBox("?", Buttons::YesNoCancel), Answer::Cancel);
}

} // namespace
