#pragma once
// The current game as the "Moves" dialog shows it: PGN text with plain "\n"
// line ends (as text controls hold it) and, for each character, the move
// whose text it belongs to.

#include "game/Game.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

// Which parts of the game the text holds: the check buttons "Info",
// "Comments" and "Lines".
struct CMovesTextParts {
    bool tags = true;
    bool comments = true;
    bool variations = true;
};

class CMovesText {
public:
    // Line width of the dialog's text.
    static constexpr int LineWidth = 30;

    // Writes `game` at LineWidth with glyphs ("Nf3!") instead of NAG numbers,
    // with the parts asked for; the game's own output options are kept. The
    // game's nodes then hold their spans in this text, until the game is
    // written again.
    void fill(CGame& game, CMovesTextParts parts);
    void clear();

    const std::string& text() const { return m_text; }
    // [start, end) of the node's text (number, move, glyph, comment); {0, 0}
    // for none, the root, or a node the text leaves out.
    std::pair<int, int> spanOf(const CGameNode* node) const;
    // The move whose text holds the character at `offset`, or none.
    CGameNode* nodeAt(int offset) const;
    // The move a tap on the character at `offset` picks: the one whose text
    // holds it, else the one starting at most two characters after it (a tap
    // on the blank before a move), else none.
    CGameNode* nodeTappedAt(int offset) const;
    // The 0-based line of the character at `offset`; the number of lines.
    int lineOf(int offset) const;
    int lineCount() const { return int(m_lineStarts.size()); }

private:
    int toPgn(int offset) const { return offset + lineOf(offset); }

    CGame* m_game = nullptr;
    std::string m_text;
    std::vector<int> m_lineStarts; // offsets in m_text
};

// The line to scroll to the top so that the line `selectionLine` of a text of
// `lineCount` lines stands near the top (about the eighth line) in a view of
// about 15 lines: whole pages of 15 while far away, then single lines.
int movesTopLine(int selectionLine, int lineCount);

} // namespace qm
