/*
 * Keeps a chess position in step across four views: the per-type and per-colour bitboards, the
 * occupancy, the mailbox and the Zobrist key. All piece changes go through put and remove, which
 * update all four together. setFromFen parses into a scratch board and copies it over only after
 * every check passes, and fen writes the same format back. generate produces pseudo-legal moves,
 * make applies one and reports whether the mover's king is left attacked, and isLegal,
 * isPseudoLegal and parseMove are built on those two. seeAtLeast judges captures by the exchange
 * sequence on one square.
 */
#include "engines/quill/Board.h"

#include <cctype>
#include <cstring>
#include <mutex>

namespace quill {

namespace zobrist {
// Filled by initZobrist, so changing its seed or fill order changes every key.
std::uint64_t Piece[12][64];
std::uint64_t Castling[16];
std::uint64_t EnPassantFile[8];
std::uint64_t Side;
} // namespace zobrist

namespace {

// A fixed-seed counter-and-mix generator, so the keys are the same on every run.
void initZobrist()
{
    std::uint64_t s = 0x1234567887654321ULL;
    auto next = [&s] {
        s += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    for (auto& p : zobrist::Piece)
        for (auto& k : p)
            k = next();
    for (auto& k : zobrist::Castling)
        k = next();
    for (auto& k : zobrist::EnPassantFile)
        k = next();
    zobrist::Side = next();
}

// Castling rights that survive a move touching each square.
int g_castleMask[64];

void initAll()
{
    {
        initBitboards();
        initZobrist();
        for (int& m : g_castleMask)
            m = 15;
        // Any move from or onto e1 clears both White rights, while a1 and h1 each clear one. make
        // ANDs the masks of both squares, so capturing a rook on its home square also drops that
        // right. Example: rights 15 and a king move from e1 leave 15 & 12 = 12.
        g_castleMask[4] = 15 & ~(WhiteShort | WhiteLong);
        g_castleMask[0] = 15 & ~WhiteLong;
        g_castleMask[7] = 15 & ~WhiteShort;
        g_castleMask[60] = 15 & ~(BlackShort | BlackLong);
        g_castleMask[56] = 15 & ~BlackLong;
        g_castleMask[63] = 15 & ~BlackShort;
    }
}

// Index order matches pieceOf (White pawn to king 0-5, Black 6-11); the table serves both reading
// and writing FEN letters.
const char PieceLetters[] = "PNBRQKpnbrqk";

} // namespace

void initEngineTables()
{
    static std::once_flag once;
    std::call_once(once, initAll);
}

void Board::clear()
{
    initEngineTables();
    // Empties the board: White to move, no castling rights, no en passant. NoPiece fits in a byte,
    // so memset can fill the mailbox.
    std::memset(byType, 0, sizeof byType);
    byColour[0] = byColour[1] = occupied = 0;
    std::memset(mailbox, NoPiece, sizeof mailbox);
    side = White;
    castling = 0;
    enPassant = -1;
    halfMoves = 0;
    fullMoves = 1;
    key = 0;
}

// sq must be empty: the bits are ORed in, the mailbox is overwritten, and the key XOR assumes no
// piece term was present.
void Board::put(int piece, int sq)
{
    int c = colourOfPiece(piece), t = typeOfPiece(piece);
    byType[c][t] |= bit(sq);
    byColour[c] |= bit(sq);
    occupied |= bit(sq);
    mailbox[sq] = std::uint8_t(piece);
    key ^= zobrist::Piece[piece][sq];
}

// sq must hold a piece; reading NoPiece here would give colour 2, which is outside byType and
// byColour.
void Board::remove(int sq)
{
    int piece = mailbox[sq];
    int c = colourOfPiece(piece), t = typeOfPiece(piece);
    byType[c][t] &= ~bit(sq);
    byColour[c] &= ~bit(sq);
    occupied &= ~bit(sq);
    mailbox[sq] = NoPiece;
    key ^= zobrist::Piece[piece][sq];
}

// Rebuilds the key from scratch from the same terms make keeps up to date by XOR. These are each
// piece, the Castling entry for the current rights (even 0), the en-passant file only when one is
// set, and Side when Black is to move.
void Board::computeKey()
{
    key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (mailbox[sq] != NoPiece)
            key ^= zobrist::Piece[mailbox[sq]][sq];
    key ^= zobrist::Castling[castling];
    if (enPassant >= 0)
        key ^= zobrist::EnPassantFile[fileOf(enPassant)];
    if (side == Black)
        key ^= zobrist::Side;
}

void Board::setStart()
{
    setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

// Everything is parsed into b, so any false return leaves this board untouched.
bool Board::setFromFen(std::string_view fen)
{
    Board b;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < fen.size() && fen[i] == ' ')
            ++i;
    };
    skipSpaces();
    int rank = 7, file = 0;
    // Reads the board field from rank 8 down to rank 1 and file a to h, with digits skipping empty
    // squares. Each '/' requires exactly eight files on the rank before it.
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        char ch = fen[i];
        if (ch == '/') {
            if (file != 8 || rank == 0)
                return false;
            --rank;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            file += ch - '0';
            if (file > 8)
                return false;
        } else {
            const char* p = std::strchr(PieceLetters, ch);
            // strchr also finds the terminating NUL, so ch == 0 has to be rejected separately.
            if (!p || !ch || file > 7)
                return false;
            b.put(int(p - PieceLetters), rank * 8 + file);
            ++file;
        }
    }
    if (rank != 0 || file != 8)
        return false;
    skipSpaces();
    // The side field is optional; when it is missing, White moves.
    if (i < fen.size()) {
        if (fen[i] == 'b')
            b.side = Black;
        else if (fen[i] != 'w')
            return false;
        ++i;
    }
    skipSpaces();
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        switch (fen[i]) {
        case 'K':
            b.castling |= WhiteShort;
            break;
        case 'Q':
            b.castling |= WhiteLong;
            break;
        case 'k':
            b.castling |= BlackShort;
            break;
        case 'q':
            b.castling |= BlackLong;
            break;
        case '-':
            break;
        default:
            return false;
        }
    }
    skipSpaces();
    // Only a file letter followed by 3 or 6 is read as a square; for example, e6 gives 5 * 8 + 4 =
    // 44.
    if (i + 1 < fen.size() && fen[i] >= 'a' && fen[i] <= 'h' && (fen[i + 1] == '3' || fen[i + 1] == '6')) {
        b.enPassant = (fen[i + 1] - '1') * 8 + (fen[i] - 'a');
        i += 2;
    } else if (i < fen.size() && fen[i] == '-') {
        ++i;
    }
    skipSpaces();
    int numbers[2] = {0, 1};
    // Reads up to two numbers, the halfmove clock then the move number. A missing one keeps 0 or
    // 1, a move number of 0 becomes 1, and reading a value stops once it reaches 100000.
    for (int n = 0; n < 2; ++n) {
        if (i >= fen.size() || !std::isdigit(static_cast<unsigned char>(fen[i])))
            break;
        int v = 0;
        while (i < fen.size() && std::isdigit(static_cast<unsigned char>(fen[i])) && v < 100000)
            v = v * 10 + (fen[i++] - '0');
        numbers[n] = v;
        skipSpaces();
    }
    b.halfMoves = numbers[0];
    b.fullMoves = numbers[1] > 0 ? numbers[1] : 1;

    if (popCount(b.byType[White][King]) != 1 || popCount(b.byType[Black][King]) != 1)
        return false;
    if ((b.byType[White][Pawn] | b.byType[Black][Pawn]) & (rankMask(0) | rankMask(7)))
        return false;
    // Rights without king and rook at home are dropped rather than trusted.
    if (b.mailbox[4] != pieceOf(White, King))
        b.castling &= ~(WhiteShort | WhiteLong);
    if (b.mailbox[7] != pieceOf(White, Rook))
        b.castling &= ~WhiteShort;
    if (b.mailbox[0] != pieceOf(White, Rook))
        b.castling &= ~WhiteLong;
    if (b.mailbox[60] != pieceOf(Black, King))
        b.castling &= ~(BlackShort | BlackLong);
    if (b.mailbox[63] != pieceOf(Black, Rook))
        b.castling &= ~BlackShort;
    if (b.mailbox[56] != pieceOf(Black, Rook))
        b.castling &= ~BlackLong;
    if (b.enPassant >= 0) {
        // With White to move and e6 (44), the square behind is e5 (36), which must hold a Black
        // pawn, and a White pawn must stand on d5 or f5.
        int behind = b.side == White ? b.enPassant - 8 : b.enPassant + 8;
        // Kept only when a pawn can take, as make() does.
        if (rankOf(b.enPassant) != (b.side == White ? 5 : 2) || b.mailbox[behind] != pieceOf(b.side ^ 1, Pawn)
            || !(PawnAttacks[b.side ^ 1][b.enPassant] & b.byType[b.side][Pawn]))
            b.enPassant = -1;
    }
    // The side that just moved may not be left in check, since the side to move could then take
    // its king.
    if (b.isAttacked(b.kingSquare(b.side ^ 1), b.side))
        return false;
    b.computeKey();
    *this = b;
    return true;
}

