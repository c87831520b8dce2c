#pragma once
// The DGT board's serial protocol: request bytes, message headers, piece
// codes and field numbering, and the codes the driver and the recognition
// report.
//
// A message is a header byte (message id | 0x80), the size in two 7-bit
// bytes (high part first, below 63), size = high * 128 + low counting the
// three header bytes, then size - 3 data bytes. Fields are numbered 0..63:
// field i is on file i % 8 (a..h) and rank 8 - i / 8, so field 0 is a8 and
// field 63 is h1 when the board stands the normal way round.

#include "rules/Piece.h"

#include <cstdint>

namespace qm::dgt {

inline constexpr int Baud = 9600;
inline constexpr int FieldCount = 64;

// Bytes sent to the board; each command is one byte.
namespace request {
inline constexpr std::uint8_t Reset = 0x40;
inline constexpr std::uint8_t Clock = 0x41;
inline constexpr std::uint8_t BoardDump = 0x42;
inline constexpr std::uint8_t SerialNumber = 0x45;
inline constexpr std::uint8_t BusAddress = 0x46;
inline constexpr std::uint8_t Trademark = 0x47;
inline constexpr std::uint8_t Updates = 0x4B; // field updates and clock times unasked
inline constexpr std::uint8_t Version = 0x4D;
} // namespace request

// Message ids; the header byte on the line is id | HeaderBit.
inline constexpr std::uint8_t HeaderBit = 0x80;
namespace message {
inline constexpr std::uint8_t BoardDump = 0x06; // 64 piece codes, field 0 first
inline constexpr std::uint8_t Clock = 0x0D; // 7 bytes
inline constexpr std::uint8_t FieldUpdate = 0x0E; // field, piece
inline constexpr std::uint8_t StoredMoves = 0x0F;
inline constexpr std::uint8_t BusAddress = 0x10; // two 7-bit bytes, high first
inline constexpr std::uint8_t SerialNumber = 0x11; // 5 characters
inline constexpr std::uint8_t Trademark = 0x12; // text
inline constexpr std::uint8_t Version = 0x13; // major, minor
} // namespace message
inline constexpr int HeaderSize = 3;
// The size's high part must be below this.
inline constexpr int SizeHighLimit = 63;

// Piece codes on the line. Any other code counts as empty.
enum PieceCodeDgt : std::uint8_t {
    DgtEmpty = 0,
    DgtWhitePawn = 1,
    DgtWhiteRook = 2,
    DgtWhiteKnight = 3,
    DgtWhiteBishop = 4,
    DgtWhiteKing = 5,
    DgtWhiteQueen = 6,
    DgtBlackPawn = 7,
    DgtBlackRook = 8,
    DgtBlackKnight = 9,
    DgtBlackBishop = 10,
    DgtBlackKing = 11,
    DgtBlackQueen = 12,
};

// The CPosition code of a DGT piece code; Empty for unknown codes.
constexpr PieceCode toPieceCode(std::uint8_t dgt)
{
    constexpr PieceCode Table[13] = {Empty, WhitePawn, WhiteRook, WhiteKnight, WhiteBishop, WhiteKing, WhiteQueen,
        BlackPawn, BlackRook, BlackKnight, BlackBishop, BlackKing, BlackQueen};
    return dgt < 13 ? Table[dgt] : PieceCode(Empty);
}

// The DGT code of a CPosition code; DgtEmpty for empty and off-board cells.
constexpr std::uint8_t fromPieceCode(PieceCode code)
{
    constexpr std::uint8_t Table[14]
        = {DgtWhiteKing, DgtWhiteBishop, DgtWhiteKnight, DgtWhiteRook, DgtWhitePawn, DgtWhiteQueen, DgtEmpty, DgtEmpty,
            DgtBlackKing, DgtBlackBishop, DgtBlackKnight, DgtBlackRook, DgtBlackPawn, DgtBlackQueen};
    return code < 14 ? Table[code] : std::uint8_t(DgtEmpty);
}

// The 0x88 square of field 0..63 and back.
constexpr Square squareOfField(int field)
{
    return makeSquare(field % 8, 7 - field / 8);
}
constexpr int fieldOfSquare(Square square)
{
    return (7 - rankOf(square)) * 8 + fileOf(square);
}

// Codes passed to the event callback. 1..11 and 22 come from the driver,
// 12..27 from the recognition.
enum Code : int {
    None = 0,
    BoardChanged = 1,
    ClockChanged = 2,
    Silence = 3, // no complete message for more than 5 s
    LinkLost = 4, // the port went away (unplugged, the other end closed)
    VersionChanged = 5,
    TrademarkChanged = 6,
    SerialNumberChanged = 7,
    BusAddressChanged = 8,
    StoredMovesChanged = 9,
    BoardStable = 10, // 500 ms after the last board change
    Overflow = 11, // the receive buffer filled up; reading paused until it drained
    ResultWhiteWins = 12,
    ResultBlackWins = 13,
    ResultDraw = 14,
    StartingPosition = 15,
    SetupRotated = 16,
    NewPositionWhiteToMove = 17,
    NewPositionBlackToMove = 18,
    WhiteMoveNow = 19,
    BlackMoveNow = 20,
    SetupEntered = 21,
    MessageText = 22, // an opening failure, with its text
    BlackClockTimeChanged = 23,
    WhiteClockTimeChanged = 24,
    BlackStoppedClock = 25,
    WhiteStoppedClock = 26,
    RandomFischerStart = 27,
};

// Internal result of the receive machine: a message is incomplete.
inline constexpr int Incomplete = 99;

// The event's name as the protocol documentation spells it ("BOARDPOSITIONCHANGED").
const char* codeName(int code);

} // namespace qm::dgt
