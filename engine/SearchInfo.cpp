/*
 * Implements CSearchInfo. The engine's callbacks write into the shared SearchSnapshot under
 * m_mutex, reading coordinate moves against m_position, which setSearchPosition must set before
 * the search starts. onPv cuts the text and hands it to convertPv. convertPv plays the PV on
 * m_position to write numbered SAN, records the PV's second move as an expected reply, and then
 * takes every move back. Readers get copies under the same lock, and scoreText formats scores for
 * display.
 */
#include "engine/SearchInfo.h"

#include "rules/Notation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qm {

namespace {

// A null text gives ""; otherwise only the first limit characters are kept.
std::string cut(const char* text, std::size_t limit)
{
    if (text == nullptr)
        return {};
    const std::string_view view(text);
    return std::string(view.substr(0, limit));
}

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A move is used as a reply only when it is one.
bool isRealMove(CMove move)
{
    return move != NullMove && move != NoMove && move != DefaultMove && move != AmbiguousMove;
}

} // namespace

// For example, 500000 nodes between a base of 1000 ms and a last node at 3000 ms give 250000.
std::int64_t SearchSnapshot::nodesPerSecond() const
{
    if (lastNodeMs <= npsBaseMs)
        return 0;
    const double elapsed = double(lastNodeMs - npsBaseMs);
    return std::int64_t(double(nodes) * 1000.0 / elapsed);
}

CSearchInfo::CSearchInfo()
{
    m_expected.fill(NoMove);
}

void CSearchInfo::reset()
{
    std::lock_guard lock(m_mutex);
    m_data = SearchSnapshot{};
    m_expected.fill(NoMove);
    ponderFinished = false;
}

void CSearchInfo::onNodes(std::uint64_t nodes, std::uint64_t nowMs)
{
    std::lock_guard lock(m_mutex);
    m_data.nodes = nodes;
    m_data.lastNodeMs = nowMs;
}

void CSearchInfo::onDepth(int depth, int selectiveDepth)
{
    std::lock_guard lock(m_mutex);
    m_data.depth = depth;
    m_data.selectiveDepth = selectiveDepth;
}

void CSearchInfo::onCurrentMove(const char* text, int index, int count)
{
    std::lock_guard lock(m_mutex);
    m_data.moveIndex = index;
    m_data.rootMoveCount = count;
    // An engine that counts from 0 gets an offset of 1, so shownIndex starts at 1. Only reset and
    // clearProgress set the offset back to 0.
    if (index == 0)
        m_data.indexOffset = 1;
    m_data.currentMoveText = cut(text, CurrentMoveLimit);
    // The move is read in the searched root position.
    const CMove move = readCoordinate(m_position, m_data.currentMoveText);
    if (move == NoMove)
        m_data.currentMoveSan = m_data.currentMoveText;
    else
        m_data.currentMoveSan = writeSan(m_position, move).substr(0, CurrentMoveLimit);
}

void CSearchInfo::onPv(const char* text, int score)
{
    std::lock_guard lock(m_mutex);
    m_data.score = score;
    // The score belongs to the side to move in the searched position.
    m_data.scoreSide = Colour(m_position.sideToMove);
    m_data.pvText = cut(text, PvTextLimit);
    m_data.pvDepth = m_data.depth;
    // The verdict is the engine's last character, even when the text is cut.
    const std::string_view sent = text == nullptr ? std::string_view() : std::string_view(text);
    const char verdict = !sent.empty() && (sent.back() == '!' || sent.back() == '?') ? sent.back() : '\0';
    // convertPv gets the cut text but the verdict taken from the whole text.
    convertPv(m_data.pvText, verdict);
    ++m_data.pvVersion;
}

// The caller holds m_mutex. m_position is played forward here and restored before returning.
void CSearchInfo::convertPv(std::string_view text, char verdict)
{
    std::string& san = m_data.pvSan;
    san.clear();
    if (text.empty())
        return;
    // A closing "!" or "?" is the engine's verdict on the line; it goes to
    // the end of the SAN line and is not part of the last move.
    const std::string suffix = verdict != '\0' ? std::string(1, verdict) : std::string();
    while (!text.empty() && (text.back() == '!' || text.back() == '?'))
        text.remove_suffix(1);
    // Space is kept for the verdict: with one, the moves get 478 characters.
    const std::size_t room = PvTextLimit - suffix.size();

    // Taking back recounts the half-move clock from the history, which a
    // position set from FEN does not hold; the clock is put back as it was.
    const std::int16_t halfMoveClock = m_position.halfMoveClock;
    int made = 0;
    int ply = m_firstPly;
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        std::size_t end = pos;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        const CMove move = readCoordinate(m_position, text.substr(pos, end - pos));
        pos = end;
        // The first token that does not parse ends the line, and the tokens after it are dropped.
        if (move == NoMove)
            break;
        std::string piece;
        const bool black = (ply & 1) != 0;
        // A black move carries its number only when it opens the line.
        char number[16] = "";
        if (!black)
            std::snprintf(number, sizeof number, "%d.", (ply + 2) / 2);
        else if (made == 0)
            std::snprintf(number, sizeof number, "%d..", (ply + 2) / 2);
        if (made > 0)
            piece += ' ';
        piece += number;
        piece += writeSan(m_position, move);
        // The PV's second move, the reply expected to the engine's first move, is recorded before
        // the room check, so it counts even when it does not fit.
        if (made == 1)
            addExpectedReplyLocked(move);
        // A move that does not fit is not made, so made stays equal to the number of moves to take
        // back.
        if (san.size() + piece.size() > room)
            break;
        san += piece;
        m_position.makeMove(move);
        ++made;
        ++ply;
    }
    for (int i = 0; i < made; ++i)
        m_position.unmakeMove();
    m_position.halfMoveClock = halfMoveClock;
    san += suffix;
}

