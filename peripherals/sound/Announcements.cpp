/*
 * Builds lists of word names that announce a move and the game state after it. moveFullWords
 * spells a move from the CMove alone. In Brief mode, moveWords reads the SAN text to decide how
 * much of the from-square to say, then adds the promotion piece and "EnPassant" as the full form
 * does. gameStateWords asks getGameState about the position after the move. allAnnouncementWords
 * gathers every word these can produce into a list built once.
 */
#include "peripherals/sound/Announcements.h"

#include "rules/GameEnd.h"

namespace qm {

namespace {

constexpr std::string_view ShortCastlingWord = "0-0";
constexpr std::string_view LongCastlingWord = "0-0-0";
constexpr std::string_view TakesWord = "Takes";
constexpr std::string_view EnPassantWord = "EnPassant";
constexpr std::string_view CheckmateWord = "Checkmate";
constexpr std::string_view StalemateWord = "Stalemate";
constexpr std::string_view DrawWord = "Drawoffer";
constexpr std::string_view CheckWord = "Check";

// A move with either square off the board gets no words from any public function here.
bool movesOnBoard(CMove move)
{
    return onBoard(move.from) && onBoard(move.to);
}

std::string fileWord(Square square)
{
    // File 4 gives 'E', so "Efrom"; the suffix is "from" for a to-square as well.
    return std::string(1, char('A' + fileOf(square))) + "from";
}

std::string rankWord(Square square, bool from)
{
    // Rank 3 gives '4', so "4to", or "4from" when `from` is set.
    return std::string(1, char('1' + rankOf(square))) + (from ? "from" : "to");
}

void appendPiece(Words& out, PieceCode code)
{
    // pieceWord gives "" for empty, off-board and out-of-range codes, so nothing is appended for
    // them.
    const std::string_view word = pieceWord(code);
    if (!word.empty())
        out.emplace_back(word);
}

// Castling by where the king goes: the g-file is the short side.
std::string castlingWord(CMove move)
{
    // A king going to g1 or g8 is short castling; any other target file is read as long castling.
    return std::string(fileOf(move.to) == fileOf(sq::g1) ? ShortCastlingWord : LongCastlingWord);
}

// The piece promoted to and "EnPassant": said after the squares in every mode.
void appendMoveSuffix(Words& out, CMove move)
{
    // On a promotion move.piece holds the promoted piece, so it is said here after the squares;
    // moveFullWords names a pawn at the start instead.
    if (move.isPromotion())
        appendPiece(out, move.piece);
    if (move.isEnPassant())
        out.emplace_back(EnPassantWord);
}

bool isPieceLetter(char c)
{
    return c == 'K' || c == 'Q' || c == 'R' || c == 'B' || c == 'N' || c == 'P';
}
bool isFileLetter(char c)
{
    return c >= 'a' && c <= 'h';
}
bool isRankDigit(char c)
{
    return c >= '1' && c <= '8';
}

// Brief: the words the SAN text gives, without the suffix.
void appendBriefWords(Words& out, CMove move, std::string_view san)
{
    // Keeps only letters and digits: "Nbxd2+" becomes "Nbd2", "exd5" becomes "ed5", "e8=Q" becomes
    // "e8Q".
    std::string text;
    for (char c : san)
        if (c != ' ' && c != 'x' && c != '+' && c != '#' && c != '=' && c != '-')
            text += c;
    if (text.empty())
        return;
    if (isPieceLetter(text[0])) {
        out.emplace_back(pieceWord(typeOf(move.isPromotion() ? PieceCode(Pawn) : move.piece)));
        // The last rank digit of a piece move is the target rank, so its index tells how much
        // comes before it: "Nd2" 2 (no disambiguation), "Nbd2" or "R1e2" 3, "Qh4e1" 4.
        std::size_t lastRank = std::string::npos;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (isRankDigit(text[i]))
                lastRank = i;
        if (lastRank == 3) { // one disambiguating character: "Nbd2", "R1e2"
            // A file letter after the piece means the file is the disambiguator ("Bfrom");
            // otherwise it is the rank ("1from").
            out.push_back(isFileLetter(text[1]) ? fileWord(move.from) : rankWord(move.from, true));
        } else if (lastRank == 4) { // the whole from-square: "Qh4e1"
            appendSquareWords(out, move.from, true);
        }
        if (move.isCapture())
            out.emplace_back(TakesWord);
        appendSquareWords(out, move.to, false);
    } else if (isFileLetter(text[0]) && text.size() >= 2) {
        if (isFileLetter(text[1])) { // a pawn capture: "ed5"
            out.push_back(fileWord(move.from));
            out.emplace_back(TakesWord);
        }
        appendSquareWords(out, move.to, false);
    }
}

} // namespace

AnnounceMode announceModeFromSetting(int value)
{
    // Any value outside 0..3, such as 4 or -1, turns announcing off.
    return value >= 0 && value <= 3 ? AnnounceMode(value) : AnnounceMode::Off;
}

void appendSquareWords(Words& out, Square square, bool from)
{
    out.push_back(fileWord(square));
    out.push_back(rankWord(square, from));
}

std::string_view pieceWord(PieceCode code)
{
    // Codes from 14 up, OffBoard and Empty are rejected before typeOf; a type outside the six
    // listed also falls through to "".
    if (code >= 14 || code == OffBoard || code == Empty)
        return {};
    switch (PieceType(typeOf(code))) {
    case King:
        return "King";
    case Queen:
        return "Queen";
    case Rook:
        return "Rook";
    case Bishop:
        return "Bishop";
    case Knight:
        return "Knight";
    case Pawn:
        return "Pawn";
    }
    return {};
}

Words moveFullWords(CMove move, AnnounceMode mode)
{
    Words out;
    if (mode == AnnounceMode::Off || !movesOnBoard(move))
        return out;
    // Castling is a single word, with no squares and no suffix.
    if (move.isCastling()) {
        out.push_back(castlingWord(move));
        return out;
    }
    // Example: e7 takes on d8 promoting to a queen gives "Pawn Efrom 7from Takes Rook Dfrom 8to
    // Queen" when a rook is captured.
    appendPiece(out, move.isPromotion() ? PieceCode(Pawn) : move.piece);
    appendSquareWords(out, move.from, true);
    if (move.isCapture()) {
        out.emplace_back(TakesWord);
        appendPiece(out, move.captured());
    }
    appendSquareWords(out, move.to, false);
    appendMoveSuffix(out, move);
    return out;
}

Words moveWords(CMove move, std::string_view san, AnnounceMode mode)
{
    // Off, Verbose and All all go to the full form, which returns nothing for Off; castling in
    // Brief mode is also just "0-0" or "0-0-0".
    if (mode != AnnounceMode::Brief || move.isCastling())
        return moveFullWords(move, mode);
    Words out;
    if (!movesOnBoard(move))
        return out;
    appendBriefWords(out, move, san);
    appendMoveSuffix(out, move);
    return out;
}

Words gameStateWords(CMove move, CPosition& after, AnnounceMode mode, bool boardConfigured)
{
    Words out;
    if (mode == AnnounceMode::Off || !movesOnBoard(move))
        return out;
    const CGameState state = getGameState(after);
    if (state.over) {
        // Every game-over status other than checkmate and stalemate is spoken as "Drawoffer".
        switch (state.status) {
        case GameCheckmate:
            out.emplace_back(CheckmateWord);
            break;
        case GameStalemate:
            out.emplace_back(StalemateWord);
            break;
        default:
            out.emplace_back(DrawWord);
            break;
        }
    } else if (boardConfigured && after.isInCheck()) {
        out.emplace_back(CheckWord);
    }
    return out;
}

const Words& allAnnouncementWords()
{
    // A function-local static, so the list is built on the first call only. It holds 8 file words,
    // 16 rank words, 6 pieces and 8 fixed words, 38 in all. File words use rank 0 and rank words
    // file 0, since only that coordinate matters.
    static const Words words = [] {
        Words w;
        for (int file = 0; file < 8; ++file)
            w.push_back(fileWord(makeSquare(file, 0)));
        for (bool from : {true, false})
            for (int rank = 0; rank < 8; ++rank)
                w.push_back(rankWord(makeSquare(0, rank), from));
        for (PieceCode type : {King, Queen, Rook, Bishop, Knight, Pawn})
            w.emplace_back(pieceWord(type));
        for (std::string_view word : {TakesWord, ShortCastlingWord, LongCastlingWord, EnPassantWord, CheckmateWord,
                 StalemateWord, DrawWord, CheckWord})
            w.emplace_back(word);
        return w;
    }();
    return words;
}

} // namespace qm
