/*
 * Decides whether the opening book may answer, then asks it. The settings are copied under the
 * mutex, the lock is released while the book reads its file and searches, and the lock is taken
 * again to record the outcome. The read status and the miss counter are written only there;
 * newGame and takeBackOne change the counter between calls.
 */
#include "engine/GuiBook.h"

#include "rules/Notation.h"

#include <algorithm>

namespace qm {

CBookMoveReport bookMoveReport(CMove move)
{
    CBookMoveReport report;
    report.move = writeCoordinate(move);
    return report;
}

void CGuiBook::configure(const GuiBookSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

GuiBookSettings CGuiBook::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

CMove CGuiBook::ask(const CPosition& position, bool analysisMode)
{
    // A snapshot of the settings, so the path and mode handed to the book match each other even if
    // configure runs during the lookup.
    GuiBookSettings settings;
    {
        std::lock_guard lock(m_mutex);
        if (!m_settings.guiPlaysBookMoves || analysisMode || m_misses >= MaxMisses)
            return NoMove;
        settings = m_settings;
    }
    m_book.setPath(settings.path);
    m_book.setMode(settings.mode);
    CMove move = m_book.chooseBookMove(position);
    // A damaged book can name a move that is not legal here (its nodes are
    // pseudo-legal moves): it is never played, and counts as a miss.
    if (move != NoMove) {
        // The legality check runs on a copy because the position passed in is const.
        CPosition copy = position;
        CMoveList legal;
        copy.generateLegalMoves(legal);
        if (std::find(legal.begin(), legal.end(), move) == legal.end())
            move = NoMove;
    }
    std::lock_guard lock(m_mutex);
    // For a mode outside 1..3, chooseBookMove returns without reading the file, so the book's own
    // read status would be stale; that case counts as readable. For example, mode 0 gives true
    // even when the path is missing.
    m_lastReadOk = settings.mode < 1 || settings.mode > 3 || m_book.lastReadOk();
    // A legal move found resets the run of misses; anything else adds one, and the fifth in a row
    // stops further asks.
    if (move == NoMove)
        ++m_misses;
    else
        m_misses = 0;
    return move;
}

CMove CGuiBook::bookMove(const CPosition& position)
{
    return ask(position, false);
}

bool CGuiBook::lastReadOk() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReadOk;
}

void CGuiBook::newGame()
{
    std::lock_guard lock(m_mutex);
    m_misses = 0;
}

void CGuiBook::takeBackOne()
{
    std::lock_guard lock(m_mutex);
    if (m_misses > 0)
        --m_misses;
}

int CGuiBook::misses() const
{
    std::lock_guard lock(m_mutex);
    return m_misses;
}

std::string CGuiBook::shortName() const
{
    std::lock_guard lock(m_mutex);
    return bookShortName(m_settings.path);
}

} // namespace qm
