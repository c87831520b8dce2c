// "Options..." on the scripted dialogs: the pages and their entries, what
// each choice stores, the entries offered by what is installed (words, memory,
// engines), which pages a confirmation applies, and what the program hears
// after the sheet.

#include "app/options/OptionsDialog.h"
#include "app/settings/RegistrySettings.h"
#include "board/Commands.h"
#include "engine/EngineLoader.h"
#include "platform/headless/ScriptedDialogs.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;
namespace Id = OptionsId;

// Every notification is recorded as a short word, in call order. engineLoads sets what
// changeEngine returns, so a test can make an engine load fail.
class RecordingHost : public IOptionsHost {
public:
    std::vector<std::string> calls;
    bool engineLoads = true;
    bool changeEngine(const std::string& name) override
    {
        calls.push_back("engine " + name);
        return engineLoads;
    }
    void stopSearch() override { calls.emplace_back("stop"); }
    void hashSizeChanged() override { calls.emplace_back("hash"); }
    void boardGraphicsChanged() override { calls.emplace_back("graphics"); }
    void dgtPortChanged() override { calls.emplace_back("dgt"); }
    void keepAliveChanged() override { calls.emplace_back("keepalive"); }
    void repaintStatus() override { calls.emplace_back("status"); }
    void resetCoach() override { calls.emplace_back("coach"); }
};

class OptionsDialog : public ::testing::Test {
protected:
    test::CTempDir dir{"qm-options"};
    CScriptedDialogs scripted;
    CAppState app{std::make_unique<CRegistrySettings>(dir.path(), "software\\Test"), {240, 320}};
    CModalDialogs dialogs{app, scripted};
    CCommandTable commands;
    RecordingHost host;
    CSystemLoader loader;
    std::unique_ptr<COptionsDialog> options;

    void SetUp() override
    {
        app.setWriteSettingsAtExit(false);
        // A limit of 1 << 20 KB leaves every hash size on offer unless a test lowers it.
        app.hashMemoryLimitKb = 1 << 20;
        app.engineName = "QuillEngine 1.0";
        // The engine and announce folders start empty: no engines are installed, and no words
        // until installWords runs.
        fs::create_directories(dir.path() / "engines");
        fs::create_directories(dir.path() / "announce");
        make();
    }
    void make()
    {
        // The dialog gets the engine folder to search, the test bitmap folder and the announce
        // folder, so what it offers depends on what the test puts there.
        options = std::make_unique<COptionsDialog>(app, dialogs, commands, host, &loader,
            std::vector<std::string>{(dir.path() / "engines").string()}, QM_TEST_BITMAP_DIR, dir.path() / "announce");
    }
    // One file in the announce folder is enough for the announce entries other than Off to be
    // offered.
    void installWords() { std::ofstream(dir.path() / "announce" / "1from.wav") << "RIFF"; }
    // The sheet closes with `button` after the choices were made in order.
    void run(std::vector<std::pair<int, std::string>> choices, Answer button = Answer::Ok)
    {
        DialogAnswer a = DialogAnswer::of(button);
        a.choices = std::move(choices);
        scripted.pushAnswer(a);
        ASSERT_TRUE(commands.dispatch(cmd::Options));
    }
    const FormDialog& shownForm() const { return scripted.formsShown().back(); }
    // The control is dereferenced without a check, so the id must exist on the latest form.
    const DialogControl& shown(int id) const { return *shownForm().control(id); }
};

TEST_F(OptionsDialog, IsWiredModalWithThreePagesAndTheirHelp)
{
    EXPECT_EQ(commands.find(cmd::Options)->handlerName, "showOptions");
    bool modal = false;
    scripted.setOnShow([&] { modal = app.modalDialogOpen(); });
    run({}, Answer::Cancel);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(app.modalDialogOpen());
    const FormDialog& f = shownForm();
    EXPECT_EQ(f.title, "Quillmarsh");
    EXPECT_EQ(f.page, 0);
    // Each page control has its own id and help anchor. Their order here is the page order 0, 1
    // and 2.
    const std::pair<int, const char*> pages[]
        = {{Id::BoardPage, "OptionsBoard"}, {Id::PlayingPage, "OptionsPlaying"}, {Id::EnginePage, "OptionsEngine"}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(f.pageControl(i), nullptr);
        EXPECT_EQ(f.pageControl(i)->id, pages[i].first);
        EXPECT_EQ(f.pageControl(i)->helpAnchor, pages[i].second);
    }
    EXPECT_EQ(shown(Id::AutoAnswer).label, "Autoanswer (1/2-player-mode)");
    EXPECT_EQ(shown(Id::ReplaySpeed).minimum, 1);
    EXPECT_EQ(shown(Id::ReplaySpeed).maximum, 99);
    EXPECT_EQ(host.calls, std::vector<std::string>{});
}

