#pragma once
// "Options...": a full-screen sheet of three pages (Board, Playing, Engine)
// over the general settings. Confirming stores the controls of every page
// that was shown; after the sheet, whether confirmed or not, the running
// parts are brought up to date (engine, board graphics, DGT board,
// keep-alive timer, status area).

#include "app/settings/GeneralSettings.h"
#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "engine/DynamicLibrary.h"
#include "platform/Dialogs.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm {

// What the sheet asks of the program. The engine functions have the names
// and signatures of the game flow's host, so one answer serves both.
class IOptionsHost {
public:
    virtual ~IOptionsHost() = default;
    // Before the sheet opens: a ponder search is stopped, analysis left.
    virtual bool pondering() const { return false; }
    virtual void stopPondering() { }
    virtual bool analysisMode() const { return false; }
    virtual void leaveAnalysisMode() { }
    // The engine output and the clocks' start times are cleared.
    virtual void resetSearchInfo() { }
    // Another engine or hash size is coming: a running search stops.
    virtual void stopSearch() { }
    // Loads the engine of that name in place of the running one; false
    // when it cannot be loaded: the previous engine stays, and the host
    // has said why.
    virtual bool changeEngine(const std::string& name) = 0;
    // The hash size changed for the same engine: it restarts with it.
    virtual void hashSizeChanged() { }
    // The coach forgets the score it remembered.
    virtual void resetCoach() { }
    // A new texture or piece set: the board's bitmaps are reloaded and the
    // window repainted.
    virtual void boardGraphicsChanged() = 0;
    // The DGT port setting changed: the board is started on the new port,
    // or closed for "none".
    virtual void dgtPortChanged() = 0;
    // "Keep alive" changed: its timer starts or stops.
    virtual void keepAliveChanged() = 0;
    virtual void repaintStatus() { }
};

// Control ids. A page's id is its dialog template's number; the compact
// pages of the 240 x 240 screen have the same controls.
namespace OptionsId {
inline constexpr int BoardPage = 412;
inline constexpr int PlayingPage = 410;
inline constexpr int EnginePage = 411;
inline constexpr int CompactBoardPage = 443;
inline constexpr int CompactPlayingPage = 444;
inline constexpr int CompactEnginePage = 445;

inline constexpr int MainLine = 425;
inline constexpr int Sound = 427;
inline constexpr int Dgt = 436;
inline constexpr int Announce = 431;
inline constexpr int PieceSet = 426;
inline constexpr int Squares = 424;
inline constexpr int Animation = 422;
inline constexpr int Preview = 1037;

inline constexpr int AutoAnswer = 413;
inline constexpr int HighlightLastMove = 414;
inline constexpr int HighlightLegalMoves = 419;
inline constexpr int Coach = 417;
inline constexpr int NewVariation = 415;
inline constexpr int EnterMoves = 416;
inline constexpr int ReplaySpeed = 428;

inline constexpr int Pondering = 418;
inline constexpr int HashSize = 420;
inline constexpr int Engine = 423;
inline constexpr int OpeningBook = 421;
inline constexpr int GuiBook = 438;
inline constexpr int ScoreWhite = 439;
inline constexpr int KeepAlive = 442;
} // namespace OptionsId

// The texture names in the order the sheet lists them.
struct TextureChoice {
    const char* name;
    SquareTexture texture;
};
inline constexpr std::array<TextureChoice, 11> TextureChoices = {{
    {"Brown", SquareTexture::Brown},
    {"Maple", SquareTexture::Maple},
    {"Cherry", SquareTexture::Cherry},
    {"Oak", SquareTexture::Oak},
    {"Slate", SquareTexture::Slate},
    {"Black marble", SquareTexture::BlackMarble},
    {"Dark blue marble", SquareTexture::DarkBlueMarble},
    {"Blue marble", SquareTexture::BlueMarble},
    {"Light blue marble", SquareTexture::LightBlueMarble},
    {"Green marble", SquareTexture::GreenMarble},
    {"Red marble", SquareTexture::RedMarble},
}};

// The hash sizes offered, in kilobytes.
inline constexpr std::array<int, 11> HashSizesKb = {64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
// "64 kb", "1 mb": a hash size as the sheet shows it.
std::string hashSizeText(int kb);
// The size of a hash entry's text in kilobytes; 0 when the text has none.
int hashSizeFromText(std::string_view text);

// What the sheet offers beyond the settings themselves.
struct OptionsChoices {
    bool announceInstalled = false; // the announcement words are installed
    std::int64_t hashLimitKb = 0; // the most the engine may use
    std::vector<std::string> engines; // the engines' names, sorted
    std::string engineName; // the engine in use
    bool compact = false; // the 240 x 240 screen's pages
    int previewSquare = 24; // the layout row's preview square size
    int previewPieceSize = 1; // ... and piece strip (index into PieceSizes)
    std::filesystem::path bitmapDir; // where the preview's bitmaps are
};

// The sheet while it is open: its form, the preview it draws, and the
// settings its confirmation gives. No window; the platform shows the form.
class COptionsSheet final : public IFormEvents {
public:
    enum Page { Board = 0, Playing = 1, Engine = 2 };

    COptionsSheet(const CGeneralSettings& settings, OptionsChoices choices, int page);
    COptionsSheet(const COptionsSheet&) = delete;
    COptionsSheet& operator=(const COptionsSheet&) = delete;

    FormDialog& form() { return m_form; }
    bool shown(Page page) const { return m_shown[std::size_t(page)]; }
    // The settings with the controls of every shown page applied.
    CGeneralSettings confirmedSettings() const;

    bool onControl(FormDialog& form, int id) override;
    void onChange(FormDialog& form, int id) override;

private:
    const DialogControl& at(int id) const { return *m_form.control(id); }
    std::string selectedText(int id) const;
    void drawPreview();

    CGeneralSettings m_settings;
    OptionsChoices m_choices;
    FormDialog m_form;
    std::array<bool, 3> m_shown{};
};

// The feature: "Options..." and what follows it.
class COptionsDialog {
public:
    // Engines are listed from `engineFolders` through `loader` (none: the
    // list holds the engine in use only); the preview's bitmaps are in
    // `bitmapDir`; the announcement words in `announceDir`.
    COptionsDialog(CAppState& app, IDialogs& dialogs, CCommandTable& commands, IOptionsHost& host,
        IDynamicLoader* loader, std::vector<std::string> engineFolders, std::filesystem::path bitmapDir,
        std::filesystem::path announceDir);

    // Command "Options...".
    void show();
    int lastPage() const { return m_lastPage; }

private:
    OptionsChoices choices();
    void apply(const CGeneralSettings& before, const std::string& engineBefore);

    CAppState& m_app;
    IDialogs& m_dialogs;
    IOptionsHost& m_host;
    IDynamicLoader* m_loader;
    std::vector<std::string> m_engineFolders;
    std::filesystem::path m_bitmapDir;
    std::filesystem::path m_announceDir;
    int m_lastPage = 0;
};

} // namespace qm