// Runs of empty squares are written as one digit. Castling rights follow in KQkq order, or '-'
// when there are none.
std::string Board::fen() const
{
    std::string out;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            int p = mailbox[r * 8 + f];
            if (p == NoPiece) {
                ++empty;
                continue;
            }
            if (empty)
                out += char('0' + empty);
            empty = 0;
            out += PieceLetters[p];
        }
        if (empty)
            out += char('0' + empty);
        if (r)
            out += '/';
    }
    out += side == White ? " w " : " b ";
    if (!castling)
        out += '-';
    if (castling & WhiteShort)
        out += 'K';
    if (castling & WhiteLong)
        out += 'Q';
    if (castling & BlackShort)
        out += 'k';
    if (castling & BlackLong)
        out += 'q';
    out += ' ';
    if (enPassant >= 0) {
        out += char('a' + fileOf(enPassant));
        out += char('1' + rankOf(enPassant));
    } else {
        out += '-';
    }
    out += ' ' + std::to_string(halfMoves) + ' ' + std::to_string(fullMoves);
    return out;
}

// Returns attackers of both colours. White pawns attacking sq are found by reverse lookup: they
// stand on the squares a Black pawn on sq would attack. Sliders use occ, but the piece sets are
// not masked by it, so callers that take pieces out of occ must mask the result, as seeAtLeast
// does.
Bitboard Board::attackersTo(int sq, Bitboard occ) const
{
    return (PawnAttacks[Black][sq] & byType[White][Pawn]) | (PawnAttacks[White][sq] & byType[Black][Pawn])
        | (KnightAttacks[sq] & (byType[White][Knight] | byType[Black][Knight]))
        | (KingAttacks[sq] & (byType[White][King] | byType[Black][King]))
        | (bishopAttacks(sq, occ)
            & (byType[White][Bishop] | byType[Black][Bishop] | byType[White][Queen] | byType[Black][Queen]))
        | (rookAttacks(sq, occ)
            & (byType[White][Rook] | byType[Black][Rook] | byType[White][Queen] | byType[Black][Queen]));
}

