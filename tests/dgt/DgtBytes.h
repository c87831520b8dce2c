/*
 * Builds DGT message byte streams for the driver tests. Each message is a header byte with the
 * header bit set, a size split into two 7-bit bytes, then the data. Board dumps and field updates
 * are built from FEN placements through fieldsOf; turned reverses a board, and + joins streams so
 * one feed can carry several messages.
 */
#pragma once
// Byte streams of the DGT protocol for the tests.

#include "peripherals/dgt/DgtProtocol.h"
#include "peripherals/dgt/DgtRecognition.h"
#include "rules/Position.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qm::dgttest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes messageBytes(std::uint8_t id, const Bytes& data)
{
    // The size counts the header as well as the data and is sent as two 7-bit bytes, high part
    // first; for example, a size of 200 goes out as 1 and 72.
    const int size = int(data.size()) + dgt::HeaderSize;
    Bytes b{std::uint8_t(id | dgt::HeaderBit), std::uint8_t(size >> 7), std::uint8_t(size & 127)};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The fields of a FEN placement, as the board sends them the normal way round.
inline DgtFields fieldsOf(std::string_view fen)
{
    CPosition p;
    p.setFromFen(fen);
    DgtFields f{};
    // Each field takes the DGT piece code of the piece on the square that squareOfField gives for
    // it.
    for (int i = 0; i < dgt::FieldCount; ++i)
        f[std::size_t(i)] = dgt::fromPieceCode(p.board[dgt::squareOfField(i)]);
    return f;
}

inline DgtFields turned(const DgtFields& f)
{
    DgtFields t{};
    // Field i gets field 63 - i, so fields 0 and 63 swap places, as do 1 and 62.
    for (int i = 0; i < dgt::FieldCount; ++i)
        t[std::size_t(i)] = f[std::size_t(63 - i)];
    return t;
}

inline Bytes dumpBytes(const DgtFields& f)
{
    return messageBytes(dgt::message::BoardDump, Bytes(f.begin(), f.end()));
}

inline Bytes fieldBytes(int field, std::uint8_t piece)
{
    return messageBytes(dgt::message::FieldUpdate, {std::uint8_t(field), piece});
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace qm::dgttest
