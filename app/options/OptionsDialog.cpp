/*
 * Builds the options sheet, three pages of checks, drop-downs and a spin whose ids switch to a
 * compact set for one layout, by turning CGeneralSettings into control states and back, and draws
 * a preview of the chosen squares and pieces. COptionsDialog first gathers what it can offer
 * (announce sounds, a hash limit, the engine list) and stops pondering or analysis. It then runs
 * the sheet and, on OK, takes the values of the pages that were shown. Finally it compares the new
 * settings with the earlier ones and tells the host only about what changed.
 */
#include "app/options/OptionsDialog.h"

#include "board/BoardLayout.h"
#include "board/BoardView.h"
#include "board/Commands.h"
#include "engine/EngineLoader.h"
#include "platform/Canvas.h"
#include "platform/System.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>

namespace qm {

namespace {

using K = DialogControl::Kind;
namespace Id = OptionsId;

// The selected index is stored as the DGT port, 0 for "none".
constexpr const char* DgtChoices[] = {"none", "COM0:", "COM1:", "COM2:", "COM3:", "COM4:"};
constexpr const char* AnnounceChoices[] = {"Off", "Brief", "Verbose", "All"};
// Listed fastest first; the setting counts from "Off" (0) to "Fast" (3).
constexpr const char* AnimationChoices[] = {"Fast", "Medium", "Slow", "Off"};
constexpr const char* VariationChoices[] = {"Ask", "Replace main line", "Add main line", "Add line"};
constexpr const char* EnterMovesChoices[] = {"Normal", "One tap"};
// Listed by strength of choice; the setting has "Off" as 0.
constexpr const char* BookChoices[] = {"Best move", "Good move", "Random", "Off"};
// Indexed like BookChoices: "Best move" stores 1 and "Off" stores 0.
constexpr int BookModes[] = {1, 2, 3, 0};

// The static background of a dialog, around the preview.
constexpr Rgb DialogBackground = rgb(212, 208, 200);

DialogControl check(int id, const char* label, bool on)
{
    DialogControl c;
    c.kind = K::Check;
    c.id = id;
    c.label = label;
    c.checked = on;
    return c;
}

DialogControl dropDown(int id, const char* label, std::vector<std::string> items, int selected)
{
    DialogControl c;
    c.kind = K::DropDown;
    c.id = id;
    c.label = label;
    c.items = std::move(items);
    // A selection outside the items, such as a stored value beyond a shortened list, shows as no
    // selection (-1).
    c.selected = selected >= 0 && selected < int(c.items.size()) ? selected : -1;
    return c;
}

template <std::size_t N>
std::vector<std::string> texts(const char* const (&items)[N], std::size_t count = N)
{
    // count shortens the list; "Announce move" offers only "Off" when the sound files are missing.
    return {std::begin(items), std::begin(items) + std::min(count, N)};
}

int indexOf(const std::vector<std::string>& items, const std::string& text)
{
    const auto it = std::find(items.begin(), items.end(), text);
    // -1 when not found, which dropDown turns into no selection.
    return it == items.end() ? -1 : int(it - items.begin());
}

} // namespace

std::string hashSizeText(int kb)
{
    char text[32];
    // Sizes from 1024 up are shown in whole megabytes, rounded down: 1536 shows as "1 mb" and
    // reads back as 1024.
    if (kb < 1024)
        std::snprintf(text, sizeof text, "%d kb", kb);
    else
        std::snprintf(text, sizeof text, "%d mb", kb / 1024);
    return text;
}

int hashSizeFromText(std::string_view text)
{
    int n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    // Only leading digits are read; no number or a non-positive one gives 0, which the caller
    // treats as no size.
    if (r.ec != std::errc() || r.ptr == text.data() || n <= 0)
        return 0;
    // The unit is the second-to-last character, so "16 mb" gives 16384 and "512 kb" gives 512; any
    // other letter counts as kilobytes.
    const char unit = text.size() >= 2 ? text[text.size() - 2] : ' ';
    return unit == 'm' || unit == 'M' ? n * 1024 : n;
}

COptionsSheet::COptionsSheet(const CGeneralSettings& settings, OptionsChoices choices, int page)
    : m_settings(settings)
    , m_choices(std::move(choices))
{
    const CGeneralSettings& g = m_settings;
    const bool compact = m_choices.compact;
    m_form.name = compact ? "options-compact" : "options";
    m_form.title = ProgramTitle;
    m_form.events = this;

    std::vector<std::string> pieceSets(PieceSetNames.begin(), PieceSetNames.end());
    std::vector<std::string> textures;
    int texture = 0;
    for (const TextureChoice& t : TextureChoices) {
        // A texture that is not in TextureChoices leaves index 0 selected.
        if (t.texture == g.squares)
            texture = int(textures.size());
        textures.emplace_back(t.name);
    }
    DialogControl preview;
    preview.kind = K::Picture;
    preview.id = Id::Preview;
    preview.label = "show pieces";

    std::vector<std::string> hashSizes;
    int hash = -1;
    // Example: sizes listed as 1024, 2048 and 4096 with a setting of 3000 select "2 mb"; a limit
    // of 1500 would end the list after "1 mb".
    for (int kb : HashSizesKb) {
        // The first size is always kept, even above the limit, so the list is never empty.
        if (kb > m_choices.hashLimitKb && !hashSizes.empty())
            break;
        // The largest size offered that is not above the setting.
        if (kb <= g.hashTableSize || hash < 0)
            hash = int(hashSizes.size());
        hashSizes.push_back(hashSizeText(kb));
    }
    std::vector<std::string> engines = m_choices.engines;
    // Without a list the current engine name becomes the only item, so the drop-down still shows
    // it.
    if (engines.empty() && !m_choices.engineName.empty())
        engines.push_back(m_choices.engineName);

    // A book mode that is not in BookModes gives index 4, past the items, which dropDown shows as
    // no selection.
    const int bookIndex
        = int(std::find(std::begin(BookModes), std::end(BookModes), g.bookMode) - std::begin(BookModes));
    m_form.controls = {
        makePage(compact ? Id::CompactBoardPage : Id::BoardPage, "Board", "OptionsBoard"),
        check(Id::MainLine, "Show mainline", g.mainLine != 0),
        check(Id::Sound, "Sound effects", g.sound != 0),
        dropDown(Id::Dgt, "DGT-Board", texts(DgtChoices), g.dgtPort),
        dropDown(
            Id::Announce, "Announce move", texts(AnnounceChoices, m_choices.announceInstalled ? 4 : 1), g.announce),
        dropDown(Id::PieceSet, "Pieceset", pieceSets, g.pieceSet),
        dropDown(Id::Squares, "Squares", textures, texture),
        dropDown(Id::Animation, "Animation", texts(AnimationChoices), 3 - g.animation),
        preview,
        makePage(compact ? Id::CompactPlayingPage : Id::PlayingPage, "Playing", "OptionsPlaying"),
        check(Id::AutoAnswer, compact ? "Autoanswer" : "Autoanswer (1/2-player-mode)", g.autoAnswer != 0),
        check(Id::HighlightLastMove, "Highlight last move", g.highlightLastMove != 0),
        check(Id::HighlightLegalMoves, "Highlight legal moves", g.highlightLegalMoves != 0),
        check(Id::Coach, "Coach watches", g.coach != 0),
        dropDown(Id::NewVariation, "New variation", texts(VariationChoices), g.variationMode),
        dropDown(Id::EnterMoves, "Enter moves", texts(EnterMovesChoices), g.oneClick ? 1 : 0),
        makeSpin(Id::ReplaySpeed, "Replay speed", 1, 99, g.replaySeconds),
        makePage(compact ? Id::CompactEnginePage : Id::EnginePage, "Engine", "OptionsEngine"),
        check(Id::Pondering, "Pondering", g.pondering != 0),
        dropDown(Id::HashSize, "Hashtablesize", hashSizes, hash),
        dropDown(Id::Engine, "Chess engine", engines, indexOf(engines, m_choices.engineName)),
        dropDown(Id::OpeningBook, "Opening book", texts(BookChoices), bookIndex),
        check(Id::GuiBook, "GUI plays bookmoves", g.guiBook != 0),
        check(Id::ScoreWhite, "Score always for white", g.scoreWhite != 0),
        check(Id::KeepAlive, "Keep alive", g.keepAlive != 0),
    };

    m_form.page = std::clamp(page, 0, 2);
    m_shown[std::size_t(m_form.page)] = true;
    // Drawn last because it reads the piece-set and squares selections from the controls built
    // above.
    drawPreview();
}

std::string COptionsSheet::selectedText(int id) const
{
    const DialogControl& c = at(id);
    // Empty when nothing is selected.
    return c.selected >= 0 && c.selected < int(c.items.size()) ? c.items[std::size_t(c.selected)] : std::string();
}

void COptionsSheet::drawPreview()
{
    // Six squares of the chosen texture, light first, with a white king,
    // queen and rook and a black bishop, knight and pawn of the chosen set.
    const int h = m_choices.previewSquare;
    // Sizes and selections are clamped, so a missing selection falls back to the first set and
    // texture.
    const int pieceSize = std::clamp(m_choices.previewPieceSize, 0, int(PieceSizes.size()) - 1);
    const int set = std::max(at(Id::PieceSet).selected, 0);
    const int textureIndex = std::max(at(Id::Squares).selected, 0);
    const int textureId = CBoardView::textureIdOf(TextureChoices[std::size_t(textureIndex)].texture);
    const auto load = [&](int id) {
        std::optional<CBitmap> b = CBitmap::load(m_choices.bitmapDir / (std::to_string(id) + ".png"));
        // A missing or unreadable file gives an empty bitmap instead of failing.
        return b ? std::move(*b) : CBitmap();
    };
    const CBitmap texture = load(textureId);
    const CBitmap strip = load(pieceStripId(set, pieceSize));
    const int cellWidth = PieceSizes[std::size_t(pieceSize)];

    // A one-pixel frame around six squares of h pixels: h = 20 gives a 122 by 22 canvas.
    CMemoryCanvas dc(6 * h + 2, h + 2, DialogBackground);
    dc.rectangle({0, 0, 6 * h + 2, h + 2});
    const PieceCode pieces[6]
        = {WhiteKing, WhiteQueen, WhiteRook, pieceOf(Black, Bishop), pieceOf(Black, Knight), pieceOf(Black, Pawn)};
    for (int i = 0; i < 6; ++i) {
        const Point at{1 + i * h, 1};
        // Squares alternate between two source rectangles of the texture; each piece is cut from
        // its cell in the strip, cellWidth pixels apart.
        dc.blit(at, texture, Rect::fromSize(i % 2 == 0 ? 0 : 60, 0, h, h));
        dc.blitTransparent(at, strip, Rect::fromSize(pieceCell(pieces[i]) * cellWidth, 0, h, h));
    }
    m_form.control(Id::Preview)->picture = dc.bitmap();
}

bool COptionsSheet::onControl(FormDialog&, int id)
{
    return id == FormOk || id == FormCancel;
}

void COptionsSheet::onChange(FormDialog& form, int id)
{
    switch (id) {
    case Id::BoardPage:
    case Id::PlayingPage:
    case Id::EnginePage:
    case Id::CompactBoardPage:
    case Id::CompactPlayingPage:
    case Id::CompactEnginePage:
        if (form.page >= 0 && form.page < 3)
            m_shown[std::size_t(form.page)] = true;
        break;
    case Id::Squares:
    case Id::PieceSet:
        drawPreview();
        break;
    default:
        break;
    }
}

CGeneralSettings COptionsSheet::confirmedSettings() const
{
    CGeneralSettings g = m_settings;
    // Pages never shown keep the incoming settings, so their untouched controls overwrite nothing.
    if (shown(Board)) {
        g.mainLine = at(Id::MainLine).checked;
        g.sound = at(Id::Sound).checked;
        g.dgtPort = std::max(at(Id::Dgt).selected, 0);
        g.announce = std::max(at(Id::Announce).selected, 0);
        g.pieceSet = std::max(at(Id::PieceSet).selected, 0);
        const int texture = at(Id::Squares).selected;
        // No texture selection falls back to Brown; no DGT, announce or piece-set selection stores
        // 0.
        g.squares = texture >= 0 ? TextureChoices[std::size_t(texture)].texture : SquareTexture::Brown;
        if (const int animation = at(Id::Animation).selected; animation >= 0)
            g.animation = 3 - animation;
    }
    if (shown(Playing)) {
        g.autoAnswer = at(Id::AutoAnswer).checked;
        g.highlightLastMove = at(Id::HighlightLastMove).checked;
        g.highlightLegalMoves = at(Id::HighlightLegalMoves).checked;
        g.coach = at(Id::Coach).checked;
        g.oneClick = at(Id::EnterMoves).selected != 0;
        if (const int variation = at(Id::NewVariation).selected; variation >= 0)
            g.variationMode = variation;
        g.replaySeconds = std::clamp(at(Id::ReplaySpeed).value, 1, 99);
    }
    if (shown(Engine)) {
        g.pondering = at(Id::Pondering).checked;
        g.guiBook = at(Id::GuiBook).checked;
        g.scoreWhite = at(Id::ScoreWhite).checked;
        g.keepAlive = at(Id::KeepAlive).checked;
        // A size that does not parse keeps the old setting.
        if (const int kb = hashSizeFromText(selectedText(Id::HashSize)); kb > 0)
            g.hashTableSize = kb;
        if (const int book = at(Id::OpeningBook).selected; book >= 0)
            g.bookMode = BookModes[book];
        // An empty engine choice keeps the stored name.
        if (std::string engine = selectedText(Id::Engine); !engine.empty())
            g.engineName = std::move(engine);
    }
    return g;
}

COptionsDialog::COptionsDialog(CAppState& app, IDialogs& dialogs, CCommandTable& commands, IOptionsHost& host,
    IDynamicLoader* loader, std::vector<std::string> engineFolders, std::filesystem::path bitmapDir,
    std::filesystem::path announceDir)
    : m_app(app)
    , m_dialogs(dialogs)
    , m_host(host)
    , m_loader(loader)
    , m_engineFolders(std::move(engineFolders))
    , m_bitmapDir(std::move(bitmapDir))
    , m_announceDir(std::move(announceDir))
{
    commands.wire(cmd::Options, "showOptions", [this] { show(); });
}

OptionsChoices COptionsDialog::choices()
{
    OptionsChoices c;
    // Announcing counts as installed when this one sound file can be opened.
    c.announceInstalled = std::ifstream(m_announceDir / "1from.wav").good();
    // Without a set limit the result is 70 percent of free memory in integer steps: 100005 kb free
    // gives 10000 * 7 = 70000 kb.
    c.hashLimitKb = m_app.hashMemoryLimitKb > 0 ? m_app.hashMemoryLimitKb : freeMemoryKb() / 10 * 7;
    if (m_loader) {
        std::vector<std::string> outOfMemory;
        // Engines with an empty name are left out, and each file that ran out of memory while
        // listing gets its own error box.
        for (const CEngineFile& e : listEngines(*m_loader, m_engineFolders, &outOfMemory))
            if (!e.name.empty())
                c.engines.push_back(e.name);
        for (const std::string& path : outOfMemory)
            m_dialogs.messageBox(outOfMemoryMessage(path), ProgramTitle, Buttons::Ok, BoxIcon::Error);
        std::sort(c.engines.begin(), c.engines.end());
        // Sorted and then deduplicated, so a name found in two folders is listed once.
        c.engines.erase(std::unique(c.engines.begin(), c.engines.end()), c.engines.end());
    }
    // The name of the engine in use takes precedence over the stored one.
    c.engineName = m_app.engineName.empty() ? m_app.general.engineName : m_app.engineName;
    // layoutIndex is clamped into the table before the preview sizes are read.
    const BoardLayout& row = LayoutTable[std::size_t(std::clamp(m_app.layoutIndex, 0, LayoutCount - 1))];
    c.compact = m_app.layoutIndex == 5;
    c.previewSquare = row.previewSquareSize;
    c.previewPieceSize = row.previewPieceSize;
    c.bitmapDir = m_bitmapDir;
    return c;
}

void COptionsDialog::show()
{
    // Pondering is stopped in preference to leaving analysis; either way the search info is reset
    // before the sheet opens.
    if (m_host.pondering() || m_host.analysisMode()) {
        if (m_host.pondering())
            m_host.stopPondering();
        else
            m_host.leaveAnalysisMode();
        m_host.resetSearchInfo();
    }
    OptionsChoices offered = choices();
    // Without the words there is nothing to announce with.
    if (!offered.announceInstalled)
        m_app.general.announce = 0;
    const CGeneralSettings before = m_app.general;
    // The offered name, which can be the running engine's name and differ from the stored setting.
    const std::string engineBefore = offered.engineName;

    COptionsSheet sheet(m_app.general, std::move(offered), m_lastPage);
    const int result = m_dialogs.formDialog(sheet.form());
    // Kept after Cancel too, so the next opening starts on the last page displayed.
    m_lastPage = std::clamp(sheet.form().page, 0, 2);
    if (result == FormOk) {
        m_app.general = sheet.confirmedSettings();
        // The coach is reset only when the Playing page was shown and the sheet was confirmed.
        if (sheet.shown(COptionsSheet::Playing))
            m_host.resetCoach();
    }
    // Runs after Cancel as well, comparing the settings with the state from before the sheet.
    apply(before, engineBefore);
}

void COptionsDialog::apply(const CGeneralSettings& before, const std::string& engineBefore)
{
    CGeneralSettings& now = m_app.general;
    // An empty name never counts as a change.
    const bool engineChanged = now.engineName != engineBefore && !now.engineName.empty();
    // The hash size is compared with the size in use when that is known (above 0), else with the
    // previous setting.
    const bool hashChanged = m_app.hashSizeInUseKb > 0 ? now.hashTableSize != m_app.hashSizeInUseKb
                                                       : now.hashTableSize != before.hashTableSize;
    // The search is stopped here only outside pondering and analysis.
    if ((engineChanged || hashChanged) && !m_host.pondering() && !m_host.analysisMode()) {
        m_host.resetSearchInfo();
        m_host.stopSearch();
    }
    if (engineChanged) {
        // A failed engine change puts the previously stored name back.
        if (!m_host.changeEngine(now.engineName))
            now.engineName = before.engineName;
    } else if (hashChanged) {
        m_host.hashSizeChanged();
    }
    if (now.squares != before.squares || now.pieceSet != before.pieceSet)
        m_host.boardGraphicsChanged();
    if (now.dgtPort != before.dgtPort)
        m_host.dgtPortChanged();
    // Called whenever the main line is off, not only when that setting changed.
    if (!now.mainLine)
        m_host.repaintStatus();
    if (now.keepAlive != before.keepAlive)
        m_host.keepAliveChanged();
}

} // namespace qm