// Runs the cheapest tests first and skips the slider lookups when the side has no such pieces.
bool Board::isAttacked(int sq, int by) const
{
    if (PawnAttacks[by ^ 1][sq] & byType[by][Pawn])
        return true;
    if (KnightAttacks[sq] & byType[by][Knight])
        return true;
    if (KingAttacks[sq] & byType[by][King])
        return true;
    Bitboard diag = byType[by][Bishop] | byType[by][Queen];
    if (diag && (bishopAttacks(sq, occupied) & diag))
        return true;
    Bitboard line = byType[by][Rook] | byType[by][Queen];
    return line && (rookAttacks(sq, occupied) & line);
}

void Board::generate(MoveList& list, bool capturesOnly) const
{
    const int us = side, them = side ^ 1;
    const Bitboard own = byColour[us], enemy = byColour[them];
    // In full generation, any square without an own piece is a target, whether empty or
    // enemy-held.
    const Bitboard targets = capturesOnly ? enemy : ~own;

    // Pawns.
    const Bitboard pawns = byType[us][Pawn];
    const int up = us == White ? 8 : -8;
    const Bitboard promoRank = us == White ? rankMask(7) : rankMask(0);
    const Bitboard doubleRank = us == White ? rankMask(3) : rankMask(4);
    // single holds one-step pushes onto empty squares. dbl pushes those again and keeps only the
    // fourth rank from the mover's side, e.g. e2 (12) to e3 (20) to e4 (28).
    Bitboard single = (us == White ? pawns << 8 : pawns >> 8) & ~occupied;
    Bitboard dbl = (us == White ? single << 8 : single >> 8) & ~occupied & doubleRank;
    // Queen first; the three underpromotions are added only when all is set.
    auto addPromotions = [&list](int from, int to, bool all) {
        list.push(makeMove(from, to, Promotion, Queen));
        if (all) {
            list.push(makeMove(from, to, Promotion, Knight));
            list.push(makeMove(from, to, Promotion, Rook));
            list.push(makeMove(from, to, Promotion, Bishop));
        }
    };
    for (Bitboard b = single & promoRank; b;) {
        int to = popLsb(b);
        // Push promotions count as tactical, but in captures-only mode only the queen promotion is
        // added.
        addPromotions(to - up, to, !capturesOnly);
    }
    if (!capturesOnly) {
        for (Bitboard b = single & ~promoRank; b;) {
            int to = popLsb(b);
            list.push(makeMove(to - up, to));
        }
        for (Bitboard b = dbl; b;) {
            int to = popLsb(b);
            list.push(makeMove(to - 2 * up, to));
        }
    }
    for (Bitboard b = pawns; b;) {
        int from = popLsb(b);
        Bitboard caps = PawnAttacks[us][from] & enemy;
        while (caps) {
            int to = popLsb(caps);
            // Capture promotions always get all four pieces, even in captures-only mode.
            if (bit(to) & promoRank)
                addPromotions(from, to, true);
            else
                list.push(makeMove(from, to));
        }
        if (enPassant >= 0 && (PawnAttacks[us][from] & bit(enPassant)))
            list.push(makeMove(from, enPassant, EnPassant));
    }

    // Pieces.
    for (int type = Knight; type <= King; ++type) {
        // type runs from Knight to King, and King falls to the default branch of the switch.
        for (Bitboard b = byType[us][type]; b;) {
            int from = popLsb(b);
            Bitboard att;
            switch (type) {
            case Knight:
                att = KnightAttacks[from];
                break;
            case Bishop:
                att = bishopAttacks(from, occupied);
                break;
            case Rook:
                att = rookAttacks(from, occupied);
                break;
            case Queen:
                att = queenAttacks(from, occupied);
                break;
            default:
                att = KingAttacks[from];
                break;
            }
            for (att &= targets; att;)
                list.push(makeMove(from, popLsb(att)));
        }
    }

    // Castling: the squares between free, the king not in check and not
    // passing an attacked square (the target square is checked by make).
    if (!capturesOnly && castling) {
        const int k = us == White ? 4 : 60;
        const int shortRight = us == White ? WhiteShort : BlackShort;
        const int longRight = us == White ? WhiteLong : BlackLong;
        if ((castling & (shortRight | longRight)) && !isAttacked(k, them)) {
            // Short castling needs the two squares beside the king empty and the first of them
            // unattacked. Long castling needs the three squares toward the rook empty and the one
            // beside the king unattacked.
            if ((castling & shortRight) && !(occupied & (bit(k + 1) | bit(k + 2))) && !isAttacked(k + 1, them))
                list.push(makeMove(k, k + 2, Castling));
            if ((castling & longRight) && !(occupied & (bit(k - 1) | bit(k - 2) | bit(k - 3)))
                && !isAttacked(k - 1, them))
                list.push(makeMove(k, k - 2, Castling));
        }
    }
}

