#pragma once
// CBookBuilder: makes a ".obk" opening book (engine/OpeningBook.h) from
// games. Moves are counted by the position they were played in, so lines
// that transpose share their statistics. The tree holds each position's
// moves once, at the first place the depth-first writing reaches that
// position; every other way into it is a leaf there. A lookup of the
// position finds that one list whatever move order led to it, since the
// reader's pruning only follows irreversible changes (pawns leaving their
// start squares, castling rights, piece count).

#include "engine/OpeningBook.h"
#include "rules/Move.h"
#include "rules/Position.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct BookBuildOptions {
    int maxPlies = 20; // only a game's first maxPlies moves are counted
    int minGames = 1; // a move played in fewer games is left out
};

enum class BookResult : std::uint8_t { WhiteWins, BlackWins, Draw, Unknown };

// "1-0", "0-1", "1/2-1/2"; anything else is Unknown.
BookResult bookResultFromTag(std::string_view result);

// The weight (0..31) of a move played games times in a position whose most
// played move (of those kept) was played mostGames times, with score the
// points of the side that played it per game with a known result (0..1).
// The share of games counts with its square root, the score from a quarter
// (every game lost) to the whole (every game won). Weight 0 leaves the move
// out of the book.
int bookWeight(std::uint32_t games, std::uint32_t mostGames, double score);

struct BookBuildSummary {
    long long positions = 0; // positions that have a list in the tree
    long long nodes = 0; // nodes written
    long long movesLeftOut = 0; // moves seen but below the thresholds
};

// Called for every position that has a list in the tree, with that list in
// file order: exactly what a lookup of the position finds.
using BookListVisitor = std::function<void(const CPosition& position, const std::vector<CBookCandidate>& moves)>;

class CBookBuilder {
public:
    explicit CBookBuilder(BookBuildOptions options = {});
    ~CBookBuilder();
    CBookBuilder(const CBookBuilder&) = delete;
    CBookBuilder& operator=(const CBookBuilder&) = delete;

    const BookBuildOptions& options() const { return m_options; }

    // Counts a game from the standard start position; the moves are its main
    // line, each legal in turn. Only the first maxPlies are used.
    void addGame(std::span<const CMove> moves, BookResult result);
    // Counts one move played in the position with this key (bookPositionKey,
    // engine/OpeningBook.h)
    // by white or black in a game with this result.
    void addMove(std::uint64_t positionKey, CMove move, bool byWhite, BookResult result);

    // The book's bytes; visit, when given, sees every list written.
    std::string build(const BookListVisitor& visit = {}, BookBuildSummary* summary = nullptr) const;

    // The counts by position (internal).
    struct Tables;

private:
    BookBuildOptions m_options;
    std::unique_ptr<Tables> m_tables;
};

// Reading PGN files into a builder: each game's main line from the standard
// start position (variations and comments are ignored).
struct BookPgnCounts {
    long long games = 0; // games found in the file
    long long used = 0;
    long long unreadable = 0; // could not be read, or held an illegal move
    long long otherStart = 0; // began from a set-up position (a FEN tag)
};

// False when the file cannot be opened. jobs: reading threads.
bool addPgnFile(CBookBuilder& builder, const std::filesystem::path& file, int jobs, BookPgnCounts& counts);

} // namespace qm
