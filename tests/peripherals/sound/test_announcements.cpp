// Which words announce each move in each mode, and the game state after it.
#include "peripherals/sound/Announcements.h"
#include "rules/Notation.h"
#include "rules/Position.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace qm;

namespace {

// The standard starting position, White to move with all castling rights.
constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Joins the words with one space between them and none at the ends, so an empty list gives the
// empty string the Off rows expect.
std::string joined(const Words& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The words of the move `san` in the position after `moves` from `fen`, as
// the game flow speaks them right after the move: the move, then the state.
std::string announce(const char* fen, const char* moves, const char* san, AnnounceMode mode, bool board)
{
    CPosition position;
    position.setFromFen(fen);
    // Plays the space-separated moves first, each read as SAN in the position the previous one
    // left; an empty list leaves the FEN position as it is.
    std::string list = moves;
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find(' ', at);
        if (end == std::string::npos)
            end = list.size();
        const CMove m = readSan(position, list.substr(at, end - at));
        // An unreadable move returns its text instead of failing, so the table comparison fails
        // and shows which token was bad.
        if (m == NoMove)
            return "bad move " + list.substr(at, end - at);
        position.makeMove(m);
        // Skips the space; after the last token at passes the end and the loop stops.
        at = end + 1;
    }
    const CMove move = readSan(position, san);
    if (move == NoMove)
        return std::string("bad move ") + san;
    // The text the game records for the move, with its check sign.
    const std::string recorded = writeSan(position, move);
    // Made only after the SAN is written, because SAN is read against the position before the
    // move; the state words then see the position after it, where check, mate and draws are
    // judged.
    position.makeMove(move);
    Words words = moveWords(move, recorded, mode);
    const Words state = gameStateWords(move, position, mode, board);
    // The state words follow the move words, as the game speaks them.
    words.insert(words.end(), state.begin(), state.end());
    return joined(words);
}

} // namespace

