// The ".obk" builder: what it writes reads back through COpeningBook with
// exactly the lists it meant, transpositions find their moves, thresholds
// and weights, skipped games, and the shipped book built from the
// project's repertoire.
#include "engine/BookBuilder.h"
#include "engine/OpeningBook.h"
#include "rules/Notation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

using Lists = std::map<std::string, std::vector<CBookCandidate>>;

// The position part of a FEN: what the book compares.
std::string placement(const CPosition& p)
{
    std::string fen = p.writeFen();
    for (int fields = 0, i = 0; i < int(fen.size()); ++i)
        if (fen[std::size_t(i)] == ' ' && ++fields == 4)
            return fen.substr(0, std::size_t(i));
    return fen;
}

CPosition after(const std::string& sanMoves)
{
    CPosition p;
    p.setStartPosition();
    std::istringstream in(sanMoves);
    std::string san;
    while (in >> san) {
        CMove m = readSan(p, san);
        EXPECT_NE(m, NoMove) << san;
        p.makeMove(m);
    }
    return p;
}

class BookBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string stem = "qm_build_" + std::to_string(::getpid()) + "_";
        m_pgn = fs::temp_directory_path() / (stem + "in.pgn");
        m_book = fs::temp_directory_path() / (stem + "out.obk");
    }
    void TearDown() override
    {
        fs::remove(m_pgn);
        fs::remove(m_book);
    }

    // Builds from the PGN text; the lists the builder meant, by placement.
    Lists build(const std::string& pgn, BookBuildOptions options = {}, BookPgnCounts* counts = nullptr)
    {
        std::ofstream(m_pgn, std::ios::binary) << pgn;
        CBookBuilder builder(options);
        BookPgnCounts local;
        EXPECT_TRUE(addPgnFile(builder, m_pgn, 2, counts ? *counts : local));
        Lists meant;
        const std::string bytes = builder.build([&](const CPosition& p, const std::vector<CBookCandidate>& moves) {
            EXPECT_TRUE(meant.emplace(placement(p), moves).second) << "listed twice: " << placement(p);
        });
        std::ofstream(m_book, std::ios::binary) << bytes;
        return meant;
    }

    std::vector<CBookCandidate> lookup(const CPosition& p)
    {
        m_reader.setPath(m_book.string());
        m_reader.findBookMoves(p);
        return m_reader.candidates();
    }
    std::vector<std::string> lookupSan(const std::string& moves)
    {
        CPosition p = after(moves);
        std::vector<std::string> out;
        for (const CBookCandidate& c : lookup(p))
            out.push_back(writeSan(p, c.move, false) + ":" + std::to_string(c.weight));
        return out;
    }

    // Every list the builder meant reads back exactly, and every position one
    // move beyond a list reads back its own list or none.
    void expectRoundTrip(const Lists& meant)
    {
        // The lists are keyed by placement; walk them again from the start.
        CPosition start;
        start.setStartPosition();
        std::map<std::string, bool> seen;
        std::vector<CPosition> todo;
        todo.push_back(start);
        while (!todo.empty()) {
            CPosition p = todo.back();
            todo.pop_back();
            if (seen[placement(p)])
                continue;
            seen[placement(p)] = true;
            auto it = meant.find(placement(p));
            const std::vector<CBookCandidate> expected = it == meant.end() ? std::vector<CBookCandidate>{} : it->second;
            ASSERT_EQ(lookup(p), expected) << placement(p);
            for (const CBookCandidate& c : expected) {
                CPosition next = p;
                next.makeMove(c.move);
                todo.push_back(next);
            }
        }
        for (const auto& [key, list] : meant)
            EXPECT_TRUE(seen[key]) << "not reachable through the tree: " << key;
    }

    fs::path m_pgn, m_book;
    COpeningBook m_reader;
};

std::string game(const std::string& moves, const std::string& result)
{
    return "[Event \"t\"]\n[Result \"" + result + "\"]\n\n" + moves + " " + result + "\n\n";
}

} // namespace

TEST_F(BookBuild, TranspositionsFindTheirMovesWhateverTheOrder)
{
    // The Queen's Gambit position after 1.d4 Nf6 2.c4 e6 is reached in two
    // orders; its moves (3.Nc3 from one game, 3.Nf3 from the other) are
    // counted together and found through either order.
    const Lists meant = build(game("1.d4 Nf6 2.c4 e6 3.Nc3 Bb4", "1-0") + game("1.c4 e6 2.d4 Nf6 3.Nf3 d5", "1/2-1/2")
        + game("1.Nf3 Nf6 2.Ng1 Ng8 3.e4", "0-1"));
    EXPECT_EQ(lookupSan("d4 Nf6 c4 e6"), lookupSan("c4 e6 d4 Nf6"));
    EXPECT_EQ(lookupSan("d4 Nf6 c4 e6").size(), 2u);
    // The start position comes back after four plies: it keeps its one list.
    EXPECT_EQ(lookupSan("Nf3 Nf6 Ng1 Ng8"), lookupSan(""));
    expectRoundTrip(meant);
}

