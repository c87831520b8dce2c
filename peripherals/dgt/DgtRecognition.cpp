/*
 * Turns the board's 64 field codes into events, and events into program actions.
 * recognizeArrangement looks only at the current fields. CDgtRecognizer::boardChanged adds the
 * pawn-side test against the previous oriented board, keeps m_rotated, rebuilds the oriented copy
 * and passes both king fields to CDgtKingTracker, whose state carries over from one board to the
 * next. clockChanged splits the driver's clock text by the same orientation and compares the flags
 * with those of the previous call. decideDgtAction reads the oriented board through toCells, so a
 * board change must go through boardChanged before its decision is made.
 */
#include "peripherals/dgt/DgtRecognition.h"

#include "rules/Position.h"

#include <algorithm>
#include <charconv>

namespace qm {

using namespace dgt;

namespace {

// The start position as the board sends it the normal way round; turned
// around it is the same sequence reversed.
constexpr DgtFields makeStart()
{
    // Value-initialised to DgtEmpty; the loop fills fields 0..15 with black's back rank and pawns
    // and fields 48..63 with white's.
    DgtFields f{};
    // Listed from a8 to h8.
    constexpr std::uint8_t Back[8] = {DgtBlackRook, DgtBlackKnight, DgtBlackBishop, DgtBlackQueen, DgtBlackKing,
        DgtBlackBishop, DgtBlackKnight, DgtBlackRook};
    for (int i = 0; i < 8; ++i) {
        f[std::size_t(i)] = Back[i];
        f[std::size_t(8 + i)] = DgtBlackPawn;
        f[std::size_t(48 + i)] = DgtWhitePawn;
        f[std::size_t(56 + i)] = std::uint8_t(Back[i] - 6); // the white piece of the same kind
    }
    return f;
}
constexpr DgtFields Start = makeStart();

constexpr bool isKing(std::uint8_t c)
{
    return c == DgtWhiteKing || c == DgtBlackKing;
}

// Fields 8..55 as in the start position, seen from `rotated`.
bool middleIsStart(const DgtFields& f, bool rotated)
{
    // Checks the 48 fields of ranks 2..7; turned around, field i of the board must match start
    // field 63 - i.
    for (int i = 8; i < 56; ++i)
        if (f[std::size_t(i)] != Start[std::size_t(rotated ? 63 - i : i)])
            return false;
    return true;
}

// Fields first..first+7 hold only rooks, knights, bishops and queens of one
// colour and exactly one king of it; `white` picks the colour.
bool backRankOf(const DgtFields& f, int first, bool white)
{
    const std::uint8_t king = white ? DgtWhiteKing : DgtBlackKing;
    int kings = 0;
    // Example: R N B Q K B N R of the right colour passes; a pawn, an empty field, a piece of the
    // other colour or a second king fails. Only the kinds and the single king are checked, not how
    // many of each there are or where they stand.
    for (int i = first; i < first + 8; ++i) {
        const std::uint8_t c = f[std::size_t(i)];
        if (c == king) {
            ++kings;
            continue;
        }
        const bool piece = white ? (c >= DgtWhiteRook && c <= DgtWhiteBishop) || c == DgtWhiteQueen
                                 : (c >= DgtBlackRook && c <= DgtBlackBishop) || c == DgtBlackQueen;
        if (!piece)
            return false;
    }
    return kings == 1;
}

// Returns the lowest field holding `code`, or -1 when no field holds it.
int findField(const DgtFields& f, std::uint8_t code)
{
    const auto at = std::find(f.begin(), f.end(), code);
    return at == f.end() ? -1 : int(at - f.begin());
}

} // namespace

int recognizeArrangement(const DgtFields& f, bool& rotated)
{
    // Results set with the kings in the centre: d5 and e4 (fields 27, 36),
    // e5 and d4 (28, 35). The sets are their own turned-around images.
    const int k1 = isKing(f[27]) + isKing(f[36]);
    const int k2 = isKing(f[28]) + isKing(f[35]);
    if (k2 == 2 && k1 == 0)
        return ResultBlackWins;
    if (k1 == 2 && k2 == 0)
        return ResultWhiteWins;
    if (k1 == 1 && k2 == 1)
        return ResultDraw;

    // Only a start match sets `rotated`; every other result leaves it as it was.
    if (f == Start) {
        rotated = false;
        return StartingPosition;
    }
    // Compares field i with start field 63 - i, which is the board turned around.
    if (std::equal(f.begin(), f.end(), Start.rbegin())) {
        rotated = true;
        return StartingPosition;
    }
    // Normal way round, black's back rank is on fields 0..7 and white's on 56..63; turned around,
    // the colours swap ends.
    if (middleIsStart(f, false) && backRankOf(f, 0, false) && backRankOf(f, 56, true)) {
        rotated = false;
        return RandomFischerStart;
    }
    if (middleIsStart(f, true) && backRankOf(f, 0, true) && backRankOf(f, 56, false)) {
        rotated = true;
        return RandomFischerStart;
    }
    return None;
}

int CDgtKingTracker::update(int black, int white)
{
    // Called once for each board change. The fields are in the program's orientation, so a king on
    // the same field is on the same square before and after.
    const bool hasBlack = black >= 0;
    const bool hasWhite = white >= 0;
    switch (m_state) {
    // State 0 collects kings as they appear. If both become known in one step, it returns the side
    // chosen by the last new position, which is white before any.
    case 0:
        if (hasBlack)
            m_black = black;
        if (hasWhite)
            m_white = white;
        if (m_black >= 0 && m_white >= 0) {
            m_state = 2;
            return m_lastNewPosition;
        }
        if (m_black >= 0 || m_white >= 0)
            m_state = 1;
        return None;
    // State 1: the king that did not move was already there, so the other king came last and its
    // side moves. Example: white king known on e1 (60), then the black king is put on e8 (4).
    // Black differs from -1 and white is still 60, so the result is NewPositionBlackToMove. If
    // neither king kept its field, the previous choice is repeated.
    case 1:
        if (!hasBlack && !hasWhite) {
            m_state = 0;
            m_black = m_white = -1;
            return SetupEntered;
        }
        // With one king still missing, both fields are taken as given, so a king that moves while
        // the other is off the board is followed.
        if (!hasBlack || !hasWhite) {
            m_black = black;
            m_white = white;
            return None;
        }
        m_state = 2;
        if (black == m_black)
            m_lastNewPosition = NewPositionWhiteToMove;
        else if (white == m_white)
            m_lastNewPosition = NewPositionBlackToMove;
        m_black = black;
        m_white = white;
        return m_lastNewPosition;
    // State 2: if one king is missing while the other stays on its field, the missing king counts
    // as lifted and its field is saved for state 3. If the remaining king has also moved, the
    // change is only recorded.
    case 2:
        if (hasBlack && hasWhite) {
            m_black = black;
            m_white = white;
            return None;
        }
        if (!hasBlack && !hasWhite) {
            m_state = 0;
            m_black = m_white = -1;
            return SetupEntered;
        }
        if (hasBlack && black == m_black) {
            m_state = 3;
            m_savedWhite = m_white;
            m_savedBlack = -1;
            m_white = -1;
            return None;
        }
        if (hasWhite && white == m_white) {
            m_state = 3;
            m_savedBlack = m_black;
            m_savedWhite = -1;
            m_black = -1;
            return None;
        }
        m_black = black;
        m_white = white;
        return None;
    // State 3: the next board decides. If the lifted king is back on its saved field and the other
    // king has not moved, the move-now event for its side is raised. Any other board, including
    // one where the king is still off, returns to state 2 with no event and forgets the saved
    // field.
    default: {
        if (!hasBlack && !hasWhite) {
            m_state = 0;
            m_black = m_white = -1;
            m_savedBlack = m_savedWhite = -1;
            return SetupEntered;
        }
        int event = None;
        if (m_savedBlack >= 0 && black == m_savedBlack && white == m_white)
            event = BlackMoveNow;
        else if (m_savedWhite >= 0 && white == m_savedWhite && black == m_black)
            event = WhiteMoveNow;
        m_state = 2;
        m_black = black;
        m_white = white;
        m_savedBlack = m_savedWhite = -1;
        return event;
    }
    }
}

void CDgtRecognizer::copyOriented(const DgtFields& fields)
{
    for (int i = 0; i < FieldCount; ++i)
        m_oriented[std::size_t(i)] = fields[std::size_t(m_rotated ? 63 - i : i)];
}

CDgtEvents CDgtRecognizer::boardChanged(const DgtFields& fields)
{
    CDgtEvents events;
    // May set m_rotated when the start position or a Chess960 start is seen either way round.
    int recognized = recognizeArrangement(fields, m_rotated);
    if (recognized == None && findField(fields, DgtWhiteKing) < 0 && findField(fields, DgtBlackKing) < 0) {
        // No king: pawns on the wrong side of the board as read so far mean
        // the board stands the other way round.
        bool wrongSide = false;
        // m_oriented still holds the previous board here. The test looks for a white pawn on rank
        // 1 (fields 56..63) or a black pawn on rank 8 (fields 0..7).
        for (int i = 0; i < 8; ++i)
            wrongSide = wrongSide || m_oriented[std::size_t(56 + i)] == DgtWhitePawn
                || m_oriented[std::size_t(i)] == DgtBlackPawn;
        if (wrongSide) {
            m_rotated = !m_rotated;
            recognized = SetupRotated;
        }
    }
    // Copied after any flip, so the new board and the king fields below use the new orientation.
    copyOriented(fields);
    events.add(recognized);
    // Events come out as the arrangement, then the king event, then BoardChanged; add stores no
    // dgt::None.
    events.add(m_kings.update(findField(m_oriented, DgtBlackKing), findField(m_oriented, DgtWhiteKing)));
    events.add(BoardChanged);
    return events;
}

CDgtEvents CDgtRecognizer::clockChanged(std::string_view text, int flags)
{
    CDgtEvents events;
    // The text holds two 7-character times with one character between them, white's first when the
    // board stands the normal way. Example: "1:23:45 0:59:59" gives "1:23:45" and "0:59:59". A
    // text of 8 characters or fewer leaves the second time empty.
    const std::string_view first = text.substr(0, std::min<std::size_t>(7, text.size()));
    const std::string_view second = text.size() > 8 ? text.substr(8, 7) : std::string_view();
    const std::string_view white = m_rotated ? second : first;
    const std::string_view black = m_rotated ? first : second;
    if (white != m_whiteClock) {
        m_whiteClock = white;
        events.add(WhiteClockTimeChanged);
    }
    if (black != m_blackClock) {
        m_blackClock = black;
        events.add(BlackClockTimeChanged);
    }
    // Turned around, the board's black and white sides are the program's white and black, so the
    // stopped-clock events swap too.
    const int blackStopped = m_rotated ? WhiteStoppedClock : BlackStoppedClock;
    const int whiteStopped = m_rotated ? BlackStoppedClock : WhiteStoppedClock;
    // A bit went off when the previous flags had it set and the new flags do not; cameOn is the
    // reverse. Events come only from changes against m_clockFlags, so repeated flags raise none.
    auto wentOff = [&](int bit) { return (m_clockFlags & bit) && !(flags & bit); };
    auto cameOn = [&](int bit) { return !(m_clockFlags & bit) && (flags & bit); };
    if (wentOff(0x800))
        events.add(blackStopped);
    if (wentOff(0x1000))
        events.add(whiteStopped);
    // The 0x200 change is looked at only while bit 0x8 or bit 0x1 is set. When 0x200 comes on it
    // raises the black-side event; when it goes off it raises the white-side one.
    if (flags & (0x8 | 0x1)) {
        if (cameOn(0x200))
            events.add(blackStopped);
        else if (wentOff(0x200))
            events.add(whiteStopped);
    }
    m_clockFlags = flags;
    return events;
}

void CDgtRecognizer::toCells(PieceCode* cells) const
{
    // `cells` must be indexed by 0x88 squares; squareOfField maps field 0 to a8.
    for (int i = 0; i < FieldCount; ++i)
        cells[squareOfField(i)] = toPieceCode(m_oriented[std::size_t(i)]);
}

int dgtClockSeconds(std::string_view text)
{
    // Requires exactly three numbers joined by ':'; nothing after the seconds is read. Example:
    // "1:02:03" gives 3723, while "-:--:--" fails at the first number and gives -1. Hours are not
    // limited.
    int parts[3] = {0, 0, 0};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at == end || *at != ':')
                return -1;
            ++at;
        }
        const auto [next, error] = std::from_chars(at, end, parts[i]);
        if (error != std::errc() || parts[i] < 0)
            return -1;
        at = next;
    }
    if (parts[1] > 59 || parts[2] > 59)
        return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

