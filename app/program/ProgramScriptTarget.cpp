/*
 * Turns script actions into input for the running program, and script queries into text. Pen
 * actions go through the derived class's pen(), while keys and commands go straight to the main
 * frame. Input that can start something first calls beforeInput(), and every input ends with
 * settle(), so the next query sees the result. Printing reads the program, its status display,
 * engine session, database link and DGT board; wait-engine polls engineSettled(). A setting is
 * changed by a round trip through an in-memory copy of the general settings, so a scripted value
 * meets the same reading rules as a stored one.
 */
#include "app/program/ProgramScriptTarget.h"

#include "app/settings/Settings.h"
#include "engine/Level.h"
#include "rules/Notation.h"

#include <charconv>
#include <chrono>
#include <map>
#include <sstream>
#include <variant>

namespace qm {
namespace {

// Settings held in memory, to run a value through the store's reading rules.
class CMemorySettings final : public CSettings {
public:
    // Tells an unknown setting name from a known one: only names that saveSettings wrote exist
    // here.
    bool has(std::string_view name) const { return m_values.count(std::string(name)) != 0; }
    bool getInt(std::string_view name, std::int32_t& out) override { return get(name, out); }
    bool getDouble(std::string_view name, double& out) override { return get(name, out); }
    bool getString(std::string_view name, std::string& out) override { return get(name, out); }
    // Binary values are not kept: reads always fail and writes are dropped.
    bool getBinary(std::string_view, void*, std::size_t&) override { return false; }
    void setInt(std::string_view name, std::int32_t v) override { m_values[std::string(name)] = v; }
    void setDouble(std::string_view name, double v) override { m_values[std::string(name)] = v; }
    void setString(std::string_view name, std::string_view v) override { m_values[std::string(name)] = std::string(v); }
    void setBinary(std::string_view, const void*, std::size_t) override { }

private:
    // A read succeeds only when the stored alternative is exactly T; getInt on a name stored as a
    // double or a string returns false and leaves out unchanged.
    template <class T>
    bool get(std::string_view name, T& out)
    {
        const auto it = m_values.find(std::string(name));
        if (it == m_values.end() || !std::holds_alternative<T>(it->second))
            return false;
        out = std::get<T>(it->second);
        return true;
    }
    // Each name holds the kind of its last write, and a later write of another kind replaces it.
    std::map<std::string, std::variant<std::int32_t, double, std::string>> m_values;
};

// The texts one after the other, `separator` between them.
std::string joined(const std::vector<std::string>& texts, const char* separator)
{
    std::string out;
    // The separator is left out while out is still empty, so leading empty texts add nothing: {"",
    // "a"} gives "a", but {"a", "", "b"} with " " gives "a  b".
    for (const std::string& t : texts)
        out += (out.empty() ? "" : separator) + t;
    return out;
}

} // namespace

void CProgramScriptTarget::tap(Point p)
{
    beforeInput();
    // Down and Up at the same point with no move between, so the window sees a click, not a drag.
    pen(PenStep::Down, p);
    pen(PenStep::Up, p);
    settle();
}

void CProgramScriptTarget::drag(Point from, Point to)
{
    beforeInput();
    // Four moves follow at quarter steps, the last exactly at `to`; multiplying before dividing
    // keeps the integer rounding small, so x from 0 to 10 gives 2, 5, 7, 10.
    pen(PenStep::Down, from);
    // Intermediate points, as a real pen sends them.
    for (int i = 1; i <= 4; ++i)
        pen(PenStep::Move, {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    pen(PenStep::Up, to);
    settle();
}

void CProgramScriptTarget::hold(Point p)
{
    beforeInput();
    // A single right-button step stands for the long press; no down or up is sent.
    pen(PenStep::RightButton, p);
    settle();
}

void CProgramScriptTarget::press(Point p)
{
    beforeInput();
    // Only the down step: the pen stays down until release.
    pen(PenStep::Down, p);
    settle();
}

// Moves and the release belong to the press before them: what it opened stays.
void CProgramScriptTarget::move(Point p)
{
    pen(PenStep::Move, p);
    settle();
}

void CProgramScriptTarget::release(Point p)
{
    pen(PenStep::Up, p);
    settle();
}

void CProgramScriptTarget::key(Key k)
{
    beforeInput();
    // Keys and commands bypass pen() and reach the frame directly.
    m_frame.onKey(k);
    settle();
}

void CProgramScriptTarget::command(int id)
{
    beforeInput();
    m_frame.onCommand(id);
    settle();
}

std::string CProgramScriptTarget::fen()
{
    return m_program.fen();
}

std::string CProgramScriptTarget::pgn()
{
    return m_program.gameText();
}

std::string CProgramScriptTarget::status()
{
    CAppState& a = m_frame.app();
    std::ostringstream o;
    // This first line is always printed, with flags as 0 or 1 and the engine name in quotes.
    o << "screen " << a.screen.width << "x" << a.screen.height << ", layout " << a.layoutIndex << ", flipped "
      << int(a.general.flipBoard) << ", analysis " << int(a.analysisMode.load()) << ", replay "
      << int(m_program.replayRunning()) << ", training " << int(a.trainingRunning.load()) << ", engine \""
      << a.engineName << "\"";
    // Without a window, only the summary line is returned.
    if (!m_program.hasWindow())
        return o.str();
    // The status area's texts as drawn: a wrapped line joined by " | ", the
    // PV's padding left out.
    const auto shown = [](std::string text) {
        // Each newline becomes " | ", and the next search starts on the inserted space. Trailing
        // spaces are then cut; an empty or all-space text ends up empty, because npos + 1 is 0.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
            text.replace(at, 1, " | ");
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    CStatusDisplay& display = m_program.status();
    const StatusLines lines = display.lines();
    o << "\nclock " << display.clockText();
    // Names, the move list and the searching text are printed only for the landscape status
    // layout. Line1, line2 and book are printed for every layout.
    if (statusKind(a.layoutIndex) == StatusKind::Landscape) {
        o << "\nwhite " << lines.whiteName << "\nblack " << lines.blackName << "\nmoves";
        const char* separator = " ";
        // All rows go on one line: the first after a space, the rest after " | ".
        for (const MoveListRow& row : lines.moves) {
            o << separator << shown(row.number + " " + row.white + " " + row.black);
            separator = " | ";
        }
        if (!lines.moveListText.empty())
            o << "\nsearching " << shown(lines.moveListText);
    }
    o << "\nline1 " << shown(lines.line1) << "\nline2 " << shown(lines.line2);
    o << "\nbook " << m_program.bookShortName();
    return o.str();
}

bool CProgramScriptTarget::idle() const
{
    const CAppState& a = m_program.app();
    // Analysis mode counts as busy for as long as it is on.
    return !m_program.animationRunning() && !m_program.replayRunning() && !a.hintOrThreatRunning && !a.analysisMode;
}

bool CProgramScriptTarget::engineSettled() const
{
    // Without a window there is nothing to wait for, so it counts as settled.
    if (!m_program.hasWindow())
        return true;
    if (m_program.animationRunning())
        return false;
    CProgram& program = m_program;
    const CEngineSession& session = program.play().session();
    // In analysis mode, settled means a principal variation text has appeared.
    if (m_program.app().analysisMode)
        return !program.searchInfo().snapshot().pvText.empty();
    // Otherwise, settled means no search runs, or the engine ponders on a known expected reply.
    return !session.searchRunning() || (session.pondering() && session.ponderMove() != NoMove);
}

bool CProgramScriptTarget::waitEngine(int ms)
{
    const auto start = std::chrono::steady_clock::now();
    // A zero wait lets pending events run first, so input just sent can start the search before
    // the first check.
    waitMs(0);
    while (!engineSettled() && !finished()) {
        // The timeout is tested only after a failed check, so an engine already settled succeeds
        // even with ms 0. A closed window (finished) also ends the loop with true.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(ms))
            return false;
        waitMs(20);
    }
    return true;
}

namespace {
std::string moveText(CMove move)
{
    // NoMove prints as "-", and any other move in coordinate notation.
    return move == NoMove ? std::string("-") : writeCoordinate(move);
}
} // namespace

std::string CProgramScriptTarget::engine()
{
    if (!m_program.hasWindow())
        return {};
    const CEngineSession& session = m_program.play().session();
    const SearchSnapshot s = m_program.searchInfo().snapshot();
    std::ostringstream o;
    o << "searching " << int(session.searchRunning()) << ", pondering " << int(session.pondering()) << ", analysis "
      << int(m_program.app().analysisMode.load()) << ", ponder move " << moveText(session.ponderMove()) << ", depth "
      << s.depth << ", score " << scoreText(s.score, s.scoreSide, false) << ", arrow "
      << moveText(m_program.board().view().lastMoveArrow()) << ", pv " << s.pvSan;
    return o.str();
}

std::string CProgramScriptTarget::title()
{
    return m_frame.window() ? m_frame.window()->title() : std::string();
}

std::string CProgramScriptTarget::sounds()
{
    return m_program.hasWindow() ? joined(m_program.sound().takePlayed(), " ") : std::string();
}

std::string CProgramScriptTarget::level()
{
    return levelText(levelFromSettings(m_program.app().level));
}

std::string CProgramScriptTarget::database()
{
    // No window and a database without a file name both give "no database".
    if (!m_program.hasWindow() || m_program.databases().database().fileName().empty())
        return "no database";
    CDatabaseLink& link = m_program.databases();
    const CBrowsingState& state = link.browsing();
    std::filesystem::path name = link.database().fileName();
    // Prints the file name without its folder, all entries, the entries the browsing list shows,
    // and the selected game counted from 1 (selectedGame 0 prints "game 1").
    return name.filename().string() + ": " + std::to_string(link.database().entries().size()) + " games, "
        + std::to_string(state.shownList(link.database()).size()) + " shown, game "
        + std::to_string(state.selectedGame + 1);
}

std::string CProgramScriptTarget::dgt()
{
    // Without a window, "dgt off" is reported instead of the board state.
    return m_program.hasWindow() ? m_program.dgt().stateText() : std::string("dgt off");
}

std::string CProgramScriptTarget::dgtEvents()
{
    return m_program.hasWindow() ? joined(m_program.dgt().takeNotes(), ", ") : std::string();
}

bool setGeneralSetting(CGeneralSettings& general, const std::string& name, const std::string& value, std::string& error)
{
    CMemorySettings mem;
    // Copies every general setting into the memory store, so the names and kinds there are the
    // stored ones.
    saveSettings(mem, general);
    if (!mem.has(name)) {
        error = "no general setting is named \"" + name + "\"";
        return false;
    }
    std::int32_t number = 0;
    std::string text;
    // A name stored as text takes the value as it is; any other name needs an integer.
    const bool isText = mem.getString(name, text);
    if (isText) {
        mem.setString(name, value);
    } else {
        // The whole value must parse as a decimal int32. "12x" stops at 'x' and is refused; a
        // number outside int32 sets ec and is refused too.
        const auto r = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size()) {
            error = name + " wants a number, not \"" + value + "\"";
            return false;
        }
        mem.setInt(name, number);
    }
    // Reading back through loadSettings puts the new value through the store's reading rules.
    loadSettings(mem, general);
    return true;
}

bool CProgramScriptTarget::setSetting(const std::string& name, const std::string& value, std::string& error)
{
    CAppState& a = m_frame.app();
    // On an unknown name or a wrong kind, return here with error set and general untouched.
    if (!setGeneralSetting(a.general, name, value, error))
        return false;
    if (name == "IDM_SIZE_BOARD") {
        // The board size also picks the layout. onSize then lays out again at the client size, or
        // at an empty size when there is no window.
        a.layoutIndex = a.general.boardSize;
        m_frame.onSize(m_frame.window() ? m_frame.window()->clientSize() : Size{});
    }
    // As the options dialog does: a changed port starts the board anew.
    if ((name == "IDC_CBDGT" || name == "SerialPorts") && m_program.hasWindow())
        m_program.dgtPortChanged();
    // Repaint everything and run events, so the next query sees the new setting.
    if (m_frame.window())
        m_frame.window()->invalidateAll(true);
    settle();
    return true;
}

} // namespace qm
