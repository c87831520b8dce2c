#pragma once
// The scripted driver: lines that feed the running program as a user would,
// for end-to-end tests and checks.
//
//   tap X Y | drag X1 Y1 X2 Y2 | hold X Y     pen input at client pixels, taking no time
//                                             (hold: the right button, a hold at once)
//   press X Y | move X Y | release X Y        the pen's steps one at a time, so that time
//                                             passes between them (wait): a press held
//                                             500 ms is a hold, a menu beside the board
//   key NAME                                  Left Right Up Down Enter Ctrl+N Ctrl+S Ctrl+Q
//   command ID                                a command id, as a menu would send it
//   answer TEXT                               the next box or dialog closes with OK, Cancel, Yes, No,
//                                             a button's control id (1017), a piece of the promotion
//                                             dialog (Queen Rook Bishop Knight), or at X Y (a pen-up
//                                             at a client point of the promotion dialog)
//   choose ID TEXT                            the dialog the next answer closes first gets the entry
//                                             TEXT chosen in its list, drop-down or radio buttons ID
//                                             ("choose 1028 Add line", "choose 453 !?"), a check
//                                             button set ("choose 372 on"), an edit field's text
//                                             ("choose 452 A fine move"), or a tap on the first
//                                             place of TEXT in a text view ("choose 370 Nf3"), a
//                                             spin box's number ("choose 1101 15"), or the page
//                                             with that caption shown ("choose 110 Blitz"); an
//                                             entry with blanks around it is found without them
//   wait MS | wait-idle                       let time pass; wait until nothing animates or replays
//   wait-engine [MS]                          wait until the engine has played its move or gone idle
//                                             (a ponder search may go on; in analysis mode: until the
//                                             analysis has a line) and the board is still; fails the
//                                             script (status 2) after MS ms, 60000 when not given
//   screenshot FILE                           PNG of the whole handheld screen
//   resize W H                                the desktop gives the window W x H pixels
//                                             (maximised, or dragged larger or smaller)
//   screenshot-window FILE                    PNG of the whole window as the desktop shows it
//   file PATH                                 the next file dialog ("Select database", "New
//                                             database") returns PATH; "file" alone cancels it
//   print fen|pgn|status|title|popup|sounds|level|database|dgt|dgt-events|engine
//                                             to standard output (popup: the items of the last
//                                             popup menu, "[x]" after a checked one; sounds: the
//                                             clips and words played since the last print,
//                                             "MOVE5 Pawn Efrom 2from Efrom 4to"; level: the
//                                             level as the status line shows it, "Level 5min";
//                                             database: the current database, its games, the
//                                             games shown and the selected game,
//                                             "games.pgn: 12 games, 3 shown, game 5";
//                                             dgt: the DGT link, "dgt on PATH, rotated 0, clock
//                                             0:05:00 0:04:58, shown 05:00 04:58" or "dgt off";
//                                             dgt-events: what the DGT board made the program do
//                                             since the last print, "move e2e4, take back";
//                                             engine: "searching 0, pondering 0, analysis 0, ponder
//                                             move -, depth 5, score +0.31, arrow e2e4, pv 1..e5 2.Nf3")
//   expect-fen FEN                            fails (status 1) when the position differs
//   wait-for [SECONDS] WHAT TEXT              waits until print WHAT (not popup or sounds) shows
//                                             TEXT, up to SECONDS (15 when not given, at most
//                                             600), else fails (status 1); dgt-events gathers what
//                                             arrives while waiting
//   set NAME VALUE                            a general setting changed in memory
//   quit                                      exits as the Exit command does
// Empty lines and lines starting with '#' are skipped.

#include "platform/Dialogs.h"
#include "platform/Window.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace qm {

struct CScriptLine {
    int number = 0;
    std::string verb;
    std::vector<std::string> args;
    std::vector<int> numbers; // the numeric arguments of tap, drag, hold, press, move, release, command, wait
    std::string rest; // everything after the verb (expect-fen, set)
};

// Reads and checks every line before anything runs. On a bad line returns
// false with "line N: why" in `error`.
bool parseScript(std::istream& in, std::vector<CScriptLine>& lines, std::string& error);
// parseScript on a file; errors name the file ("FILE: line N: why", "cannot read FILE").
bool readScriptFile(const std::string& file, std::vector<CScriptLine>& lines, std::string& error);

// What the driver asks of the running program.
class IScriptTarget {
public:
    virtual ~IScriptTarget() = default;
    virtual void tap(Point p) = 0;
    virtual void drag(Point from, Point to) = 0;
    virtual void hold(Point p) = 0;
    virtual void press(Point p) = 0;
    virtual void move(Point p) = 0;
    virtual void release(Point p) = 0;
    virtual void key(Key k) = 0;
    virtual void command(int id) = 0;
    virtual void answer(const DialogAnswer& a) = 0;
    // The next file dialog returns `path` ("" cancels it).
    virtual void fileAnswer(const std::string& path) = 0;
    virtual void waitMs(int ms) = 0;
    virtual void waitIdle() = 0;
    // False when the engine was still busy after ms.
    virtual bool waitEngine(int ms) = 0;
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
    virtual void resizeWindow(Size size) = 0;
    virtual bool windowScreenshot(const std::string& file, std::string& error) = 0;
    virtual std::string fen() = 0;
    virtual std::string pgn() = 0;
    virtual std::string status() = 0;
    virtual std::string title() = 0;
    // The clips, alerts and announcement words played since the last call,
    // in order, separated by blanks, once the words still to come have ended.
    virtual std::string sounds() = 0;
    // The playing level's text ("Level 40/120,40/60,rest/30").
    virtual std::string level() = 0;
    // "games.pgn: 12 games, 3 shown, game 5" (the game numbered from 1;
    // "no database" when none is current).
    virtual std::string database() = 0;
    // The DGT link's state, and what the board made the program do since
    // the last call.
    virtual std::string dgt() = 0;
    virtual std::string dgtEvents() = 0;
    // The engine session's state and the search's last report.
    virtual std::string engine() = 0;
    // The last popup menu the program opened (empty when none was).
    virtual Menu lastPopup() = 0;
    virtual bool setSetting(const std::string& name, const std::string& value, std::string& error) = 0;
    virtual void quit() = 0;
    // True once the program has closed its window (after quit or Exit).
    virtual bool finished() = 0;
};

// Runs the lines in order. Returns 0, or 1 when an expect-fen or wait-for failed (both
// FENs printed to err), or 2 when a line could not be carried out.
// "New game | ... | Replay moves [x] | ...": a menu's items, separators left out.
std::string popupText(const Menu& menu);

int runScript(const std::vector<CScriptLine>& lines, IScriptTarget& target, std::ostream& out, std::ostream& err);

} // namespace qm