TEST_F(OptionsDialog, TheSquareScreenHasTheCompactPages)
{
    // Layout index 5 gives the compact pages, with a shorter label. The compact Engine page keeps
    // the same help anchor as the full one.
    app.layoutIndex = 5;
    run({}, Answer::Cancel);
    const FormDialog& f = shownForm();
    EXPECT_EQ(f.pageControl(0)->id, Id::CompactBoardPage);
    EXPECT_EQ(f.pageControl(1)->id, Id::CompactPlayingPage);
    EXPECT_EQ(f.pageControl(2)->id, Id::CompactEnginePage);
    EXPECT_EQ(shown(Id::AutoAnswer).label, "Autoanswer");
    EXPECT_EQ(f.pageControl(2)->helpAnchor, "OptionsEngine");
}

TEST_F(OptionsDialog, EachEntryStoresItsValue)
{
    installWords();
    // The values stored are not list positions. "Fast" stores 3 while "Slow" stores 1, "COM2:"
    // stores 3, and "1 mb" stores 1024 because hash sizes are kept in KB.
    struct Case {
        int control;
        const char* entry;
        std::int32_t CGeneralSettings::*field;
        int stored;
    } cases[] = {
        {Id::Animation, "Fast", &CGeneralSettings::animation, 3},
        {Id::Animation, "Off", &CGeneralSettings::animation, 0},
        {Id::Animation, "Slow", &CGeneralSettings::animation, 1},
        {Id::Announce, "Verbose", &CGeneralSettings::announce, 2},
        {Id::Dgt, "COM2:", &CGeneralSettings::dgtPort, 3},
        {Id::Dgt, "none", &CGeneralSettings::dgtPort, 0},
        {Id::PieceSet, "Toonish", &CGeneralSettings::pieceSet, 4},
        {Id::NewVariation, "Add main line", &CGeneralSettings::variationMode, 2},
        {Id::OpeningBook, "Off", &CGeneralSettings::bookMode, 0},
        {Id::OpeningBook, "Best move", &CGeneralSettings::bookMode, 1},
        {Id::OpeningBook, "Random", &CGeneralSettings::bookMode, 3},
        {Id::HashSize, "1 mb", &CGeneralSettings::hashTableSize, 1024},
        {Id::HashSize, "256 kb", &CGeneralSettings::hashTableSize, 256},
        {Id::ReplaySpeed, "42", &CGeneralSettings::replaySeconds, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The page of the control is shown first.
        const int page = c.control == Id::NewVariation || c.control == Id::ReplaySpeed ? Id::PlayingPage
            : c.control == Id::OpeningBook || c.control == Id::HashSize                ? Id::EnginePage
                                                                                       : Id::BoardPage;
        const char* caption = page == Id::BoardPage ? "Board" : page == Id::PlayingPage ? "Playing" : "Engine";
        run({{page, caption}, {c.control, c.entry}});
        // A pointer to member picks the settings field the case checks.
        EXPECT_EQ(app.general.*c.field, c.stored);
    }
    // These settings are not plain int32 fields of the table above: a texture enum, a move-entry
    // mode, and on/off entries that store 1.
    run({{Id::BoardPage, "Board"}, {Id::Squares, "Dark blue marble"}});
    EXPECT_EQ(app.general.squares, SquareTexture::DarkBlueMarble);
    run({{Id::PlayingPage, "Playing"}, {Id::EnterMoves, "Normal"}});
    EXPECT_EQ(app.general.oneClick, 0);
    run({{Id::PlayingPage, "Playing"}, {Id::EnterMoves, "One tap"}});
    EXPECT_EQ(app.general.oneClick, 1);
    run({{Id::EnginePage, "Engine"}, {Id::KeepAlive, "on"}, {Id::Pondering, "on"}});
    EXPECT_EQ(app.general.keepAlive, 1);
    EXPECT_EQ(app.general.pondering, 1);
}

TEST_F(OptionsDialog, WithoutTheWordsOnlyOffIsOfferedAndTheModeBecomesOff)
{
    app.general.announce = 2;
    // Without the words, only Off is offered. A stored 2 becomes 0 even though the sheet was
    // cancelled.
    run({}, Answer::Cancel);
    EXPECT_EQ(shown(Id::Announce).items, std::vector<std::string>{"Off"});
    EXPECT_EQ(app.general.announce, 0);

    installWords();
    app.general.announce = 3;
    run({}, Answer::Cancel);
    // With the words installed, the stored 3 is kept and selected as entry 3.
    EXPECT_EQ(shown(Id::Announce).items, (std::vector<std::string>{"Off", "Brief", "Verbose", "All"}));
    EXPECT_EQ(shown(Id::Announce).selected, 3);
    EXPECT_EQ(app.general.announce, 3);
}

TEST_F(OptionsDialog, HashSizesAboveTheMemoryLimitAreNotOffered)
{
    app.hashMemoryLimitKb = 400;
    app.general.hashTableSize = 1024;
    // With a limit of 400 KB, 512 KB is not offered. The stored 1024 shows as 256, entry 2, and
    // confirming stores 256.
    run({{Id::EnginePage, "Engine"}});
    EXPECT_EQ(shown(Id::HashSize).items, (std::vector<std::string>{"64 kb", "128 kb", "256 kb"}));
    // The setting beyond the limit shows as the largest size offered.
    EXPECT_EQ(shown(Id::HashSize).selected, 2);
    EXPECT_EQ(app.general.hashTableSize, 256);

    app.hashMemoryLimitKb = 100000;
    app.general.hashTableSize = 8192;
    run({}, Answer::Cancel);
    // With a limit of 100000 KB, the largest size offered is 64 mb (65536 KB). The stored 8192 KB
    // is selected as "8 mb".
    EXPECT_EQ(shown(Id::HashSize).items.back(), "64 mb");
    EXPECT_EQ(shown(Id::HashSize).items[std::size_t(shown(Id::HashSize).selected)], "8 mb");
    EXPECT_EQ(hashSizeFromText("16 mb"), 16384);
    EXPECT_EQ(hashSizeFromText("512 kb"), 512);
    // Text without a number parses to 0.
    EXPECT_EQ(hashSizeFromText("kb"), 0);
}

TEST_F(OptionsDialog, AReplaySpeedOutOfRangeIsRefused)
{
    app.general.replaySeconds = 6;
    for (const char* typed : {"0", "100", "-3", "fast"}) {
        SCOPED_TRACE(typed);
        // Built directly on the Playing page, with default choices. Every refused entry leaves the
        // 6 that was stored.
        COptionsSheet sheet(app.general, {}, COptionsSheet::Playing);
        EXPECT_FALSE(sheet.form().choose(Id::ReplaySpeed, typed));
        EXPECT_EQ(sheet.confirmedSettings().replaySeconds, 6);
    }
    // A stored value out of range shows at the nearest end.
    app.general.replaySeconds = 500;
    COptionsSheet sheet(app.general, {}, COptionsSheet::Playing);
    EXPECT_EQ(sheet.form().control(Id::ReplaySpeed)->value, 99);
}

TEST_F(OptionsDialog, OnlyTheShownPagesAreApplied)
{
    app.general.highlightLegalMoves = 0;
    app.general.pondering = 0;
    // The Engine page is never shown: its (unchanged) controls are not read,
    // and the Playing page's changes are.
    run({{Id::PlayingPage, "Playing"}, {Id::HighlightLegalMoves, "on"}});
    EXPECT_EQ(app.general.highlightLegalMoves, 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"coach"});

    // Cancel keeps everything.
    run({{Id::PlayingPage, "Playing"}, {Id::HighlightLegalMoves, "off"}}, Answer::Cancel);
    EXPECT_EQ(app.general.highlightLegalMoves, 1);
}

