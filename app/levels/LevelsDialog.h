#pragma once
// "Levels...": a full-screen sheet of three pages (Tournament, Blitz and
// Fixed), each with a "Predefined" choice that fills its fields. Confirming
// stores the values of every page that was shown, through the level's
// setters.

#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "engine/Level.h"
#include "platform/Dialogs.h"

#include <array>

namespace qm {

// What the sheet needs of the program.
class ILevelsHost {
public:
    virtual ~ILevelsHost() = default;
    // The sheet was confirmed; `changed` when the level differs from before.
    virtual void levelChanged(bool changed) = 0;
};

// Control ids of the sheet. A page's id is its dialog template's number.
namespace LevelsDialogId {
inline constexpr int TournamentPage = 109;
inline constexpr int TournamentPredefined = 1090;
inline constexpr int Moves1 = 1091;
inline constexpr int Minutes1 = 1092;
inline constexpr int Moves2 = 1093;
inline constexpr int Minutes2 = 1094;
inline constexpr int Moves3 = 1095;
inline constexpr int Minutes3 = 1096;
inline constexpr int BlitzPage = 110;
inline constexpr int BlitzPredefined = 1100;
inline constexpr int BlitzMinutes = 1101;
inline constexpr int BlitzIncrement = 1102;
inline constexpr int FixedPage = 114;
inline constexpr int FixedPredefined = 1140;
inline constexpr int FixedPlies = 1141;
inline constexpr int FixedSeconds = 1142;
} // namespace LevelsDialogId

// The Fixed page's seconds that stand for no time limit.
inline constexpr int FixedNoLimitShown = 9999;

struct TournamentPreset {
    const char* text;
    int moves1, minutes1, moves2, minutes2, moves3, minutes3;
};
struct BlitzPreset {
    const char* text;
    int minutes, increment;
};
struct FixedPreset {
    const char* text;
    int plies, seconds; // seconds FixedNoLimitShown: no time limit
};

inline constexpr TournamentPreset TournamentPresets[] = {
    {"40/120m,40/60m,rest/30m", 40, 120, 40, 60, 0, 30},
    {"40/60m,40/60m,rest/60m", 40, 60, 40, 60, 0, 60},
    {"40/100m,40/50m,rest/30m", 40, 100, 40, 50, 0, 30},
    {"40/40m,40/40m,rest/40m", 40, 40, 40, 40, 0, 40},
    {"40/20m,40/20m,40/20m", 40, 20, 40, 20, 40, 20},
    {"40/20m,20/10m,rest/10m", 40, 20, 20, 10, 0, 10},
    {"40/10m,40/10m,40/10m", 40, 10, 40, 10, 40, 10},
    {"40/10m,20/5m,rest/5m", 40, 10, 20, 5, 0, 5},
    {"40/5m,40/5m,40/5m", 40, 5, 40, 5, 40, 5},
    {"40/3m,40/3m,40/3m", 40, 3, 40, 3, 40, 3},
};

inline constexpr BlitzPreset BlitzPresets[] = {
    {"60min/game", 60, 0},
    {"30min/game", 30, 0},
    {"15min/game", 15, 0},
    {"10min/game", 10, 0},
    {" 5min/game", 5, 0},
    {" 3min/game", 3, 0},
    {" 2min/game", 2, 0},
    {" 1min/game", 1, 0},
    {"60min/game+10s/move", 60, 10},
    {"30min/game+10s/move", 30, 10},
    {"15min/game+ 5s/move", 15, 5},
    {"10min/game+ 5s/move", 10, 5},
    {" 5min/game+ 3s/move", 5, 3},
    {" 3min/game+ 2s/move", 3, 2},
    {" 2min/game+ 2s/move", 2, 2},
};

inline constexpr FixedPreset FixedPresets[] = {
    {"Novice", 1, 9999},
    {"Beginner", 2, 9999},
    {"Advanced", 3, 9999},
    {"1sec/move", 60, 1},
    {"2sec/move", 60, 2},
    {"5sec/move", 60, 5},
    {"10sec/move", 60, 10},
    {"30sec/move", 60, 30},
    {"1min/move", 60, 60},
    {"Infinite", 60, 9999},
};

// The sheet while it is open: its form, what its choices fill in, and the
// level its confirmation gives. No window; the platform shows the form.
class CLevelsSheet final : public IFormEvents {
public:
    enum Page { Tournament = 0, Blitz = 1, Fixed = 2 };

    explicit CLevelsSheet(const CLevel& level);
    CLevelsSheet(const CLevelsSheet&) = delete;
    CLevelsSheet& operator=(const CLevelsSheet&) = delete;

    FormDialog& form() { return m_form; }
    bool shown(Page page) const { return m_shown[page]; }
    // The level with each page that was shown applied in page order, and
    // the page on display last, so that its mode is the one in force.
    CLevel confirmedLevel() const;

    bool onControl(FormDialog& form, int id) override;
    void onChange(FormDialog& form, int id) override;

private:
    int value(int id) const;
    void setValue(int id, int v);
    void enableThirdPeriod(bool enabled);
    void apply(Page page, CLevel& level) const;

    CLevel m_level;
    FormDialog m_form;
    std::array<bool, 3> m_shown{};
};

class CLevelsDialog {
public:
    // Wires "Levels..." into `commands`. `dialogs` marks the sheet modal.
    CLevelsDialog(CAppState& app, IDialogs& dialogs, CCommandTable& commands, ILevelsHost& host);

    // Command "Levels...": shows the sheet; when it is confirmed the level
    // in `app` is the sheet's, and the host hears whether it changed.
    void show();

private:
    CAppState& m_app;
    IDialogs& m_dialogs;
    ILevelsHost& m_host;
};

} // namespace qm
