#include "engine/GuiBook.h"

#include "rules/Notation.h"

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
    GuiBookSettings settings;
    {
        std::lock_guard lock(m_mutex);
        if (!m_settings.guiPlaysBookMoves || analysisMode || m_misses >= MaxMisses)
            return NoMove;
        settings = m_settings;
    }
    m_book.setPath(settings.path);
    m_book.setMode(settings.mode);
    const CMove move = m_book.chooseBookMove(position);
    std::lock_guard lock(m_mutex);
    m_lastReadOk = settings.mode < 1 || settings.mode > 3 || m_book.lastReadOk();
    if (move == NoMove)
        ++m_misses;
    else
        m_misses = 0;
    return move;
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
