/*
 * Turns script text into checked CScriptLine records, then plays them against an IScriptTarget.
 * parseScript checks every line against the Verbs table: argument counts, numeric arguments, key
 * names, answers and print or wait-for kinds. Because of that, runScript can index numbers and
 * args without checking again. Across lines, runScript keeps only the choose entries gathered
 * until the next answer. It stops at the first failing line, returning 1 for a mismatch and 2 for
 * a line that could not be carried out.
 */
#include "app/shell/Script.h"

#include "app/shell/ShellTables.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

namespace qm {
namespace {

// Accepts only a whole string of digits with an optional leading '-'. Blanks, trailing text, an
// empty string or a value outside int range fail.
bool toInt(const std::string& s, int& out)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// numbers counts how many leading args must be non-negative integers; -1 checks none. minArgs and
// maxArgs bound the blank-separated words after the verb, and a maxArgs of 99 prints as "or more".
struct Verb {
    const char* name;
    int numbers; // how many integer arguments; -1: free text
    int minArgs;
    int maxArgs;
};

// wait-engine's one number is optional because its minArgs is 0. choose checks only its first word
// as a number.
constexpr Verb Verbs[] = {
    {"tap", 2, 2, 2},
    {"drag", 4, 4, 4},
    {"hold", 2, 2, 2},
    {"press", 2, 2, 2},
    {"move", 2, 2, 2},
    {"release", 2, 2, 2},
    {"key", 0, 1, 1},
    {"command", 1, 1, 1},
    {"answer", -1, 1, 3},
    {"wait", 1, 1, 1},
    {"wait-idle", 0, 0, 0},
    {"wait-engine", 1, 0, 1},
    {"screenshot", 0, 1, 1},
    {"resize", 2, 2, 2},
    {"screenshot-window", 0, 1, 1},
    {"print", 0, 1, 1},
    {"expect-fen", -1, 1, 99},
    {"wait-for", -1, 2, 99},
    {"set", -1, 2, 99},
    {"choose", 1, 2, 99},
    {"file", -1, 0, 99},
    {"quit", 0, 0, 0},
};

} // namespace

bool parseScript(std::istream& in, std::vector<CScriptLine>& lines, std::string& error)
{
    std::string text;
    int number = 0;
    // Every physical line is counted, skipped ones included, so reported numbers match the file.
    while (std::getline(in, text)) {
        ++number;
        // Drops the carriage return of CRLF files before any checks.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        CScriptLine line;
        line.number = number;
        std::istringstream words(text);
        words >> line.verb;
        for (std::string w; words >> w;)
            line.args.push_back(w);
        // rest starts at the first non-blank after the verb and keeps the inner spacing: "set Name
        // a b" gives "Name  a b".
        const auto verbEnd = text.find(line.verb) + line.verb.size();
        const auto restStart = text.find_first_not_of(" \t", verbEnd);
        if (restStart != std::string::npos)
            line.rest = text.substr(restStart);
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        const Verb* verb = nullptr;
        for (const Verb& v : Verbs)
            if (line.verb == v.name)
                verb = &v;
        if (!verb)
            return fail("unknown command \"" + line.verb + "\"");
        const int n = static_cast<int>(line.args.size());
        // The message follows the bounds: "answer takes 1 to 3 argument(s)", "wait-engine takes 0
        // or 1 argument(s)", "set takes 2 or more argument(s)".
        if (n < verb->minArgs || n > verb->maxArgs)
            return fail(line.verb + " takes " + std::to_string(verb->minArgs)
                + (verb->maxArgs == 99                       ? std::string(" or more")
                        : verb->maxArgs == verb->minArgs + 1 ? " or " + std::to_string(verb->maxArgs)
                        : verb->maxArgs != verb->minArgs     ? " to " + std::to_string(verb->maxArgs)
                                                             : std::string())
                + " argument(s)");
        // Checks no more words than are present, so a bare wait-engine leaves numbers empty.
        // Negative numbers are rejected.
        for (int i = 0; i < std::min(std::max(verb->numbers, 0), n); ++i) {
            int v = 0;
            if (!toInt(line.args[static_cast<std::size_t>(i)], v) || v < 0)
                return fail("\"" + line.args[static_cast<std::size_t>(i)] + "\" is not a number");
            line.numbers.push_back(v);
        }
        DialogAnswer a;
        // args[0] is present here because key and print both need exactly one argument.
        if (line.verb == "key" && !keyFromName(line.args[0]))
            return fail("unknown key \"" + line.args[0] + "\"");
        // The whole rest is checked, so a multi-word answer such as "at 10 20" is validated as one
        // text.
        if (line.verb == "answer" && !dialogAnswerFromText(line.rest, a))
            return fail("answer wants OK, Cancel, Yes, No, a control id, Queen, Rook, Bishop, Knight or at X Y, not \""
                + line.rest + "\"");
        if (line.verb == "print" && line.args[0] != "fen" && line.args[0] != "pgn" && line.args[0] != "status"
            && line.args[0] != "title" && line.args[0] != "popup" && line.args[0] != "sounds" && line.args[0] != "level"
            && line.args[0] != "database" && line.args[0] != "dgt" && line.args[0] != "dgt-events"
            && line.args[0] != "engine")
            return fail(
                "print wants fen, pgn, status, title, popup, sounds, level, database, dgt, dgt-events or engine");
        if (line.verb == "wait-for") {
            // An optional limit in seconds comes first.
            if (int seconds = 0; toInt(line.args[0], seconds)) {
                if (seconds < 1 || seconds > 600)
                    return fail("wait-for waits 1 to 600 seconds");
                line.numbers.push_back(seconds);
                line.args.erase(line.args.begin());
                line.rest = line.rest.substr(line.rest.find_first_of(" \t"));
                line.rest = line.rest.substr(line.rest.find_first_not_of(" \t"));
            }
            static const std::string Kinds[]
                = {"fen", "pgn", "status", "title", "level", "database", "dgt", "dgt-events"};
            // Needed in addition to the table's minimum: "wait-for 30 fen" passes the count but
            // has no TEXT once the limit is removed.
            if (line.args.size() < 2)
                return fail("wait-for takes [SECONDS] WHAT TEXT");
            if (std::find(std::begin(Kinds), std::end(Kinds), line.args[0]) == std::end(Kinds))
                return fail("wait-for wants fen, pgn, status, title, level, database, dgt or dgt-events");
        }
        if ((line.verb == "wait" || line.verb == "wait-engine") && !line.numbers.empty() && line.numbers[0] > 600000)
            return fail(line.verb + " is limited to 600000 ms");
        lines.push_back(std::move(line));
    }
    return true;
}

bool readScriptFile(const std::string& file, std::vector<CScriptLine>& lines, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    // The file name is prefixed only here, so parseScript's messages stay "line N: why".
    if (!parseScript(in, lines, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

namespace {

// What "print WHAT" writes.
std::string printed(IScriptTarget& target, const std::string& what)
{
    // Anything unmatched, which here can only be "title", falls to the title.
    return what == "fen"       ? target.fen()
        : what == "pgn"        ? target.pgn()
        : what == "status"     ? target.status()
        : what == "popup"      ? popupText(target.lastPopup())
        : what == "sounds"     ? target.sounds()
        : what == "level"      ? target.level()
        : what == "database"   ? target.database()
        : what == "dgt"        ? target.dgt()
        : what == "dgt-events" ? target.dgtEvents()
        : what == "engine"     ? target.engine()
                               : target.title();
}

constexpr int WaitForStepMs = 50;
constexpr int WaitForDefaultSeconds = 15;

} // namespace

std::string popupText(const Menu& menu)
{
    std::string text;
    for (const MenuItem& item : menu.items) {
        if (item.isSeparator())
            continue;
        // Items are joined as "New game | Replay moves [x]".
        text += (text.empty() ? "" : " | ") + item.text + (item.checked ? " [x]" : "");
    }
    return text;
}

int runScript(const std::vector<CScriptLine>& lines, IScriptTarget& target, std::ostream& out, std::ostream& err)
{
    // Choices wait for the answer that closes their dialog.
    std::vector<std::pair<int, std::string>> choices;
    for (const CScriptLine& l : lines) {
        // A line reached after the program has ended fails the script with status 2, so nothing
        // may follow quit.
        if (target.finished()) {
            err << "line " << l.number << ": the program has already ended\n";
            return 2;
        }
        // Indexed without checks; parseScript guaranteed the count for each verb.
        const auto& n = l.numbers;
        if (l.verb == "tap") {
            target.tap({n[0], n[1]});
        } else if (l.verb == "drag") {
            target.drag({n[0], n[1]}, {n[2], n[3]});
        } else if (l.verb == "hold") {
            target.hold({n[0], n[1]});
        } else if (l.verb == "press") {
            target.press({n[0], n[1]});
        } else if (l.verb == "move") {
            target.move({n[0], n[1]});
        } else if (l.verb == "release") {
            target.release({n[0], n[1]});
        } else if (l.verb == "key") {
            target.key(*keyFromName(l.args[0]));
        } else if (l.verb == "command") {
            target.command(n[0]);
        } else if (l.verb == "answer") {
            DialogAnswer a;
            // This parse succeeded at load time. The queued choices move into the answer and the
            // queue is emptied, so the next answer starts with none.
            dialogAnswerFromText(l.rest, a);
            a.choices = std::move(choices);
            choices.clear();
            target.answer(a);
        } else if (l.verb == "choose") {
            // The text is rest after the ID word with leading blanks removed: "choose 453  !?"
            // queues {453, "!?"}.
            const std::string text = l.rest.substr(l.rest.find_first_of(" \t") + 1);
            choices.emplace_back(n[0], text.substr(text.find_first_not_of(" \t")));
        } else if (l.verb == "wait") {
            target.waitMs(n[0]);
        } else if (l.verb == "wait-idle") {
            target.waitIdle();
        } else if (l.verb == "wait-engine") {
            // 60000 ms is used when no limit is given.
            const int ms = n.empty() ? 60000 : n[0];
            if (!target.waitEngine(ms)) {
                err << "line " << l.number << ": the engine was still busy after " << ms << " ms\n";
                return 2;
            }
        } else if (l.verb == "screenshot" || l.verb == "screenshot-window") {
            std::string why;
            const bool written
                = l.verb == "screenshot" ? target.screenshot(l.args[0], why) : target.windowScreenshot(l.args[0], why);
            if (!written) {
                err << "line " << l.number << ": " << why << "\n";
                return 2;
            }
        } else if (l.verb == "resize") {
            target.resizeWindow({n[0], n[1]});
        } else if (l.verb == "print") {
            out << printed(target, l.args[0]) << "\n";
            // Flushed after each line, so the output is written out before the next line runs.
            out.flush();
        } else if (l.verb == "expect-fen") {
            const std::string actual = target.fen();
            // The whole rest must match exactly; there is no partial or normalised comparison.
            if (actual != l.rest) {
                err << "line " << l.number << ": position differs\n  expected: " << l.rest << "\n  actual:   " << actual
                    << "\n";
                return 1;
            }
        } else if (l.verb == "wait-for") {
            // The events are taken as they are printed: what arrived while
            // waiting is gathered.
            const std::string& what = l.args[0];
            const bool gathered = what == "dgt-events";
            // TEXT is rest after the WHAT word, with leading blanks removed.
            std::string text = l.rest.substr(l.rest.find_first_of(" \t") + 1);
            text = text.substr(text.find_first_not_of(" \t"));
            // With no limit given, 15 s becomes 15000 ms. Polling every 50 ms, the text is checked
            // at waited = 0, 50, … 15000 before failing.
            const int limitMs = 1000 * (l.numbers.empty() ? WaitForDefaultSeconds : l.numbers[0]);
            std::string seen;
            for (int waited = 0;; waited += WaitForStepMs) {
                const std::string now = printed(target, what);
                // dgt-events pieces are joined with ", ", and an empty piece adds no separator.
                // "move e2e4" followed by "" and then "take back" gives "move e2e4, take back".
                seen = !gathered ? now : seen.empty() || now.empty() ? seen + now : seen + ", " + now;
                if (seen.find(text) != std::string::npos)
                    break;
                if (waited >= limitMs || target.finished()) {
                    err << "line " << l.number << ": print " << what << " did not show \"" << text << "\" within "
                        << limitMs / 1000 << " s: \"" << seen << "\"\n";
                    return 1;
                }
                target.waitMs(WaitForStepMs);
            }
        } else if (l.verb == "set") {
            // The value is everything after NAME, with leading blanks removed and inner spacing
            // kept.
            const std::string value = l.rest.substr(l.rest.find_first_of(" \t") + 1);
            std::string why;
            if (!target.setSetting(l.args[0], value.substr(value.find_first_not_of(" \t")), why)) {
                err << "line " << l.number << ": " << why << "\n";
                return 2;
            }
        } else if (l.verb == "file") {
            // A bare "file" leaves rest empty, which the target takes as a cancel.
            target.fileAnswer(l.rest);
        } else if (l.verb == "quit") {
            target.quit();
        }
    }
    // Reached only when every line ran without a failure.
    return 0;
}

} // namespace qm
