// "Levels..." on the scripted dialogs: the first page by mode, what the
// predefined choices and the second period's moves fill in, which pages a
// confirmation applies, and what the program hears.

#include "app/levels/LevelsDialog.h"
#include "app/settings/RegistrySettings.h"
#include "board/Commands.h"
#include "platform/headless/ScriptedDialogs.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qm {
namespace {

namespace Id = LevelsDialogId;

// Keeps every levelChanged argument in call order, so a test can tell "never called" (empty) from
// "called with false" (level unchanged) and "called with true" (level changed).
class RecordingHost : public ILevelsHost {
public:
    std::vector<bool> calls;
    void levelChanged(bool changed) override { calls.push_back(changed); }
};

// Each test gets its own temporary settings folder, dialogs that answer from a queue, and a
// CLevelsDialog wired into the command table and the recording host. Members are built in
// declaration order, and each of the later ones takes earlier ones, so that order must stay.
class LevelsDialog : public ::testing::Test {
protected:
    test::CTempDir dir{"qm-levels"};
    CScriptedDialogs scripted;
    CAppState app{std::make_unique<CRegistrySettings>(dir.path(), "software\\Test"), {240, 320}};
    CModalDialogs dialogs{app, scripted};
    CCommandTable commands;
    RecordingHost host;
    CLevelsDialog levels{app, dialogs, commands, host};

    // Writing the settings at exit is off, so destroying the state at the end of a test stores
    // none of the levels the test set.
    void SetUp() override { app.setWriteSettingsAtExit(false); }

