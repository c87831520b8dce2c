#pragma once
// What the pieces on a DGT board mean: special arrangements (results set
// with the kings, the start position either way round, a Chess960 start, a
// board with its pawns on the wrong side), the kings lifted and put back, the
// board in the program's orientation, the two clock texts, and what the
// program does for each event.

#include "peripherals/dgt/DgtProtocol.h"
#include "rules/Move.h"
#include "rules/Piece.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace qm {

class CPosition;

using DgtFields = std::array<std::uint8_t, dgt::FieldCount>;

// Up to four event codes, in the order they are raised.
struct CDgtEvents {
    std::array<int, 4> codes{};
    int count = 0;

    void add(int code)
    {
        if (code != dgt::None && count < int(codes.size()))
            codes[std::size_t(count++)] = code;
    }
    const int* begin() const { return codes.data(); }
    const int* end() const { return codes.data() + count; }
    friend bool operator==(const CDgtEvents& a, const CDgtEvents& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

// The recognition of the fields as sent (either orientation): a result,
// the start position (setting `rotated`), a Chess960 start; dgt::None else.
// The board with no king and its pawns on the wrong side is found by
// CDgtRecognizer, which knows the previous board.
int recognizeArrangement(const DgtFields& fields, bool& rotated);

// The king-tracking state machine: which side a new position set up on the
// board gives the move to (the king put down last decides), a king lifted
// and put back on its square, both kings taken off.
class CDgtKingTracker {
public:
    // States: 0 kings unknown, 1 one king known, 2 both kings on the board,
    // 3 one king lifted from its field.
    int state() const { return m_state; }
    int blackKing() const { return m_black; }
    int whiteKing() const { return m_white; }
    int savedBlackKing() const { return m_savedBlack; }
    int savedWhiteKing() const { return m_savedWhite; }
    // Takes the king fields found on the oriented board (-1: none) and
    // returns the event they raise, dgt::None for none.
    int update(int blackField, int whiteField);

private:
    int m_state = 0;
    int m_black = -1;
    int m_white = -1;
    int m_savedBlack = -1;
    int m_savedWhite = -1;
    int m_lastNewPosition = dgt::NewPositionWhiteToMove;
};

class CDgtRecognizer {
public:
    // For a changed board (the fields as the driver holds them): the
    // recognition event, the king-tracking event and dgt::BoardChanged.
    CDgtEvents boardChanged(const DgtFields& fields);
    // For a changed clock (the driver's clock text and flags): the clock
    // text events and the stopped-clock events.
    CDgtEvents clockChanged(std::string_view clockText, int flags);

    bool rotated() const { return m_rotated; }
    // The board in the program's orientation: field 0 is a8.
    const DgtFields& orientedBoard() const { return m_oriented; }
    const CDgtKingTracker& kings() const { return m_kings; }
    // "h:mm:ss" of each side's clock; empty before the first clock message.
    const std::string& whiteClockText() const { return m_whiteClock; }
    const std::string& blackClockText() const { return m_blackClock; }

    // Writes the oriented board into the 64 playing cells of `cells` (a
    // CPosition board; its off-board cells are left alone).
    void toCells(PieceCode* cells) const;

private:
    void copyOriented(const DgtFields& fields);

    bool m_rotated = false;
    DgtFields m_oriented{};
    CDgtKingTracker m_kings;
    std::string m_whiteClock;
    std::string m_blackClock;
    int m_clockFlags = 0;
};

// The seconds of a clock text "h:m:s" (minutes and seconds 0..59); -1 when
// the text shows no time.
int dgtClockSeconds(std::string_view text);

// What the program does for one event.
enum class DgtAction {
    None,
    PlayMove, // `move`, as a move made on the board (not dragged)
    TakeBack, // `plies` moves taken back one by one
    NewGame,
    MoveNow, // "Move now!"
    EnterEditor, // "Setup board..."
    EditorNewPosition, // the open editor gets `side` to move, skips its details page and closes with OK
    ShowClock, // the clock display reads the clock texts
};

struct CDgtDecision {
    DgtAction action = DgtAction::None;
    CMove move = NoMove;
    int plies = 0;
    Colour side = White;
};

// What the program is doing when the event arrives.
struct CDgtContext {
    bool modalOpen = false; // a dialog or message box of the program is open
    bool editorOpen = false; // the position editor is open
    bool analysisMode = false;
};

// The action for event `code`, given the current position and the
// recognizer after the event was raised.
CDgtDecision decideDgtAction(
    int code, const CPosition& position, const CDgtRecognizer& recognizer, const CDgtContext& context);

} // namespace qm