TEST(Announcements, WordsOfEachMoveInEachMode)
{
    // Short aliases for the modes keep the table rows readable.
    constexpr auto Brief = AnnounceMode::Brief;
    constexpr auto Verbose = AnnounceMode::Verbose;
    constexpr auto All = AnnounceMode::All;
    constexpr auto Off = AnnounceMode::Off;
    const char* e5 = "rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 2";
    const char* knights = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
    const char* rooks = "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1";
    const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* promotion = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
    const char* passant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
    // Queens on e4, h4 and h1 can all reach e1, and h4 shares a file with h1 and a rank with e4,
    // so only the whole square h4 names the mover.
    const char* queens = "4k3/8/8/8/4Q2Q/8/8/1K5Q w - - 0 1";
    // Rooks on a1 and h1 both reach d1 along the rank, so the file h alone names the mover.
    const char* fileTwins = "4k3/8/8/8/8/8/K7/R6R w - - 0 1";
    // Each row gives a position, moves to play first, the move to announce, the mode, the board
    // flag and the expected words. The to-square is its file's from-word and its rank's to-word,
    // so e4 is Efrom 4to. Brief drops the word Pawn and the from-square, except a pawn's file when
    // it captures and what is needed to tell pieces apart; Verbose always speaks the whole
    // from-square and names the piece taken. Check comes only with the board flag, while
    // Checkmate, Stalemate and Drawoffer come either way.
    struct Case {
        const char* fen;
        const char* moves;
        const char* san;
        AnnounceMode mode;
        bool board;
        const char* words;
    } cases[] = {
        {Start, "", "e4", Verbose, false, "Pawn Efrom 2from Efrom 4to"},
        {Start, "", "e4", All, false, "Pawn Efrom 2from Efrom 4to"},
        {Start, "", "e4", Brief, false, "Efrom 4to"},
        {Start, "", "e4", Off, true, ""},
        {e5, "", "Nxe5", Verbose, false, "Knight Ffrom 3from Takes Pawn Efrom 5to"},
        {e5, "", "Nxe5", Brief, false, "Knight Takes Efrom 5to"},
        // Disambiguated: by file, by rank, by the whole square.
        {knights, "", "Nbd2", Brief, false, "Knight Bfrom Dfrom 2to"},
        {knights, "", "Nbd2", Verbose, false, "Knight Bfrom 1from Dfrom 2to"},
        {"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", "", "R1a2", Brief, false, "Rook 1from Afrom 2to"},
        {fileTwins, "", "Rhd1", Brief, false, "Rook Hfrom Dfrom 1to"},
        {queens, "", "Qh4e1", Brief, false, "Queen Hfrom 4from Efrom 1to"},
        {queens, "", "Qh4e1", Verbose, false, "Queen Hfrom 4from Efrom 1to"},
        {Start, "e4 d5", "exd5", Brief, false, "Efrom Takes Dfrom 5to"},
        {Start, "e4 d5", "exd5", Verbose, false, "Pawn Efrom 4from Takes Pawn Dfrom 5to"},
        // Castling is one word in every mode.
        {rooks, "", "O-O", Brief, false, "0-0"},
        {rooks, "", "O-O-O", Verbose, false, "0-0-0"},
        {castles, "Kf1", "O-O-O", Brief, false, "0-0-0"},
        {castles, "Kf1", "O-O", All, false, "0-0"},
        // Promotion and en passant end every mode's words.
        {promotion, "", "e8=Q", Brief, false, "Efrom 8to Queen"},
        // A knight is too little to mate with: the game is drawn.
        {promotion, "", "e8=N", Verbose, false, "Pawn Efrom 7from Efrom 8to Knight Drawoffer"},
        {"3r1k2/4P3/8/8/8/8/8/4K3 w - - 0 1", "", "exd8=Q+", Brief, true, "Efrom Takes Dfrom 8to Queen Check"},
        {"3r1k2/4P3/8/8/8/8/8/4K3 w - - 0 1", "", "exd8=Q+", Verbose, false,
            "Pawn Efrom 7from Takes Rook Dfrom 8to Queen"},
        {passant, "", "exd6", Brief, false, "Efrom Takes Dfrom 6to EnPassant"},
        {passant, "", "exd6", Verbose, false, "Pawn Efrom 5from Takes Pawn Dfrom 6to EnPassant"},
        // Check only with a DGT board; the end of the game always.
        {"8/p2k4/8/4p3/8/5N2/8/4K3 w - - 0 1", "", "Nxe5+", Brief, true, "Knight Takes Efrom 5to Check"},
        {"8/p2k4/8/4p3/8/5N2/8/4K3 w - - 0 1", "", "Nxe5+", Brief, false, "Knight Takes Efrom 5to"},
        {"4k3/8/8/4p3/8/5N2/8/4K1R1 w - - 0 1", "", "Rg8+", Brief, true, "Rook Gfrom 8to Check"},
        {"4k3/3p4/8/4p3/8/5N2/8/4K3 w - - 0 1", "", "Nxe5", Brief, true, "Knight Takes Efrom 5to"},
        {"4k3/8/8/2p5/8/3N4/8/4K3 w - - 0 1", "", "Nxc5", Brief, true, "Knight Takes Cfrom 5to Drawoffer"},
        {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "", "Nxe5", Brief, true, "Knight Takes Efrom 5to Drawoffer"},
        {"4k3/8/8/4p3/8/5N2/8/4K3 w - - 0 1", "", "Nxe5", Off, true, ""},
        {Start, "f3 e5 g4", "Qh4#", Brief, false, "Queen Hfrom 4to Checkmate"},
        {Start, "f3 e5 g4", "Qh4#", Verbose, true, "Queen Dfrom 8from Hfrom 4to Checkmate"},
        {"k7/8/2Q5/8/8/8/8/4K3 w - - 0 1", "", "Qb6", Brief, false, "Queen Bfrom 6to Stalemate"},
        // Threefold repetition: the knights go out and back twice.
        {Start, "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1", "Ng8", Brief, false, "Knight Gfrom 8to Drawoffer"},
    };
    for (const Case& c : cases) {
        // The trace names the row, with the mode as its number, since the expectation line is the
        // same for every row.
        SCOPED_TRACE(std::string(c.fen) + " | " + c.moves + " | " + c.san + " mode " + std::to_string(int(c.mode)));
        EXPECT_EQ(announce(c.fen, c.moves, c.san, c.mode, c.board), c.words);
    }
}

