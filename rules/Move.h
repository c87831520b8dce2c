#pragma once
// CMove: the four-byte move value used everywhere.
//
// Bytes in order: from, piece (what stands on the destination afterwards:
// the mover, or for a promotion the new piece), to, flags. Flags: the low
// four bits hold the captured piece code (7 when nothing is captured, the
// pawn for an en-passant capture); 16 promotion, 32 castling, 64 en passant,
// 128 capture. As a little-endian 32-bit value from is the low byte.

#include "rules/Assert.h"
#include "rules/Piece.h"

#include <cstdint>
#include <cstring>

namespace qm {

enum MoveFlag : std::uint8_t {
    CapturedMask = 15,
    PromotionFlag = 16,
    CastlingFlag = 32,
    EnPassantFlag = 64,
    CaptureFlag = 128,
};
static_assert(CapturedMask == 0x0F && PromotionFlag == 0x10 && CastlingFlag == 0x20 && EnPassantFlag == 0x40
    && CaptureFlag == 0x80);

// The flags of the moves whose flags are fixed: castling captures nothing, an
// en-passant capture takes the enemy pawn.
inline constexpr std::uint8_t CastlingFlags = CastlingFlag | PieceCode(Empty);
inline constexpr std::uint8_t WhiteEnPassantFlags = CaptureFlag | EnPassantFlag | PieceCode(BlackPawn);
inline constexpr std::uint8_t BlackEnPassantFlags = CaptureFlag | EnPassantFlag | PieceCode(WhitePawn);
static_assert(CastlingFlags == 39 && WhiteEnPassantFlags == 204 && BlackEnPassantFlags == 196);

struct CMove {
    Square from = NoSquare;
    PieceCode piece = NoPieceCode;
    Square to = NoSquare;
    std::uint8_t flags = NoPieceCode;

    constexpr CMove() = default;
    constexpr CMove(Square f, PieceCode p, Square t, std::uint8_t fl)
        : from(f)
        , piece(p)
        , to(t)
        , flags(fl)
    {
    }

    constexpr bool isCapture() const { return (flags & CaptureFlag) != 0; }
    constexpr bool isPromotion() const { return (flags & PromotionFlag) != 0; }
    constexpr bool isCastling() const { return (flags & CastlingFlag) != 0; }
    constexpr bool isEnPassant() const { return (flags & EnPassantFlag) != 0; }
    constexpr PieceCode captured() const { return flags & CapturedMask; }
    // Quiet moves advance the half-move clock: no capture, promotion,
    // castling or en-passant bit, and not a pawn move.
    constexpr bool isQuiet() const { return flags < PromotionFlag && typeOf(piece) != Pawn; }

    // The 32-bit little-endian value: from is the low byte.
    constexpr std::uint32_t value() const
    {
        return std::uint32_t(from) | std::uint32_t(piece) << 8 | std::uint32_t(to) << 16 | std::uint32_t(flags) << 24;
    }
    static constexpr CMove fromValue(std::uint32_t v)
    {
        return CMove(Square(v), PieceCode(v >> 8), Square(v >> 16), std::uint8_t(v >> 24));
    }

    friend constexpr bool operator==(const CMove&, const CMove&) = default;
};
static_assert(sizeof(CMove) == 4);

inline constexpr CMove NullMove{sq::a1, WhiteKing, sq::a1, 0};
inline constexpr CMove NoMove{OffBoardSquare, OffBoard, OffBoardSquare, OffBoard};
inline constexpr CMove AmbiguousMove{sq::a1, OffBoard, sq::a1, OffBoard};
inline constexpr CMove DefaultMove{NoSquare, NoPieceCode, NoSquare, NoPieceCode};
inline constexpr CMove WhiteShortCastling{sq::e1, WhiteKing, sq::g1, CastlingFlags};
inline constexpr CMove WhiteLongCastling{sq::e1, WhiteKing, sq::c1, CastlingFlags};
inline constexpr CMove BlackShortCastling{sq::e8, BlackKing, sq::g8, CastlingFlags};
inline constexpr CMove BlackLongCastling{sq::e8, BlackKing, sq::c8, CastlingFlags};
// These values are stored in books and compared with engine output: keep them exact.
static_assert(NullMove.value() == 0 && NoMove.value() == 0x06880688u && AmbiguousMove.value() == 0x06000600u);
static_assert(DefaultMove.value() == 0x0E780E78u && CMove().value() == DefaultMove.value());
static_assert(WhiteShortCastling.value() == 0x27600040u && WhiteLongCastling.value() == 0x27200040u);
static_assert(BlackShortCastling.value() == 0x27670847u && BlackLongCastling.value() == 0x27270847u);

// A caller-owned list of moves with a count. Room for 256 moves: enough for
// every position of a game (one piece needs at most 32), but not for every
// board a FEN text can describe. The generators stop at the last slot and
// set overflowed, so such a board gives the first 256 moves in order and
// says so; push() is for callers that know the room is there. Empty slots
// hold the default move value; a scratch list made with
// CMoveList(CMoveList::Scratch) skips filling them, for the generator's
// inner loops.
struct CMoveList {
    static constexpr int Capacity = 256;
    enum ScratchTag { Scratch };
    union {
        CMove moves[Capacity];
    };
    int count = 0;
    bool overflowed = false; // a generator had more moves than room

    CMoveList()
    {
        for (CMove& m : moves)
            m = DefaultMove;
    }
    explicit CMoveList(ScratchTag) { }

    void clear()
    {
        count = 0;
        overflowed = false;
    }
    void push(CMove move)
    {
        QM_ASSERT(count < Capacity);
        moves[count++] = move;
    }
    CMove operator[](int i) const
    {
        QM_ASSERT(i >= 0 && i < count);
        return moves[i];
    }
    const CMove* begin() const { return moves; }
    const CMove* end() const { return moves + count; }
    int size() const { return count; }
    bool empty() const { return count == 0; }
};

} // namespace qm