CDgtDecision decideDgtAction(
    int code, const CPosition& position, const CDgtRecognizer& recognizer, const CDgtContext& context)
{
    CDgtDecision d;
    switch (code) {
    // A dialog or the open editor takes precedence over any move made on the board.
    case BoardChanged: {
        if (context.modalOpen || context.editorOpen)
            break;
        // Filled from the position's own board first, so the off-board cells keep its values; only
        // the 64 playing cells come from the DGT board.
        PieceCode cells[128];
        std::copy(std::begin(position.board), std::end(position.board), cells);
        recognizer.toCells(cells);
        // If findMoveToBoard finds a move, it is played. Failing that, a positive result from
        // compareWithPrevious is taken as the number of plies to take back.
        const CMove move = position.findMoveToBoard(cells);
        if (move != NoMove) {
            d.action = DgtAction::PlayMove;
            d.move = move;
        } else if (const int back = position.compareWithPrevious(cells); back > 0) {
            d.action = DgtAction::TakeBack;
            d.plies = back;
        }
        break;
    }
    // While a box or dialog is open the game stays as it is: what it shows
    // may still be in use when it closes.
    case StartingPosition:
        if (!context.editorOpen && !context.modalOpen)
            d.action = DgtAction::NewGame;
        break;
    case WhiteMoveNow:
    case BlackMoveNow:
        // Move now applies only to the side whose king was lifted and put back, and only when that
        // side is to move. It is ignored in analysis mode and while a dialog is open.
        if (!context.analysisMode && !context.modalOpen
            && position.sideToMove == (code == WhiteMoveNow ? White : Black)) {
            d.action = DgtAction::MoveNow;
            d.side = code == WhiteMoveNow ? White : Black;
        }
        break;
    case SetupEntered:
        if (!context.editorOpen && !context.modalOpen)
            d.action = DgtAction::EnterEditor;
        break;
    case NewPositionWhiteToMove:
    case NewPositionBlackToMove:
        if (context.editorOpen) {
            d.action = DgtAction::EditorNewPosition;
            d.side = code == NewPositionWhiteToMove ? White : Black;
        }
        break;
    case ClockChanged:
    case WhiteClockTimeChanged:
    case BlackClockTimeChanged:
        // Clock events are shown even while a dialog or the editor is open.
        d.action = DgtAction::ShowClock;
        break;
    default:
        break;
    }
    return d;
}

} // namespace qm