bool Board::make(Move m)
{
    const int from = moveFrom(m), to = moveTo(m), kind = moveKind(m);
    const int us = side, them = side ^ 1;
    const int piece = mailbox[from];
    // Read before any change, because for en passant the target square is empty and the captured
    // pawn is implied.
    const int captured = kind == EnPassant ? pieceOf(them, Pawn) : mailbox[to];

    // The old castling and en-passant terms leave the key first; the new ones are added after both
    // may have changed.
    key ^= zobrist::Castling[castling];
    if (enPassant >= 0)
        key ^= zobrist::EnPassantFile[fileOf(enPassant)];
    enPassant = -1;
    ++halfMoves;

    if (kind == EnPassant) {
        // Captured pieces are removed first and then the mover, so put never lands on an occupied
        // square.
        remove(us == White ? to - 8 : to + 8);
    } else if (captured != NoPiece) {
        remove(to);
    }
    if (captured != NoPiece || typeOfPiece(piece) == Pawn)
        halfMoves = 0;
    remove(from);
    put(kind == Promotion ? pieceOf(us, movePromotion(m)) : piece, to);

    if (kind == Castling) {
        // From e1 (4), short castling moves the rook from h1 (7) to f1 (5), and long castling from
        // a1 (0) to d1 (3). The same offsets hold from e8 (60).
        int rookFrom = to > from ? from + 3 : from - 4;
        int rookTo = to > from ? from + 1 : from - 1;
        remove(rookFrom);
        put(pieceOf(us, Rook), rookTo);
    }
    // to ^ from is 16 only when the squares differ in bit 4 alone, which is exactly the two-rank
    // step. passed is the square between, e.g. e2 (12) and e4 (28) give e3 (20).
    if (typeOfPiece(piece) == Pawn && (to ^ from) == 16) {
        int passed = (from + to) / 2;
        // Kept only when an enemy pawn could take, so that equal positions hash equal.
        if (PawnAttacks[us][passed] & byType[them][Pawn])
            enPassant = passed;
    }
    // Masks for both squares are applied, covering a king or rook moving away and a rook captured
    // at home.
    castling &= g_castleMask[from] & g_castleMask[to];
    key ^= zobrist::Castling[castling];
    if (enPassant >= 0)
        key ^= zobrist::EnPassantFile[fileOf(enPassant)];
    side = them;
    key ^= zobrist::Side;
    if (us == Black)
        ++fullMoves;
    // Runs last against the updated occupancy, so pins, discovered attacks and an attacked
    // castling landing square all count.
    return !isAttacked(kingSquare(us), them);
}