    // setLevel and level convert between CLevel and the stored settings form, so tests set and
    // read the level in the same place the dialog reads it from and writes it to.
    void setLevel(const CLevel& level) { app.level = levelSettings(level); }
    CLevel level() const { return levelFromSettings(app.level); }
    // The sheet closes with `button` after the choices were made in order.
    void run(std::vector<std::pair<int, std::string>> choices, Answer button = Answer::Ok)
    {
        // Exactly one answer is queued per run. The dispatch below opens the sheet, which takes
        // that answer.
        DialogAnswer a = DialogAnswer::of(button);
        a.choices = std::move(choices);
        scripted.pushAnswer(a);
        ASSERT_TRUE(commands.dispatch(cmd::Levels));
    }
    // formsShown keeps every form that was shown; back() is the one from the latest run, so this
    // is only valid after at least one run.
    const FormDialog& shownForm() const { return scripted.formsShown().back(); }
};

TEST_F(LevelsDialog, IsWiredModalAndTitled)
{
    EXPECT_EQ(commands.find(cmd::Levels)->handlerName, "levels");
    bool modal = false;
    // The show callback runs while the sheet is open, the only moment the modal flag can be
    // sampled as true.
    scripted.setOnShow([&] { modal = app.modalDialogOpen(); });
    run({}, Answer::Cancel);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(app.modalDialogOpen());
    EXPECT_EQ(shownForm().title, "Quillmarsh");
    // Cancel must not call levelChanged at all, not even with false.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LevelsDialog, FirstPageAndHelpByMode)
{
    // A stored level, the page the sheet opens on (0 Tournament, 1 Blitz, 2 Fixed) and the help
    // anchor of that page. A level of mode None opens like a tournament level, and the default
    // level opens on Blitz.
    struct Case {
        CLevel level;
        int page;
        const char* anchor;
    };
    CLevel tournament, fixed, none;
    // Three periods as moves and seconds: 40 moves in 7200 s, 40 in 3600 s, then 0 moves in 1800
    // s.
    tournament.setTournament(40, 7200, 40, 3600, 0, 1800);
    fixed.setFixed(4, NoTimeLimit);
    none.setMode(LevelMode::None);
    for (const Case& c : {Case{CLevel(), 1, "LevelBlitz"}, Case{tournament, 0, "LevelTournament"},
             Case{fixed, 2, "LevelDepth"}, Case{none, 0, "LevelTournament"}}) {
        setLevel(c.level);
        // Cancel, so that each case leaves the stored level as it set it.
        run({}, Answer::Cancel);
        EXPECT_EQ(shownForm().page, c.page);
        EXPECT_EQ(shownForm().shownHelpAnchor(), c.anchor);
    }
}

TEST_F(LevelsDialog, PredefinedEntriesFillThePageAndConfirmApplies)
{
    struct Case {
        std::vector<std::pair<int, std::string>> choices;
        const char* levelText;
    };
    // Each case starts from the default level, makes its choices in order and confirms. A later
    // choice overrides what a predefined entry filled in: "30min/game" then increment 12 gives
    // 30min+12sec. A seconds value of 9999 counts as no time limit, so 7 plies with 9999 seconds
    // reads "7 plies", while 7 plies with 5 seconds reads "5sec per move".
    const Case cases[] = {
        {{{Id::BlitzPredefined, " 5min/game+ 3s/move"}}, "Level 5min+3sec"},
        {{{Id::BlitzPredefined, "30min/game"}, {Id::BlitzIncrement, "12"}}, "Level 30min+12sec"},
        {{{Id::TournamentPage, "Tournament"}, {Id::TournamentPredefined, "40/20m,20/10m,rest/10m"}},
            "Level 40/20,20/10,rest/10"},
        {{{Id::TournamentPage, "Tournament"}, {Id::TournamentPredefined, "40/3m,40/3m,40/3m"}}, "Level 40/3,40/3,40/3"},
        {{{Id::FixedPage, "Fixed"}, {Id::FixedPredefined, "Beginner"}}, "Level Beginner"},
        {{{Id::FixedPage, "Fixed"}, {Id::FixedPredefined, "30sec/move"}}, "Level 30sec per move"},
        {{{Id::FixedPage, "Fixed"}, {Id::FixedPredefined, "Infinite"}}, "Level infinite"},
        // A depth with a time limit searches as deep as the time allows.
        {{{Id::FixedPage, "Fixed"}, {Id::FixedPlies, "7"}, {Id::FixedSeconds, "5"}}, "Level 5sec per move"},
        {{{Id::FixedPage, "Fixed"}, {Id::FixedPlies, "7"}, {Id::FixedSeconds, "9999"}}, "Level 7 plies"},
    };
    for (const Case& c : cases) {
        // The level and the recorded calls are reset, so every case is judged on its own and must
        // produce exactly one levelChanged(true).
        setLevel(CLevel());
        host.calls.clear();
        run(c.choices);
        EXPECT_EQ(levelText(level()), c.levelText);
        EXPECT_EQ(host.calls, std::vector<bool>{true});
    }
}

TEST_F(LevelsDialog, UnchangedLevelAndStoredNoLimit)
{
    CLevel fixed;
    fixed.setFixed(4, NoTimeLimit);
    setLevel(fixed);
    run({});
    const FormDialog& form = shownForm();
    ASSERT_NE(form.control(Id::FixedSeconds), nullptr);
    // With no time limit stored, the seconds box shows 9999. Confirming without changes maps it
    // back, so the level stays equal and the host hears levelChanged(false): it is told even when
    // nothing changed.
    EXPECT_EQ(form.control(Id::FixedSeconds)->value, 9999);
    EXPECT_EQ(level(), fixed);
    EXPECT_EQ(host.calls, std::vector<bool>{false});
    EXPECT_EQ(levelText(level()), "Level 4 plies");
}

TEST_F(LevelsDialog, CancelLeavesTheLevel)
{
    const CLevel before = level();
    // The predefined choice is made, but Cancel discards it and the host hears nothing.
    run({{Id::BlitzPredefined, "60min/game"}}, Answer::Cancel);
    EXPECT_EQ(level(), before);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LevelsDialog, ThirdPeriodFollowsTheSecondPeriodsMoves)
{
    CLevel start;
    // Periods are 40/7200 s, 40/3600 s and 20/900 s. The sheet is used directly, without the
    // command or the host, so its controls can be inspected between choices.
    start.setTournament(40, 7200, 40, 3600, 20, 900);
    setLevel(start);

    // Moves 2 at 0: the third period is off the page and the level keeps its own.
    CLevelsSheet sheet(start);
    FormDialog& form = sheet.form();
    // Setting moves 2 to 0 disables the third period and shows zeros in it. Choosing in a disabled
    // control is refused.
    ASSERT_TRUE(form.choose(Id::Moves2, "0"));
    EXPECT_FALSE(form.control(Id::Moves3)->enabled);
    EXPECT_EQ(form.control(Id::Moves3)->value, 0);
    EXPECT_EQ(form.control(Id::Minutes3)->value, 0);
    EXPECT_FALSE(form.choose(Id::Moves3, "10"));
    // The confirmed level keeps the stored third period (20, 900), not the zeros shown. Only the
    // moves of period 2 change, and its 3600 s stay.
    CLevel confirmed = sheet.confirmedLevel();
    EXPECT_EQ(confirmed.period(1), (LevelPeriod{0, 3600}));
    EXPECT_EQ(confirmed.period(2), (LevelPeriod{20, 900}));

    // Back to non-zero: enabled again and filled from the level.
    ASSERT_TRUE(form.choose(Id::Moves2, "30"));
    // Switching back refills the third period from the level: 20 moves, and 900 s shown as 15
    // minutes.
    EXPECT_TRUE(form.control(Id::Moves3)->enabled);
    EXPECT_EQ(form.control(Id::Moves3)->value, 20);
    EXPECT_EQ(form.control(Id::Minutes3)->value, 15);

    // A stored level with moves 2 at 0 opens with the third period off.
    CLevel suddenDeath;
    // Moves 2 is 0 in the stored level itself, so the sheet opens with the third period already
    // disabled. Confirming it untouched returns the same level.
    suddenDeath.setTournament(40, 7200, 0, 1800, 40, 600);
    CLevelsSheet second(suddenDeath);
    EXPECT_FALSE(second.form().control(Id::Minutes3)->enabled);
    EXPECT_EQ(second.form().control(Id::Minutes3)->value, 0);
    EXPECT_EQ(second.confirmedLevel(), suddenDeath);
}

TEST_F(LevelsDialog, EveryShownPageStoresItsValuesAndTheLastOnDisplaySetsTheMode)
{
    // Opened on Blitz, Fixed looked at and changed, back to Blitz: both
    // pages store their values, Blitz stays the mode.
    setLevel(CLevel());
    // 10sec/move on Fixed sets the plies to 60, the top of the plies box, which refuses 61. Three
    // Blitz minutes store 180 s.
    run({{Id::FixedPage, "Fixed"}, {Id::FixedPredefined, "10sec/move"}, {Id::BlitzPage, "Blitz"},
        {Id::BlitzMinutes, "3"}});
    CLevel l = level();
    EXPECT_EQ(l.mode(), LevelMode::Blitz);
    EXPECT_EQ(l.blitzSeconds(), 180);
    EXPECT_EQ(l.fixedSeconds(), 10);
    EXPECT_EQ(l.fixedPlies(), 60);
    // The Tournament page was never shown: its values are the level's.
    EXPECT_EQ(l.period(0), CLevel().period(0));

    // Confirmed on Tournament after Fixed: Tournament is the mode.
    run({{Id::FixedPage, "Fixed"}, {Id::TournamentPage, "Tournament"}, {Id::Moves1, "30"}});
    EXPECT_EQ(level().mode(), LevelMode::Tournament);
    EXPECT_EQ(level().period(0).moves, 30);
}

TEST_F(LevelsDialog, SpinBoxesTakeNumbersInTheirRangeOnly)
{
    CLevelsSheet sheet{CLevel()};
    FormDialog& form = sheet.form();
    // The Blitz minutes box takes 1 to 999 only. Text that is not a number is refused, and a page
    // control refuses a caption other than its own. A refused choice leaves the value as it was,
    // so 999 stands and confirms as 59940 s.
    EXPECT_FALSE(form.choose(Id::BlitzMinutes, "0"));
    EXPECT_FALSE(form.choose(Id::BlitzMinutes, "1000"));
    EXPECT_FALSE(form.choose(Id::BlitzMinutes, "ten"));
    EXPECT_FALSE(form.choose(Id::FixedPlies, "61"));
    EXPECT_TRUE(form.choose(Id::BlitzMinutes, "999"));
    EXPECT_FALSE(form.choose(Id::BlitzPage, "Fixed"));
    EXPECT_EQ(form.control(Id::BlitzMinutes)->value, 999);
    EXPECT_EQ(sheet.confirmedLevel().blitzSeconds(), 999 * 60);
}

} // namespace
} // namespace qm
