/*
 * Tests the script parser and runner: parseScript turns text into CScriptLine entries or fails
 * with a line-numbered reason, and runScript feeds each line to an IScriptTarget, writes print
 * output and errors to two streams and returns a status. Recorder is that target: it logs every
 * action as a string, returns fixed texts for queries, and fails screenshots, settings and engine
 * waits on chosen inputs. The helper run parses and runs a text in one call and hands back both
 * streams.
 */
#include "app/shell/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace qm;

namespace {

TEST(ScriptParse, RejectsBadLinesWithTheirNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"tap 1\n", "line 1: tap takes 2 argument(s)"},
        {"# comment\n\ntap 1 x\n", "line 3: \"x\" is not a number"},
        {"tap 1 -2\n", "line 1: \"-2\" is not a number"},
        {"key Escape\n", "line 1: unknown key \"Escape\""},
        {"answer Maybe\n",
            "line 1: answer wants OK, Cancel, Yes, No, a control id, Queen, Rook, Bishop, Knight or at X Y, not "
            "\"Maybe\""},
        {"answer at 3\n",
            "line 1: answer wants OK, Cancel, Yes, No, a control id, Queen, Rook, Bishop, Knight or at X Y, not \"at "
            "3\""},
        {"answer -5\n",
            "line 1: answer wants OK, Cancel, Yes, No, a control id, Queen, Rook, Bishop, Knight or at X Y, not "
            "\"-5\""},
        {"choose 1028\n", "line 1: choose takes 2 or more argument(s)"},
        {"choose list Ask\n", "line 1: \"list\" is not a number"},
        {"print board\n",
            "line 1: print wants fen, pgn, status, title, popup, sounds, level, database, dgt, dgt-events or engine"},
        {"wait-for fen\n", "line 1: wait-for takes 2 or more argument(s)"},
        {"wait-for 20 fen\n", "line 1: wait-for takes [SECONDS] WHAT TEXT"},
        {"wait-for 0 fen 8/8\n", "line 1: wait-for waits 1 to 600 seconds"},
        {"wait-for sounds MOVE5\n",
            "line 1: wait-for wants fen, pgn, status, title, level, database, dgt or dgt-events"},
        {"wait-for board x\n", "line 1: wait-for wants fen, pgn, status, title, level, database, dgt or dgt-events"},
        {"wait-engine 1 2\n", "line 1: wait-engine takes 0 or 1 argument(s)"},
        {"wait-engine soon\n", "line 1: \"soon\" is not a number"},
        {"wait-engine 700000\n", "line 1: wait-engine is limited to 600000 ms"},
        {"wait\n", "line 1: wait takes 1 argument(s)"},
        {"wait 99999999999\n", "line 1: \"99999999999\" is not a number"},
        {"wait 700000\n", "line 1: wait is limited to 600000 ms"},
        {"quit now\n", "line 1: quit takes 0 argument(s)"},
        {"press 10\n", "line 1: press takes 2 argument(s)"},
        {"resize 1280\n", "line 1: resize takes 2 argument(s)"},
        {"screenshot-window\n", "line 1: screenshot-window takes 1 argument(s)"},
        {"move 1 2 3\n", "line 1: move takes 2 argument(s)"},
        {"release x 2\n", "line 1: \"x\" is not a number"},
        {"fly 1 2\n", "line 1: unknown command \"fly\""},
        {"set IDC_CBSOUND\n", "line 1: set takes 2 or more argument(s)"},
        {"screenshot\n", "line 1: screenshot takes 1 argument(s)"},
    };
    for (const auto& [text, error] : cases) {
        std::istringstream in(text);
        std::vector<CScriptLine> lines;
        std::string why;
        EXPECT_FALSE(parseScript(in, lines, why)) << text;
        EXPECT_EQ(why, error) << text;
    }
}