TEST_F(OptionsDialog, ReopensOnThePageShownLast)
{
    // The last page is remembered even after Cancel, and the next opening starts there. A
    // confirmed sheet is remembered the same way.
    run({{Id::EnginePage, "Engine"}}, Answer::Cancel);
    EXPECT_EQ(options->lastPage(), 2);
    run({}, Answer::Cancel);
    EXPECT_EQ(shownForm().page, 2);
    run({{Id::PlayingPage, "Playing"}});
    run({}, Answer::Cancel);
    EXPECT_EQ(shownForm().page, 1);
}

TEST_F(OptionsDialog, OnlyThePieceSetChangedLeavesTheEngineAlone)
{
    // No page is chosen, so the sheet shows its first page, Board, where the piece set lives. Only
    // "graphics" is heard, with no stop of the search.
    run({{Id::PieceSet, "Blocks"}});
    EXPECT_EQ(app.general.pieceSet, 5);
    EXPECT_EQ(host.calls, std::vector<std::string>{"graphics"});
}

TEST_F(OptionsDialog, TheRunningPartsHearWhatChanged)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> choices;
        std::vector<std::string> heard;
    } cases[] = {
        {"texture", {{Id::Squares, "Black marble"}}, {"graphics"}},
        {"dgt port", {{Id::Dgt, "COM1:"}}, {"dgt"}},
        {"main line off", {{Id::MainLine, "off"}}, {"status"}},
        {"keep alive", {{Id::EnginePage, "Engine"}, {Id::KeepAlive, "on"}}, {"keepalive"}},
        {"hash size", {{Id::EnginePage, "Engine"}, {Id::HashSize, "2 mb"}}, {"stop", "hash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        run(c.choices);
        EXPECT_EQ(host.calls, c.heard);
        // Cancelling on Board makes the next case open on the first page again. mainLine is set
        // back to 1 because the "main line off" case changed it.
        run({{Id::BoardPage, "Board"}}, Answer::Cancel); // back to the first page
        app.general.mainLine = 1;
    }
}

TEST_F(OptionsDialog, TheEngineListShowsEveryEngineAndAChangeLoadsIt)
{
    // One loadable plugin and one file that is not a library. Only the loadable one is listed,
    // under its own name rather than its file name.
    fs::copy_file(std::string(QM_TEST_PLUGIN_DIR) + "/complete.qme", dir.path() / "engines" / "complete.qme");
    std::ofstream(dir.path() / "engines" / "broken.qme") << "not a library\n";
    run({{Id::EnginePage, "Engine"}}, Answer::Cancel);
    // Only what the folder holds and loads is listed.
    EXPECT_EQ(shown(Id::Engine).items, (std::vector<std::string>{"Scripted Engine"}));

    host.calls.clear();
    // An engine change stops the search first, then loads. A successful load stores the new name.
    run({{Id::Engine, "Scripted Engine"}});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "engine Scripted Engine"}));
    EXPECT_EQ(app.general.engineName, "Scripted Engine");

    // A failed load keeps the previous engine's name in the settings.
    app.general.engineName = "QuillEngine 1.0";
    host.engineLoads = false;
    host.calls.clear();
    // The host hears the same calls when the load fails, but the settings keep the previous name.
    run({{Id::Engine, "Scripted Engine"}});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "engine Scripted Engine"}));
    EXPECT_EQ(app.general.engineName, "QuillEngine 1.0");
}