void CSearchInfo::setSearchPosition(const CPosition& position, int firstPly)
{
    std::lock_guard lock(m_mutex);
    m_position = position;
    m_firstPly = firstPly;
}

CPosition CSearchInfo::searchPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_position;
}

void CSearchInfo::clearPv()
{
    std::lock_guard lock(m_mutex);
    m_data.pvText.clear();
    m_data.pvSan.clear();
    m_data.pvDepth = 0;
    m_data.depth = 0;
    m_data.selectiveDepth = 0;
    m_data.score = 0;
    ++m_data.pvVersion;
}

void CSearchInfo::clearProgress(std::uint64_t nowMs)
{
    std::lock_guard lock(m_mutex);
    m_data.nodes = 0;
    m_data.depth = 0;
    m_data.selectiveDepth = 0;
    m_data.moveIndex = 0;
    m_data.indexOffset = 0;
    m_data.rootMoveCount = 0;
    m_data.pvText.clear();
    m_data.pvSan.clear();
    m_data.currentMoveText.clear();
    m_data.currentMoveSan.clear();
    m_data.npsBaseMs = nowMs;
    // Puts 100 ms between the two times, so the last node time stays after the base.
    m_data.lastNodeMs = nowMs + 100;
    ++m_data.pvVersion;
}

void CSearchInfo::setNpsTimes(std::uint64_t baseMs, std::uint64_t lastNodeMs)
{
    std::lock_guard lock(m_mutex);
    m_data.npsBaseMs = baseMs;
    m_data.lastNodeMs = lastNodeMs;
}

SearchSnapshot CSearchInfo::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_data;
}

void CSearchInfo::addExpectedReply(CMove move)
{
    std::lock_guard lock(m_mutex);
    addExpectedReplyLocked(move);
}

// The caller holds m_mutex. For example, adding C to [A, B, C, ...] gives [C, A, B, ...]. A new
// move shifts entries 0-8 back one place and drops the last entry.
void CSearchInfo::addExpectedReplyLocked(CMove move)
{
    if (!isRealMove(move))
        return;
    // Move to the front: the entries before the old place (or all but the
    // last, when it is new) shift one back.
    auto last = std::find(m_expected.begin(), m_expected.end(), move);
    if (last == m_expected.end())
        last = m_expected.end() - 1;
    std::move_backward(m_expected.begin(), last, last + 1);
    m_expected[0] = move;
}

CMove CSearchInfo::firstLegalExpectedReply(CPosition& position) const
{
    std::array<CMove, 10> replies = expectedReplies();
    CMoveList legal;
    position.generateLegalMoves(legal);
    for (const CMove move : replies) {
        if (!isRealMove(move))
            continue;
        // The list holds moves from earlier positions, so the piece must be the side to move's as
        // well as the move being legal.
        const bool ours = position.sideToMove == White ? isWhitePiece(move.piece) : isBlackPiece(move.piece);
        if (ours && std::find(legal.begin(), legal.end(), move) != legal.end())
            return move;
    }
    return NoMove;
}

std::array<CMove, 10> CSearchInfo::expectedReplies() const
{
    std::lock_guard lock(m_mutex);
    return m_expected;
}

// For example, 29995 gives (30001 - 29995) / 2 = 3, shown as "+M3"; -29996 gives "-M2"; and 35
// gives "+0.35".
std::string scoreText(int score, Colour side, bool forWhite)
{
    const bool turned = forWhite && side == Black;
    char text[32];
    if (score > 28000)
        std::snprintf(text, sizeof text, turned ? "-M%d" : "+M%d", (30001 - score) / 2);
    else if (score < -28000)
        std::snprintf(text, sizeof text, turned ? "+M%d" : "-M%d", (score + 30001) / 2);
    else
        std::snprintf(text, sizeof text, "%+.2f", double(turned ? -score : score) / 100.0);
    return text;
}

} // namespace qm