TEST_F(BookBuild, ThresholdsPliesVariationsAndComments)
{
    const std::string pgn = game("1.e4 {best by test} e5 (1... c5 2.Nf3) 2.Nf3 Nc6", "1-0")
        + game("1.e4 e5 2.Nf3 Nf6", "0-1") + game("1.d4 d5", "1/2-1/2");
    struct Case {
        int maxPlies, minGames;
        const char* moves;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {20, 1, "", {"e4:19", "d4:14"}}, // e4 in two games (a win, a loss), d4 in one draw
        {20, 1, "e4", {"e5:19"}}, // the variation's c5 is not counted
        {20, 1, "e4 e5 Nf3", {"Nf6:31", "Nc6:8"}}, // Nf6 won, Nc6 lost, one game each
        {20, 2, "", {"e4:19"}}, // d4 has one game only
        {20, 2, "e4 e5 Nf3", {}},
        {2, 1, "e4 e5", {}}, // only two plies counted
        {2, 1, "e4", {"e5:19"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.moves) + " plies " + std::to_string(c.maxPlies) + " min " + std::to_string(c.minGames));
        const Lists meant = build(pgn, {c.maxPlies, c.minGames});
        EXPECT_EQ(lookupSan(c.moves), c.expected);
        expectRoundTrip(meant);
    }
}

TEST(BookWeight, OftenAndWellPlayedWeighMore)
{
    struct Case {
        std::uint32_t games, most;
        double score;
        int weight;
    };
    const Case cases[] = {
        {10, 10, 1.0, 31},
        {10, 10, 0.5, 19},
        {10, 10, 0.0, 8},
        {5, 10, 0.5, 14},
        {1, 10, 0.5, 6},
        {1, 10000, 0.5, 0}, // too rare to keep
        {0, 10, 1.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookWeight(c.games, c.most, c.score), c.weight) << c.games << "/" << c.most << " " << c.score;
}

TEST_F(BookBuild, SkippedGamesAreCounted)
{
    BookPgnCounts counts;
    const std::string pgn = game("1.e4 e5", "1-0") + game("1.e4 Ke7 2.Ke2", "*") // 1...Ke7 is not legal
        + "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1.e4 *\n\n" + game("1.d4 {never closed", "*")
        + game("1.c4 c5", "1/2-1/2");
    const Lists meant = build(pgn, {}, &counts);
    EXPECT_EQ(counts.games, 5);
    EXPECT_EQ(counts.used, 2);
    EXPECT_EQ(counts.unreadable, 2);
    EXPECT_EQ(counts.otherStart, 1);
    EXPECT_EQ(lookupSan(""), (std::vector<std::string>{"e4:31", "c4:19"}));
    expectRoundTrip(meant);
}

TEST_F(BookBuild, RoundTripOnMasterGames)
{
    const fs::path corpus = fs::path(QM_SHARED_DATA) / "pgn-corpus" / "master-games.pgn";
    if (!fs::exists(corpus))
        GTEST_SKIP() << "no shared data";
    // The first games of the corpus, cut at a game's start.
    std::ifstream in(corpus, std::ios::binary);
    std::string text(1'000'000, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(text.rfind("\n[Event ") + 1);
    for (int minGames : {1, 3}) {
        SCOPED_TRACE(minGames);
        const Lists meant = build(text, {14, minGames});
        EXPECT_GT(meant.size(), minGames == 1 ? 3000u : 100u);
        expectRoundTrip(meant);
    }
}

TEST(ShippedBook, LegalMovesAndAWideStart)
{
    const fs::path book = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "resources" / "book" / "qmbook.obk";
    std::ifstream in(book, std::ios::binary);
    ASSERT_TRUE(in) << book;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every node of the tree, decoded in its position, is a legal move, and
    // the tree ends exactly at the end of the file.
    CPosition p;
    p.setStartPosition();
    std::size_t at = 0;
    long long nodes = 0;
    auto walk = [&](auto&& self) -> void {
        for (;;) {
            ASSERT_LT(at + 1, bytes.size());
            CBookNode node{std::uint8_t(bytes[at]), std::uint8_t(bytes[at + 1])};
            at += 2;
            ++nodes;
            CMove move = p.nthPieceMove(p.nthPiece(node.pieceNumber()), node.moveNumber());
            CMoveList legal;
            p.generateLegalMoves(legal);
            ASSERT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << p.writeFen();
            ASSERT_GT(node.weight(), 0);
            if (node.hasChildren()) {
                p.makeMove(move);
                self(self);
                p.unmakeMove();
            }
            if (!node.hasSibling())
                return;
        }
    };
    walk(walk);
    EXPECT_EQ(at, bytes.size());
    EXPECT_GT(nodes, 500);

    COpeningBook reader;
    reader.setPath(book.string());
    CPosition start;
    start.setStartPosition();
    reader.findBookMoves(start);
    EXPECT_GE(reader.candidates().size(), 8u);
}