// Passes the turn by clearing en passant and flipping the side, with their key terms. Castling
// rights and fullMoves stay as they are.
void Board::makeNull()
{
    if (enPassant >= 0)
        key ^= zobrist::EnPassantFile[fileOf(enPassant)];
    enPassant = -1;
    ++halfMoves;
    side ^= 1;
    key ^= zobrist::Side;
}

bool Board::isLegal(Move m) const
{
    // make runs on a copy, so this board is unchanged; the move must be pseudo-legal here, as make
    // assumes.
    Board copy = *this;
    return copy.make(m);
}

bool Board::isPseudoLegal(Move m) const
{
    // Cheap filters come first: the from square must hold a piece of the side to move, and the
    // target must not hold an own piece.
    if (m == NoMove)
        return false;
    const int from = moveFrom(m), to = moveTo(m), kind = moveKind(m);
    const int piece = mailbox[from];
    if (piece == NoPiece || colourOfPiece(piece) != side || (byColour[side] & bit(to)))
        return false;
    const int type = typeOfPiece(piece);
    if (kind != Normal || type == Pawn) {
        // Rare kinds and pawns: compare with the generated list.
        MoveList list;
        generate(list, false);
        for (int i = 0; i < list.count; ++i)
            if (list.moves[i] == m)
                return true;
        return false;
    }
    // makeMove's default leaves these bits 0 on normal moves, so a move with them set matches
    // nothing generate makes.
    if (((m >> 12) & 3) != 0)
        return false; // a promotion field on an ordinary move
    // Sliders use the current occupancy, so a blocked path fails. Castling is its own kind and
    // never reaches the King case.
    switch (type) {
    case Knight:
        return (KnightAttacks[from] & bit(to)) != 0;
    case Bishop:
        return (bishopAttacks(from, occupied) & bit(to)) != 0;
    case Rook:
        return (rookAttacks(from, occupied) & bit(to)) != 0;
    case Queen:
        return (queenAttacks(from, occupied) & bit(to)) != 0;
    default:
        return (KingAttacks[from] & bit(to)) != 0;
    }
}