// Script target that logs each action in a fixed text form and answers queries with canned values.
class Recorder final : public IScriptTarget {
public:
    std::vector<std::string> log;
    // Returned by fen; expect-fen and wait-for fen compare against it.
    std::string position = "8/8/8/8/8/8/8/K6k w - - 0 1";
    // Set by quit and reported by finished, so any command after quit fails.
    bool closed = false;
    void tap(Point p) override { log.push_back("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    void drag(Point a, Point b) override
    {
        log.push_back("drag " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(b.x) + " "
            + std::to_string(b.y));
    }
    void hold(Point p) override { log.push_back("hold " + text(p)); }
    void press(Point p) override { log.push_back("press " + text(p)); }
    void move(Point p) override { log.push_back("move " + text(p)); }
    void release(Point p) override { log.push_back("release " + text(p)); }
    static std::string text(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
    void key(Key k) override { log.push_back("key " + std::to_string(k.code) + (k.ctrl ? "+ctrl" : "")); }
    void command(int id) override { log.push_back("command " + std::to_string(id)); }
    // Writes each answer kind in its own form and appends the collected choose entries as
    // [id=text].
    void answer(const DialogAnswer& a) override
    {
        std::string text = "answer ";
        switch (a.kind) {
        case DialogAnswer::Kind::Button:
            text += answerName(a.button);
            break;
        case DialogAnswer::Kind::Control:
            text += "control " + std::to_string(a.control);
            break;
        case DialogAnswer::Kind::Item:
            text += "item " + a.item;
            break;
        case DialogAnswer::Kind::Tap:
            text += "at " + std::to_string(a.at.x) + "," + std::to_string(a.at.y);
            break;
        }
        for (const auto& [id, entry] : a.choices)
            text += " [" + std::to_string(id) + "=" + entry + "]";
        log.push_back(text);
    }
    // The popup holds a separator with id 0 and a checked Replay moves item; print popup skips the
    // separator and marks the checked item with [x].
    Menu lastPopup() override { return {"", "", {{"New game", 40006}, {"", 0}, {"Replay moves", 40010, true}}}; }
    void waitMs(int ms) override { log.push_back("wait " + std::to_string(ms)); }
    void waitIdle() override { log.push_back("wait-idle"); }
    // An engine that needs 100 ms for its move.
    bool waitEngine(int ms) override
    {
        log.push_back("wait-engine " + std::to_string(ms));
        // So wait-engine 50 fails, while the default and 3000 ms both succeed.
        return ms >= 100;
    }
    bool screenshot(const std::string& f, std::string& e) override
    {
        log.push_back("screenshot " + f);
        // The error text is set on every call but only matters when bad.png makes the call fail.
        e = "cannot write " + f;
        return f != "bad.png";
    }
    void resizeWindow(Size s) override
    {
        log.push_back("resize " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    bool windowScreenshot(const std::string& f, std::string& e) override
    {
        log.push_back("screenshot-window " + f);
        e = "cannot write " + f;
        return true;
    }
    std::string fen() override { return position; }
    std::string pgn() override { return "[Result \"*\"]\n\n*"; }
    std::string status() override { return "status"; }
    std::string title() override { return "Quillmarsh"; }
    std::string sounds() override { return "MOVE5"; }
    std::string level() override { return "Level 5min"; }
    std::string database() override { return "games.pgn: 2 games, 2 shown, game 1"; }
    void fileAnswer(const std::string& path) override { log.push_back("file " + path); }
    // The link goes off after three waits; events arrive one a call.
    std::string dgt() override { return waits() >= 3 ? "dgt off" : "dgt on /dev/pts/9"; }
    // Hands out one queued event per call, oldest first, and an empty string once the queue is
    // empty.
    std::string dgtEvents() override
    {
        if (events.empty())
            return {};
        std::string e = events.front();
        events.erase(events.begin());
        return e;
    }
    std::vector<std::string> events;
    // Counts only the logged 50 ms waits, the ones dgt checks against its limit of three.
    long waits() const { return std::count(log.begin(), log.end(), "wait 50"); }
    std::string engine() override { return "searching 0"; }
    bool setSetting(const std::string& n, const std::string& v, std::string& e) override
    {
        log.push_back("set " + n + "=" + v);
        e = "no general setting is named \"" + n + "\"";
        // Only the name NOPE is refused; every other name is accepted.
        return n != "NOPE";
    }
    void quit() override
    {
        log.push_back("quit");
        closed = true;
    }
    bool finished() override { return closed; }
};

// Parses and runs text against r; a parse failure is only reported as a test failure, and the
// script still runs.
int run(const std::string& text, Recorder& r, std::string& out, std::string& err)
{
    std::istringstream in(text);
    std::vector<CScriptLine> lines;
    std::string why;
    EXPECT_TRUE(parseScript(in, lines, why)) << why;
    std::ostringstream o, e;
    const int status = runScript(lines, r, o, e);
    out = o.str();
    err = e.str();
    return status;
}

// A \r\n ending is accepted, print output goes to out rather than the log, expect-fen logs
// nothing, a bare wait-engine uses 60000 ms, set keeps the spaces in its value and a file line
// without a path passes an empty one.
TEST(ScriptRun, FeedsEveryLineInOrder)
{
    Recorder r;
    std::string out, err;
    const int status = run(
        "tap 10 20\r\ndrag 1 2 3 4\nhold 5 6\npress 7 8\nwait 600\nmove 9 10\nrelease 11 12\nkey Ctrl+N\nanswer Yes\n"
        "command 40024\nwait 30\nresize 1280 1000\nscreenshot-window w.png\n"
        "wait-idle\nwait-engine\nwait-engine 3000\nscreenshot a.png\nprint title\nprint level\nprint engine\nprint "
        "fen\n"
        "expect-fen 8/8/8/8/8/8/8/K6k w - - 0 1\n"
        "set IDC_CBENGINE Quill Engine 2\nfile my games/a.pgn\nfile\nprint database\nquit\n",
        r, out, err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(r.log,
        (std::vector<std::string>{"tap 10 20", "drag 1 2 3 4", "hold 5 6", "press 7 8", "wait 600", "move 9 10",
            "release 11 12", "key 5+ctrl", "answer Yes", "command 40024", "wait 30", "resize 1280x1000",
            "screenshot-window w.png", "wait-idle", "wait-engine 60000", "wait-engine 3000", "screenshot a.png",
            "set IDC_CBENGINE=Quill Engine 2", "file my games/a.pgn", "file ", "quit"}));
    EXPECT_EQ(
        out, "Quillmarsh\nLevel 5min\nsearching 0\n8/8/8/8/8/8/8/K6k w - - 0 1\ngames.pgn: 2 games, 2 shown, game 1\n");
}

// Choose lines collect control entries that travel with the next answer and are then dropped, so
// the later answer Cancel carries none.
TEST(ScriptRun, AnswersCarryTheirChoicesAndThePopupPrints)
{
    Recorder r;
    std::string out, err;
    const int status = run("answer Knight\nanswer at 12 40\nchoose 1028 Add line\nchoose 1012 5..Nc6\nanswer 1014\n"
                           "answer Cancel\nprint popup\n",
        r, out, err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(r.log,
        (std::vector<std::string>{"answer item Knight", "answer at 12,40",
            "answer control 1014 [1028=Add line] [1012=5..Nc6]", "answer Cancel"}));
    EXPECT_EQ(out, "New game | Replay moves [x]\n");
}

// wait-for polls until what has arrived contains the text, skipping empty events; both waits
// together take three 50 ms waits, and the event after the match stays for print.
TEST(ScriptRun, WaitForPollsUntilTheTextShows)
{
    Recorder r;
    r.events = {"", "move e2e4", "", "take back", "new game"};
    std::string out, err;
    EXPECT_EQ(run("wait-for dgt-events e2e4, take back\nwait-for dgt dgt off\nprint dgt-events\n", r, out, err), 0)
        << err;
    EXPECT_EQ(r.waits(), 3);
    EXPECT_EQ(out, "new game\n") << "what arrived after the text was found is left for the next print";
}

// Status 1 is a failed expectation or wait-for timeout, 2 a failed action or a command after quit;
// either stops the script before tap 1 1 runs.
TEST(ScriptRun, FailuresStopWithTheirStatus)
{
    const struct {
        const char* text;
        int status;
        const char* errorPart;
    } cases[] = {
        {"expect-fen 8/8/8/8/8/8/8/k6K w - - 0 1\ntap 1 1\n", 1, "actual:   8/8/8/8/8/8/8/K6k w - - 0 1"},
        {"screenshot bad.png\ntap 1 1\n", 2, "line 1: cannot write bad.png"},
        {"set NOPE 1\n", 2, "line 1: no general setting"},
        {"wait-for fen 8/8/8/8/8/8/8/k6K\ntap 1 1\n", 1, "did not show \"8/8/8/8/8/8/8/k6K\" within 15 s"},
        {"wait-for 2 fen 8/8/8/8/8/8/8/k6K\ntap 1 1\n", 1, "did not show \"8/8/8/8/8/8/8/k6K\" within 2 s"},
        {"quit\ntap 1 1\n", 2, "line 2: the program has already ended"},
        {"wait-engine 50\ntap 1 1\n", 2, "line 1: the engine was still busy after 50 ms"},
    };
    for (const auto& k : cases) {
        Recorder r;
        std::string out, err;
        EXPECT_EQ(run(k.text, r, out, err), k.status) << k.text;
        EXPECT_NE(err.find(k.errorPart), std::string::npos) << err;
        EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "tap 1 1"), 0) << k.text;
    }
}

} // namespace