TEST_F(OptionsDialog, ThePreviewShowsTheChosenTextureAndSet)
{
    OptionsChoices choices;
    choices.bitmapDir = QM_TEST_BITMAP_DIR;
    COptionsSheet sheet(app.general, choices, COptionsSheet::Board);
    const CBitmap first = sheet.form().control(Id::Preview)->picture;
    // Six squares of 24 px plus a 1 px frame on each side give 146 × 26, and the corner pixel is
    // the black frame.
    EXPECT_EQ(first.width(), 6 * 24 + 2);
    EXPECT_EQ(first.height(), 24 + 2);
    EXPECT_EQ(first.pixel(0, 0), RgbBlack);
    ASSERT_TRUE(sheet.form().choose(Id::Squares, "Black marble"));
    const CBitmap marble = sheet.form().control(Id::Preview)->picture;
    EXPECT_NE(marble, first);
    ASSERT_TRUE(sheet.form().choose(Id::PieceSet, "Blocks"));
    EXPECT_NE(sheet.form().control(Id::Preview)->picture, marble);
    // The frame and squares only: no pixel is left in the transparent colour.
    const CBitmap& shown = sheet.form().control(Id::Preview)->picture;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_NE(shown.pixel(x, y), TransparentKey) << x << "," << y;
}

} // namespace
} // namespace qm