// Uses the swap algorithm. swap is the margin the side to move must beat and is rebuilt at each
// capture; result flips as each side recaptures, and the loop ends when the next capture cannot
// pay. Example with threshold 0: a knight (320) taking a pawn (100) gives swap 100, then 320 - 100
// = 220. A defending pawn recaptures, so result becomes 0 and swap = 100 - 220 = -120 < 0 ends the
// loop, giving false.
bool Board::seeAtLeast(Move m, int threshold) const
{
    static const int Value[6] = {100, 320, 330, 500, 950, 20000};
    if (moveKind(m) != Normal)
        return threshold <= 0;
    const int from = moveFrom(m), to = moveTo(m);
    int swap = (mailbox[to] == NoPiece ? 0 : Value[typeOfPiece(mailbox[to])]) - threshold;
    // Even winning the target for free falls short of the threshold.
    if (swap < 0)
        return false;
    swap = Value[typeOfPiece(mailbox[from])] - swap;
    // Even losing the capturing piece still meets the threshold.
    if (swap <= 0)
        return true;
    // The mover leaves its square, which can open lines from sliders behind it.
    Bitboard occ = occupied ^ bit(from) ^ bit(to);
    int stm = side;
    Bitboard attackers = attackersTo(to, occ);
    const Bitboard diag = byType[0][Bishop] | byType[1][Bishop] | byType[0][Queen] | byType[1][Queen];
    const Bitboard line = byType[0][Rook] | byType[1][Rook] | byType[0][Queen] | byType[1][Queen];
    int result = 1;
    for (;;) {
        stm ^= 1;
        // Pieces already used are out of occ; this mask drops them, since attackersTo does not.
        attackers &= occ;
        Bitboard mine = attackers & byColour[stm];
        if (!mine)
            break;
        result ^= 1;
        int type = Pawn;
        // The cheapest attacker of the side to move captures next.
        for (; type <= King; ++type)
            if (mine & byType[stm][type])
                break;
        // A king may recapture only when the other side has no attacker left; otherwise that
        // capture is illegal, so the result flips back.
        if (type == King)
            return (attackers & byColour[stm ^ 1]) ? result ^ 1 : result;
        swap = Value[type] - swap;
        if (swap < result)
            break;
        // Removes the used attacker and adds any slider it uncovered: pawns, bishops and queens
        // can open diagonals, and rooks and queens can open ranks and files.
        occ ^= bit(lsb(mine & byType[stm][type]));
        if (type == Pawn || type == Bishop || type == Queen)
            attackers |= bishopAttacks(to, occ) & diag;
        if (type == Rook || type == Queen)
            attackers |= rookAttacks(to, occ) & line;
    }
    return result != 0;
}

// NoMove prints as 0000. Promotions append n, b, r or q, indexed from Knight.
std::string Board::moveText(Move m)
{
    if (m == NoMove)
        return "0000";
    std::string s;
    s += char('a' + fileOf(moveFrom(m)));
    s += char('1' + rankOf(moveFrom(m)));
    s += char('a' + fileOf(moveTo(m)));
    s += char('1' + rankOf(moveTo(m)));
    if (moveKind(m) == Promotion)
        s += "nbrq"[movePromotion(m) - Knight];
    return s;
}

// Reads four coordinate characters and an optional promotion letter; a space may end the move, and
// any other extra character rejects it. Matching against the generated list gives castling and en
// passant their kinds, and a match that leaves the king attacked gives NoMove.
Move Board::parseMove(std::string_view text) const
{
    if (text.size() < 4)
        return NoMove;
    auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    int ff = lower(text[0]) - 'a', fr = text[1] - '1', tf = lower(text[2]) - 'a', tr = text[3] - '1';
    if (ff < 0 || ff > 7 || fr < 0 || fr > 7 || tf < 0 || tf > 7 || tr < 0 || tr > 7)
        return NoMove;
    int promo = NoType;
    if (text.size() >= 5 && text[4] != ' ') {
        switch (lower(text[4])) {
        case 'n':
            promo = Knight;
            break;
        case 'b':
            promo = Bishop;
            break;
        case 'r':
            promo = Rook;
            break;
        case 'q':
            promo = Queen;
            break;
        default:
            return NoMove;
        }
        if (text.size() > 5 && text[5] != ' ')
            return NoMove;
    } else if (text.size() > 4 && text[4] != ' ') {
        return NoMove;
    }
    const int from = fr * 8 + ff, to = tr * 8 + tf;
    MoveList list;
    generate(list, false);
    for (int i = 0; i < list.count; ++i) {
        Move m = list.moves[i];
        if (moveFrom(m) != from || moveTo(m) != to)
            continue;
        // A promotion letter is required exactly when the generated move promotes, so e7e8 alone
        // matches no promotion.
        if ((moveKind(m) == Promotion) != (promo != NoType))
            continue;
        if (moveKind(m) == Promotion && movePromotion(m) != promo)
            continue;
        return isLegal(m) ? m : NoMove;
    }
    return NoMove;
}

} // namespace quill