TEST(Announcements, FullFormAndMovesOffTheBoard)
{
    // moveFullWords speaks the whole from-square even in Brief and nothing in Off, and NoMove
    // gives no words from any of the three functions in any speaking mode.
    CPosition position;
    position.setStartPosition();
    const CMove e4 = readSan(position, "e4");
    EXPECT_EQ(joined(moveFullWords(e4, AnnounceMode::Brief)), "Pawn Efrom 2from Efrom 4to");
    EXPECT_EQ(joined(moveFullWords(e4, AnnounceMode::Off)), "");
    for (AnnounceMode mode : {AnnounceMode::Brief, AnnounceMode::Verbose, AnnounceMode::All}) {
        EXPECT_TRUE(moveFullWords(NoMove, mode).empty());
        EXPECT_TRUE(moveWords(NoMove, "", mode).empty());
        EXPECT_TRUE(gameStateWords(NoMove, position, mode, true).empty());
    }
    // A text that is no SAN gives no words rather than wrong ones.
    EXPECT_EQ(joined(moveWords(e4, "", AnnounceMode::Brief)), "");
    // The move e4 is legal here, so only the text decides that nothing is said.
    EXPECT_EQ(joined(moveWords(e4, "??", AnnounceMode::Brief)), "");
}

TEST(Announcements, SettingValuesAndPieces)
{
    // Settings 0 to 3 map in order; 4 and -1 show that a value outside that range falls back to
    // Off.
    EXPECT_EQ(announceModeFromSetting(0), AnnounceMode::Off);
    EXPECT_EQ(announceModeFromSetting(1), AnnounceMode::Brief);
    EXPECT_EQ(announceModeFromSetting(2), AnnounceMode::Verbose);
    EXPECT_EQ(announceModeFromSetting(3), AnnounceMode::All);
    EXPECT_EQ(announceModeFromSetting(4), AnnounceMode::Off);
    EXPECT_EQ(announceModeFromSetting(-1), AnnounceMode::Off);
    // The piece word ignores colour, and a square without a piece gives the empty string.
    EXPECT_EQ(pieceWord(BlackKnight), "Knight");
    EXPECT_EQ(pieceWord(WhiteQueen), "Queen");
    EXPECT_EQ(pieceWord(Empty), "");
    EXPECT_EQ(pieceWord(OffBoard), "");
}

TEST(Announcements, EveryWordIsListedOnce)
{
    const Words& all = allAnnouncementWords();
    // Equal sizes of the set and the list prove that no word appears twice.
    const std::set<std::string> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    // Every word a game of many kinds of moves produces is in the list.
    CPosition position;
    position.setStartPosition();
    // The moves alternate colours from the start and cover captures, a check, a capturing
    // promotion and castling, so words of many kinds come up.
    for (const char* san : {"e4", "d5", "exd5", "Nf6", "Bb5+", "c6", "dxc6", "Qb6", "cxb7", "Kd8", "bxa8=Q", "Qxb5",
             "Nf3", "Qxb2", "O-O"}) {
        const CMove move = readSan(position, san);
        // ASSERT stops the test here, since every later move is read in the position this one
        // leaves.
        ASSERT_NE(move, NoMove) << san;
        const std::string recorded = writeSan(position, move);
        // Made after writeSan for the same reason as in announce: SAN is read against the position
        // before the move.
        position.makeMove(move);
        for (AnnounceMode mode : {AnnounceMode::Brief, AnnounceMode::Verbose}) {
            Words words = moveWords(move, recorded, mode);
            // The board flag is set, so Check words are produced and checked against the list too.
            const Words state = gameStateWords(move, position, mode, true);
            words.insert(words.end(), state.begin(), state.end());
            for (const std::string& w : words)
                EXPECT_TRUE(unique.count(w)) << w;
        }
    }
}
