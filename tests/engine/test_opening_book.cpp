// The ".obk" opening book: lookups in trees written by the test (with the
// move numbering of the rules core), the byte example of the format,
// truncated and hostile files, the choice by book mode, and short names.
#include "engine/OpeningBook.h"
#include "rules/Notation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

struct BookNode {
    const char* move;
    int weight;
    std::vector<BookNode> children;
};

CMove moveFromText(CPosition& position, const std::string& text)
{
    CMoveList list;
    position.generateLegalMoves(list);
    for (CMove m : list)
        if (writeCoordinate(m) == text)
            return m;
    return NoMove;
}

// Writes a sibling list depth first, as the format stores it.
void encode(CPosition& position, const std::vector<BookNode>& list, std::string& out)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const BookNode& node = list[i];
        CMove move = moveFromText(position, node.move);
        ASSERT_NE(move, NoMove) << node.move;
        int piece = 0, number = 0;
        while (position.nthPiece(piece) != move.from)
            ++piece;
        while (position.nthPieceMove(move.from, number) != move)
            ++number;
        std::uint8_t flags = std::uint8_t(
            (number >> 4) | (i + 1 < list.size() ? 2 : 0) | (node.children.empty() ? 4 : 0) | (node.weight << 3));
        out += char(flags);
        out += char((number & 15) << 4 | piece);
        if (!node.children.empty()) {
            position.makeMove(move);
            encode(position, node.children, out);
            position.unmakeMove();
        }
    }
}

class BookFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (fs::temp_directory_path() / ("qm_book_" + std::to_string(::getpid()) + ".obk")).string();
    }
    void TearDown() override { fs::remove(m_path); }

    void write(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
    std::string tree(const std::vector<BookNode>& top)
    {
        CPosition start;
        start.setStartPosition();
        std::string bytes;
        encode(start, top, bytes);
        return bytes;
    }
    // "move:weight" of every candidate for the position after the moves.
    std::vector<std::string> lookup(const std::string& moves)
    {
        CPosition target;
        target.setStartPosition();
        std::size_t pos = 0;
        while (pos < moves.size()) {
            std::size_t end = moves.find(' ', pos);
            if (end == std::string::npos)
                end = moves.size();
            target.makeMove(moveFromText(target, moves.substr(pos, end - pos)));
            pos = end + 1;
        }
        COpeningBook book;
        book.setPath(m_path);
        book.findBookMoves(target);
        std::vector<std::string> out;
        for (const CBookCandidate& c : book.candidates())
            out.push_back(writeCoordinate(c.move) + ":" + std::to_string(c.weight));
        return out;
    }

    std::string m_path;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(BookFile, TheFormatsOwnExample)
{
    write(std::string("\x08\x19", 2)); // 1.e4, weight 1, children follow, no sibling
    EXPECT_EQ(lookup(""), (Texts{"e2e4:1"}));
}

TEST_F(BookFile, LookupsInATree)
{
    // 1.e4 e5 2.Nf3, 1.e4 c5; 1.d4 d5 2.Nf3 Nf6 and 1.Nf3 d5 2.d4 c6, which
    // reach the same position after three plies.
    write(tree({
        {"e2e4", 5, {{"e7e5", 7, {{"g1f3", 9, {}}}}, {"c7c5", 3, {}}}},
        {"d2d4", 4, {{"d7d5", 6, {{"g1f3", 8, {{"g8f6", 3, {}}}}}}}},
        {"g1f3", 2, {{"d7d5", 1, {{"d2d4", 1, {{"c7c6", 2, {}}}}}}}},
    }));
    struct Case {
        const char* moves;
        Texts expected;
    };
    const Case cases[] = {
        {"", {"e2e4:5", "d2d4:4", "g1f3:2"}},
        {"e2e4", {"e7e5:7", "c7c5:3"}},
        {"e2e4 e7e5", {"g1f3:9"}},
        {"e2e4 e7e5 g1f3", {}},
        {"d2d4 d7d5 g1f3", {"g8f6:3", "c7c6:2"}}, // once per occurrence, in file order
        {"g1f3 d7d5 d2d4", {"g8f6:3", "c7c6:2"}},
        {"d2d4 g8f6", {}},
        {"a2a3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        EXPECT_EQ(lookup(c.moves), c.expected);
    }
}

TEST_F(BookFile, BrokenFiles)
{
    std::string full = tree({{"e2e4", 5, {{"e7e5", 7, {}}, {"c7c5", 3, {}}}}, {"d2d4", 4, {}}});
    // Cut inside the children of 1.e4: what was read before the end counts.
    write(full.substr(0, 5));
    EXPECT_EQ(lookup("e2e4"), (Texts{"e7e5:7"}));
    EXPECT_EQ(lookup(""), (Texts{"e2e4:5"}));
    write("");
    EXPECT_EQ(lookup(""), Texts{});
    fs::remove(m_path);
    EXPECT_EQ(lookup(""), Texts{});

    // A move number beyond the piece's moves skips that node and its subtree.
    // Bytes F7 F9: piece 9 (e2), move 31, weight 30, no children, a sibling.
    write(std::string("\xF7\xF9", 2) + tree({{"d2d4", 4, {}}}));
    EXPECT_EQ(lookup(""), (Texts{"d2d4:4"}));

    // A hostile file: an endless chain of nodes that each claim children.
    write(std::string(200000, '\0'));
    EXPECT_EQ(lookup("e2e4"), Texts{});
}

TEST(OpeningBookChoice, ByMode)
{
    struct Case {
        std::vector<int> weights;
        int mode;
        std::set<int> allowed; // indexes that may be chosen
    };
    const Case cases[] = {
        {{20, 12, 11}, 2, {0, 1, 2}}, // threshold 10
        {{9, 7, 5}, 2, {0, 1}}, // threshold 6
        {{4, 9, 9}, 1, {1}}, // the first of equals
        {{1, 2, 3}, 3, {0, 1, 2}},
        {{1, 2, 3}, 0, {}},
    };
    const char* moves[] = {"e2e4", "d2d4", "c2c4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A book file with the three moves from the start position.
        CPosition start;
        start.setStartPosition();
        std::vector<BookNode> top;
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            top.push_back({moves[i], c.weights[i], {}});
        std::string bytes;
        encode(start, top, bytes);
        std::string path = (fs::temp_directory_path() / ("qm_choice_" + std::to_string(::getpid()) + ".obk")).string();
        std::ofstream(path, std::ios::binary) << bytes;
        COpeningBook book;
        book.setPath(path);
        book.setMode(c.mode);
        book.seed(12345);
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) {
            CMove m = book.chooseBookMove(start);
            if (m == NoMove) {
                seen.insert(-1);
                continue;
            }
            for (int k = 0; k < 3; ++k)
                if (writeCoordinate(m) == moves[k])
                    seen.insert(k);
        }
        fs::remove(path);
        EXPECT_EQ(seen, c.allowed.empty() ? std::set<int>{-1} : c.allowed);
    }
}

TEST(OpeningBookChoice, RandomInRangeAndShortNames)
{
    COpeningBook book;
    book.seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int r = book.randomInRange(3, 7);
        ASSERT_GE(r, 3);
        ASSERT_LE(r, 7);
        seen.insert(r);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(book.randomInRange(4, 4), 4);

    struct Case {
        const char* path;
        const char* name;
    };
    for (const Case& c : {Case{"\\My documents\\main.obk", "main"}, Case{"main.obk", "none"}, Case{"", "none"},
             Case{"/home/user/books/qmbook.obk", "qmbook"}, Case{"/home/user/nodot", "none"},
             Case{"/home/j.smith/Documents/qmbook.obk", "qmbook"}, Case{"/home/.books/nodot", "none"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(bookShortName(c.path), c.name);
    }
}

namespace {

// The two bytes of one node for a move from the position.
std::string nodeBytes(CPosition& position, const char* move, int weight, bool children, bool sibling)
{
    CMove m = moveFromText(position, move);
    int piece = 0, number = 0;
    while (position.nthPiece(piece) != m.from)
        ++piece;
    while (position.nthPieceMove(m.from, number) != m)
        ++number;
    std::string out;
    out += char((number >> 4) | (sibling ? 2 : 0) | (children ? 0 : 4) | (weight << 3));
    out += char((number & 15) << 4 | piece);
    return out;
}

// What a lookup finds, through the index; walking the tree finds the same.
std::vector<std::string> lookupBytes(const std::string& bytes, const CPosition& target)
{
    std::vector<std::string> out[2];
    for (bool indexed : {true, false}) {
        COpeningBook book;
        book.setIndexing(indexed);
        book.setBytes(bytes);
        book.findBookMoves(target);
        for (const CBookCandidate& c : book.candidates())
            out[indexed].push_back(writeCoordinate(c.move) + ":" + std::to_string(c.weight));
    }
    EXPECT_EQ(out[0], out[1]);
    return out[1];
}

} // namespace

TEST(OpeningBookHostile, DeepCyclicAndWideTrees)
{
    CPosition start;
    start.setStartPosition();
    CPosition afterE4 = start;
    afterE4.makeMove(moveFromText(afterE4, "e2e4"));

    // Knights out and back, 1000 times, each node claiming children: the
    // start position comes back every four plies. A found position's
    // children are not searched, and a position not there is searched for
    // down to MaxDepth, where the book ends.
    std::string cycle;
    CPosition p = start;
    for (int i = 0; i < 1000; ++i) {
        for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
            cycle += nodeBytes(p, m, 3, true, false);
            p.makeMove(moveFromText(p, m));
        }
    }
    EXPECT_EQ(lookupBytes(cycle, start), (Texts{"g1f3:3"}));
    EXPECT_EQ(lookupBytes(cycle, afterE4), Texts{});
    CPosition afterNc3 = start;
    afterNc3.makeMove(moveFromText(afterNc3, "b1c3"));
    EXPECT_EQ(lookupBytes(cycle, afterNc3), Texts{});

    // A million siblings of 1.e4: the candidates stop at MaxCandidates, and
    // a position that is not there is looked up through them all.
    const std::string sibling = nodeBytes(start, "e2e4", 7, false, true);
    std::string wide;
    for (int i = 0; i < 1000000; ++i)
        wide += sibling;
    EXPECT_EQ(lookupBytes(wide, start).size(), std::size_t(COpeningBook::MaxCandidates));
    EXPECT_EQ(lookupBytes(wide, afterE4), Texts{});

    // Odd lengths, a node cut in half, nothing after the top-level list.
    const std::string e4 = nodeBytes(start, "e2e4", 5, false, false);
    CPosition s2 = start;
    const std::string d4 = nodeBytes(s2, "d2d4", 6, false, true);
    struct Case {
        std::string bytes;
        Texts expected;
    };
    const Case cases[] = {
        {"", {}},
        {std::string(1, '\0'), {}},
        {d4 + e4.substr(0, 1), {"d2d4:6"}},
        {e4 + d4 + e4, {"e2e4:5"}}, // bytes after the top-level list are not the book
        {d4 + e4, {"d2d4:6", "e2e4:5"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookupBytes(c.bytes, start), c.expected) << c.bytes.size();
}

TEST_F(BookFile, FilesThatAreNoBooks)
{
    // Not files at all: a folder and a device never hang or crash the lookup.
    for (const std::string& path : {fs::temp_directory_path().string(), std::string("/dev/zero"), std::string("")}) {
        COpeningBook book;
        book.setPath(path);
        CPosition start;
        start.setStartPosition();
        book.findBookMoves(start);
        EXPECT_FALSE(book.lastReadOk()) << path;
        EXPECT_TRUE(book.candidates().empty()) << path;
    }
    // Text chosen as a book reads as some tree, without harm.
    write("[Event \"not a book\"]\n\n1.e4 e5 2.Nf3 *\n");
    lookup("");
    lookup("e2e4");
}

TEST_F(BookFile, ARewrittenFileIsReadAgain)
{
    COpeningBook book;
    book.setPath(m_path);
    CPosition start;
    start.setStartPosition();
    write(tree({{"e2e4", 5, {}}}));
    book.findBookMoves(start);
    ASSERT_EQ(book.candidates().size(), 1u);
    write(tree({{"d2d4", 4, {}}, {"c2c4", 3, {}}}));
    book.findBookMoves(start);
    ASSERT_EQ(book.candidates().size(), 2u);
    EXPECT_EQ(writeCoordinate(book.candidates()[0].move), "d2d4");
    fs::remove(m_path);
    book.findBookMoves(start);
    EXPECT_TRUE(book.candidates().empty());
    EXPECT_FALSE(book.lastReadOk());
}

TEST_F(BookFile, AnEnPassantSquareNoPawnCanUse)
{
    write(tree({{"e2e4", 5, {{"c7c5", 3, {}}}}}));
    // A FEN may name e3 after 1.e4 though no black pawn can take there; the
    // position is the same as the one the book reaches.
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"}) {
        CPosition target;
        target.setFromFen(fen);
        COpeningBook book;
        book.setPath(m_path);
        book.findBookMoves(target);
        ASSERT_EQ(book.candidates().size(), 1u) << fen;
    }
}
