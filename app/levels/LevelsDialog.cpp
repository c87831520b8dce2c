/*
 * Builds the three-page levels form from a CLevel, keeps its fields in step while the user picks
 * presets or changes the second period, and on confirmation turns the spin values back into a
 * CLevel through its setters. The spins hold minutes while the level keeps seconds. CLevelsDialog
 * reads the level from the app's settings, runs the sheet through the platform's form dialog and
 * writes the result back only on OK.
 */
#include "app/levels/LevelsDialog.h"

#include "board/Commands.h"

#include <algorithm>

namespace qm {

namespace {

using K = DialogControl::Kind;
namespace Id = LevelsDialogId;

// The items are the preset texts in table order, so the selected index indexes the same table in
// onChange.
template <typename Preset, std::size_t N>
DialogControl predefined(int id, const Preset (&presets)[N])
{
    DialogControl c;
    c.kind = K::DropDown;
    c.id = id;
    c.label = "Predefined";
    for (const Preset& p : presets)
        c.items.emplace_back(p.text);
    return c;
}

} // namespace

CLevelsSheet::CLevelsSheet(const CLevel& level)
    : m_level(level)
{
    m_form.name = "levels";
    m_form.title = ProgramTitle;
    m_form.events = this;
    const LevelPeriod p1 = level.period(0), p2 = level.period(1), p3 = level.period(2);
    // NoTimeLimit is shown as FixedNoLimitShown, which is also that spin's maximum.
    const int fixedSeconds = level.fixedSeconds() == NoTimeLimit ? FixedNoLimitShown : level.fixedSeconds();
    m_form.controls = {
        makePage(Id::TournamentPage, "Tournament", "LevelTournament"),
        predefined(Id::TournamentPredefined, TournamentPresets),
        makeSpin(Id::Moves1, "Moves 1", 1, 999, p1.moves),
        makeSpin(Id::Minutes1, "Minutes 1", 1, 999, p1.seconds / 60),
        makeSpin(Id::Moves2, "Moves 2", 0, 999, p2.moves),
        makeSpin(Id::Minutes2, "Minutes 2", 1, 999, p2.seconds / 60),
        makeSpin(Id::Moves3, "Moves 3", 0, 999, p3.moves),
        makeSpin(Id::Minutes3, "Minutes 3", 0, 999, p3.seconds / 60),
        makePage(Id::BlitzPage, "Blitz", "LevelBlitz"),
        predefined(Id::BlitzPredefined, BlitzPresets),
        makeSpin(Id::BlitzMinutes, "minutes for the game", 1, 999, level.blitzSeconds() / 60),
        makeSpin(Id::BlitzIncrement, "seconds increment ", 0, 999, level.blitzIncrement()),
        makePage(Id::FixedPage, "Fixed", "LevelDepth"),
        predefined(Id::FixedPredefined, FixedPresets),
        makeSpin(Id::FixedPlies, "max. searchdepth (halfmoves)", 1, MaxFixedPlies, level.fixedPlies()),
        makeSpin(Id::FixedSeconds, "max. time/move (seconds)", 1, FixedNoLimitShown, fixedSeconds),
    };
    // With no moves in the second period, the third period's spins start disabled and zeroed.
    if (value(Id::Moves2) == 0)
        enableThirdPeriod(false);
    m_form.page = level.mode() == LevelMode::Blitz ? Blitz : level.mode() == LevelMode::Fixed ? Fixed : Tournament;
    // The opening page counts as shown, so its values are applied even if the user never switches
    // pages.
    m_shown[std::size_t(m_form.page)] = true;
}

int CLevelsSheet::value(int id) const
{
    for (const DialogControl& c : m_form.controls)
        if (c.id == id)
            return c.value;
    // An unknown id reads as 0.
    return 0;
}

void CLevelsSheet::setValue(int id, int v)
{
    // Values are clamped to the spin's own range; an unknown id is ignored.
    if (DialogControl* c = m_form.control(id))
        c->value = std::clamp(v, c->minimum, c->maximum);
}

void CLevelsSheet::enableThirdPeriod(bool enabled)
{
    for (int id : {Id::Moves3, Id::Minutes3}) {
        // Both controls are assumed to be in the form; the pointer is used without a check.
        DialogControl& c = *m_form.control(id);
        // Only a switch from disabled to enabled refills the fields, and it uses the stored
        // level's third period, not the values the user had before disabling.
        if (enabled && !c.enabled) {
            const LevelPeriod p3 = m_level.period(2);
            c.value = std::clamp(id == Id::Moves3 ? p3.moves : p3.seconds / 60, c.minimum, c.maximum);
        }
        if (!enabled)
            c.value = 0;
        c.enabled = enabled;
    }
}

bool CLevelsSheet::onControl(FormDialog&, int id)
{
    return id == FormOk || id == FormCancel;
}

void CLevelsSheet::onChange(FormDialog& form, int id)
{
    const DialogControl* c = form.control(id);
    if (!c)
        return;
    const int chosen = c->selected;
    switch (id) {
    case Id::TournamentPage:
    case Id::BlitzPage:
    case Id::FixedPage:
        if (form.page >= 0 && form.page < 3)
            m_shown[std::size_t(form.page)] = true;
        break;
    case Id::TournamentPredefined:
        if (chosen >= 0 && chosen < int(std::size(TournamentPresets))) {
            const TournamentPreset& p = TournamentPresets[chosen];
            setValue(Id::Moves1, p.moves1);
            setValue(Id::Minutes1, p.minutes1);
            setValue(Id::Moves2, p.moves2);
            setValue(Id::Minutes2, p.minutes2);
            // Enabling runs before the third period is set, because turning it back on refills it
            // from the stored level and would otherwise overwrite the preset's values.
            enableThirdPeriod(p.moves2 != 0);
            if (p.moves2 != 0) {
                setValue(Id::Moves3, p.moves3);
                setValue(Id::Minutes3, p.minutes3);
            }
        }
        break;
    case Id::Moves2:
        enableThirdPeriod(c->value != 0);
        break;
    case Id::BlitzPredefined:
        if (chosen >= 0 && chosen < int(std::size(BlitzPresets))) {
            setValue(Id::BlitzMinutes, BlitzPresets[chosen].minutes);
            setValue(Id::BlitzIncrement, BlitzPresets[chosen].increment);
        }
        break;
    case Id::FixedPredefined:
        if (chosen >= 0 && chosen < int(std::size(FixedPresets))) {
            setValue(Id::FixedPlies, FixedPresets[chosen].plies);
            setValue(Id::FixedSeconds, FixedPresets[chosen].seconds);
        }
        break;
    default:
        break;
    }
}

void CLevelsSheet::apply(Page page, CLevel& level) const
{
    switch (page) {
    case Tournament: {
        const int m2 = value(Id::Moves2);
        // Without a second period's moves the third period is not on the
        // page: the level keeps its own.
        const LevelPeriod p3 = m2 == 0 ? level.period(2) : LevelPeriod{value(Id::Moves3), value(Id::Minutes3) * 60};
        level.setTournament(
            value(Id::Moves1), value(Id::Minutes1) * 60, m2, value(Id::Minutes2) * 60, p3.moves, p3.seconds);
        break;
    }
    case Blitz:
        level.setBlitz(value(Id::BlitzMinutes) * 60, value(Id::BlitzIncrement));
        break;
    case Fixed: {
        const int seconds = value(Id::FixedSeconds);
        // A time below the no-limit value fixes the time per move with the deepest search;
        // otherwise the depth is fixed with no time limit. E.g. "5sec/move" gives
        // setFixed(MaxFixedPlies, 5) and "Beginner" gives setFixed(2, NoTimeLimit).
        if (seconds < FixedNoLimitShown)
            level.setFixed(MaxFixedPlies, seconds);
        else
            level.setFixed(value(Id::FixedPlies), NoTimeLimit);
        break;
    }
    }
}

CLevel CLevelsSheet::confirmedLevel() const
{
    CLevel level = m_level;
    for (Page p : {Tournament, Blitz, Fixed})
        if (m_shown[p])
            apply(p, level);
    // Applying the displayed page a second time makes its setter run last; e.g. Blitz displayed
    // last after Fixed was visited applies Blitz, Fixed, then Blitz again.
    if (m_form.page >= 0 && m_form.page < 3)
        apply(Page(m_form.page), level);
    return level;
}

CLevelsDialog::CLevelsDialog(CAppState& app, IDialogs& dialogs, CCommandTable& commands, ILevelsHost& host)
    : m_app(app)
    , m_dialogs(dialogs)
    , m_host(host)
{
    commands.wire(cmd::Levels, "levels", [this] { show(); });
}

void CLevelsDialog::show()
{
    // The level from the settings is both the sheet's starting values and the baseline for the
    // host's changed flag.
    const CLevel before = levelFromSettings(m_app.level);
    CLevelsSheet sheet(before);
    // Anything but FormOk leaves the settings untouched and the host is not told.
    if (m_dialogs.formDialog(sheet.form()) != FormOk)
        return;
    const CLevel after = sheet.confirmedLevel();
    m_app.level = levelSettings(after);
    m_host.levelChanged(after != before);
}

} // namespace qm
