/*
 * Writes the game to PGN once per fill, drops the '\r' of each "\r\n" and records where each line
 * starts, so that offsets in the shown text and in the game's PGN map both ways: a PGN offset is
 * the text offset plus the number of lines before it. movesTopLine is separate scroll arithmetic
 * for the dialog's view.
 */
#include "app/gamemoves/MovesText.h"

#include <algorithm>

namespace qm {

void CMovesText::fill(CGame& game, CMovesTextParts parts)
{
    const COutputOptions kept = game.getOutputOptions();
    game.setOutputOptions(LineWidth, parts.tags, parts.variations, parts.comments, false, true);
    const std::string pgn = game.toText();
    game.setOutputOptions(kept);
    m_game = &game;
    m_text.clear();
    m_text.reserve(pgn.size());
    m_lineStarts.assign(1, 0);
    for (std::size_t i = 0; i < pgn.size(); ++i) {
        if (pgn[i] == '\r' && i + 1 < pgn.size() && pgn[i + 1] == '\n')
            continue;
        m_text += pgn[i];
        // A final '\n' starts no new line, so "a\r\nb\r\n" gives the text "a\nb\n" with line
        // starts {0, 2}.
        if (pgn[i] == '\n' && i + 1 < pgn.size())
            m_lineStarts.push_back(int(m_text.size()));
    }
}

void CMovesText::clear()
{
    m_game = nullptr;
    m_text.clear();
    m_lineStarts.assign(1, 0);
}

int CMovesText::lineOf(int offset) const
{
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return std::max(0, int(after - m_lineStarts.begin()) - 1);
}

std::pair<int, int> CMovesText::spanOf(const CGameNode* node) const
{
    if (!m_game || !node || !node->parent || node->textEnd <= 0)
        return {0, 0};
    // A PGN offset loses one '\r' for each line before it.
    const auto toText = [this](int pgn) {
        int line = 0;
        while (line + 1 < lineCount() && m_lineStarts[std::size_t(line + 1)] + line + 1 <= pgn)
            ++line;
        return pgn - line;
    };
    // textEnd is the node's last character, hence + 1 for the exclusive end.
    return {toText(node->textStart), toText(node->textEnd) + 1};
}

CGameNode* CMovesText::nodeAt(int offset) const
{
    if (!m_game || offset < 0 || offset >= int(m_text.size()))
        return nullptr;
    return m_game->findNodeAtTextOffset(toPgn(offset));
}

CGameNode* CMovesText::nodeTappedAt(int offset) const
{
    // Tries offset, offset + 1 and offset + 2 in that order, so the character itself wins over the
    // blanks after it.
    for (int i = 0; i <= 2; ++i)
        if (CGameNode* node = nodeAt(offset + i))
            return node;
    return nullptr;
}

int movesTopLine(int selectionLine, int lineCount)
{
    int top = 0;
    int n = selectionLine, c = lineCount;
    while (n - 15 > 7 && c - 15 > 13) {
        top += 15;
        n -= 15;
        c -= 15;
    }
    while (n > 7 && c > 13) {
        ++top;
        --n;
        --c;
    }
    return top;
}

} // namespace qm
