#pragma once
// The status area beside the board: the two clocks, one or two lines about
// the game or the engine's search, and in the landscape rows the players'
// names and a short move list.
//
// Everything is computed from a StatusInput, a plain description of the
// moment that the caller fills on the user-interface thread (the search data
// as a SearchSnapshot). CStatusArea only keeps its off-screen image.

#include "board/BoardLayout.h"
#include "engine/SearchInfo.h"
#include "game/GameNode.h"
#include "platform/Canvas.h"
#include "rules/Piece.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

// How a layout row arranges its status area: two lines below the board,
// one line below the board (rows 5 and 12), or beside the board with names
// and a move list (rows 3 and 10).
enum class StatusKind { TwoLines, OneLine, Landscape };
StatusKind statusKind(int layoutIndex);
// Rows 1 and 8: the second line wraps and says more.
bool statusWraps(int layoutIndex);

struct StatusTags {
    std::string white, black, result, date, event;
};

struct StatusInput {
    int layoutIndex = 0;
    BoardLayout layout = LayoutTable[0];
    Size client; // the main window's client area
    bool flipped = false;

    SearchSnapshot search;
    bool thinking = false; // a search runs (a ponder search too)
    bool pondering = false; // the running or last search is a ponder search
    bool ponderFinished = false;
    bool analysis = false;
    bool engineOutputHidden = false;
    bool showMainLine = false;
    bool scoreForWhite = false;
    bool training = false;
    // "Searching for hint move...    " while a hint or threat search runs, else empty.
    std::string searchingText;
    std::string ponderMoveSan; // the move the engine expects from the user; empty for none

    int plyCounter = 1; // the number of the next half-move, 1 for White's first
    Colour sideToMove = White;
    StatusTags tags;
    const CGameNode* currentNode = nullptr;
    bool atStart = true; // no current node, or the root
    std::string clockText, levelText;
};

// ---- Line texts ----
std::string trainingText(const StatusInput& in);
std::string lastMoveText(const StatusInput& in);
std::string commentText(const StatusInput& in);
std::string engineLine(const StatusInput& in);
// The SAN PV cut at the last blank before `width` characters (when longer),
// then padded with blanks to 99 characters.
std::string pvForDisplay(const std::string& pvSan, int width);

// One row of the move list of rows 3 and 10.
struct MoveListRow {
    std::string number; // "12."
    std::string white, black; // SAN and glyph; "..." for a White move before the rows
    const CGameNode* whiteNode = nullptr;
    const CGameNode* blackNode = nullptr;
    bool operator==(const MoveListRow&) const = default;
};
inline constexpr int MoveListRows = 6;
// At most six rows ending with the current node; the empty top rows are left out.
std::vector<MoveListRow> moveListRows(const CGameNode* current);

// Every text of the area for the input's layout row.
struct StatusLines {
    std::string line1;
    std::string line2; // may hold "\n" where it wraps (rows 1 and 8)
    // Rows 3 and 10:
    std::string whiteName, blackName;
    std::vector<MoveListRow> moves;
    std::string moveListText; // a searching text drawn over the first move-list row
    bool operator==(const StatusLines&) const = default;
};
StatusLines statusLines(const StatusInput& in);

// ---- Geometry, client pixels ----
struct StatusGeometry {
    Rect area; // the whole status area
    Rect clock;
    Rect line1;
    Rect line2; // reaches down to the bottom of the area where it wraps
    Rect whiteName, blackName, moveList; // rows 3 and 10 only; empty otherwise
    int lineHeight = 14;
};
StatusGeometry statusGeometry(int layoutIndex, const BoardLayout& layout, Size client);
// Cells of one move-list row: number, White's move, Black's move.
struct MoveListCells {
    Rect number, white, black;
};
MoveListCells moveListCells(const StatusGeometry& geometry, int row);

// How many moves back from the current node the move-list entry under the
// point is (0: the current node); -1 when no entry is there.
int moveListStepsAt(const StatusInput& in, Point point);

// The text size for a line height.
Font statusFont(int lineHeight, bool bold = false);
// Text broken into lines that fit `width`: at "\n" and at blanks, a word
// longer than a line cut by characters; trailing blanks dropped.
std::vector<std::string> wrapText(CCanvas& canvas, const std::string& text, int width);

class CStatusArea {
public:
    // Draws the whole status area into an off-screen image (white background)
    // and copies it onto the canvas in one step.
    void paint(CCanvas& canvas, const StatusInput& in);
    // Draws only the clock area (the 250 ms repaint of the clocks).
    void paintClocks(CCanvas& canvas, const StatusInput& in);

    // The off-screen image of the last paint (tests read its texts).
    const CCanvas* offscreen() const { return m_offscreen.get(); }

private:
    static void drawClock(CCanvas& c, const Rect& box, const StatusInput& in);

    std::unique_ptr<CCanvas> m_offscreen;
};

} // namespace qm
