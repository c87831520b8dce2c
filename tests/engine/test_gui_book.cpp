// The GUI book asked before a search: when it is asked, the miss counter,
// the modes, and what is reported for its move.
#include "engine/BookBuilder.h"
#include "engine/GuiBook.h"
#include "rules/Notation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;

namespace {

class GuiBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (fs::temp_directory_path() / ("qm_guibook_" + std::to_string(::getpid()) + ".obk")).string();
        // 1.e4 in three won games, 1.d4 in one drawn game, then 1...e5.
        CBookBuilder builder;
        for (int i = 0; i < 3; ++i)
            addGame(builder, {"e4", "e5"}, BookResult::WhiteWins);
        addGame(builder, {"d4"}, BookResult::Draw);
        std::ofstream(m_path, std::ios::binary) << builder.build();
        m_start.setStartPosition();
        m_book.configure({true, 1, m_path});
    }
    void TearDown() override { fs::remove(m_path); }

    static void addGame(CBookBuilder& builder, std::vector<std::string> sans, BookResult result)
    {
        CPosition p;
        p.setStartPosition();
        std::vector<CMove> moves;
        for (const std::string& san : sans) {
            moves.push_back(readSan(p, san));
            p.makeMove(moves.back());
        }
        builder.addGame(moves, result);
    }
    CPosition after(const char* san) const
    {
        CPosition p = m_start;
        p.makeMove(readSan(p, san));
        return p;
    }
    std::string ask(const CPosition& p, bool analysis = false)
    {
        CMove m = m_book.ask(p, analysis);
        return m == NoMove ? "-" : writeCoordinate(m);
    }

    std::string m_path;
    CPosition m_start;
    CGuiBook m_book;
};

} // namespace

TEST_F(GuiBook, WhenItIsAskedAndTheMissCounter)
{
    EXPECT_EQ(ask(m_start), "e2e4"); // "Best move"
    EXPECT_EQ(ask(after("e4")), "e7e5");
    EXPECT_EQ(m_book.misses(), 0);
    // Analysis mode and the setting off do not ask and count no miss.
    EXPECT_EQ(ask(m_start, true), "-");
    m_book.configure({false, 1, m_path});
    EXPECT_EQ(ask(m_start), "-");
    EXPECT_EQ(m_book.misses(), 0);
    m_book.configure({true, 1, m_path});

    // Positions out of the book are misses; after five the book is not
    // asked even where it has a move.
    const CPosition out = after("a3");
    for (int i = 1; i <= CGuiBook::MaxMisses; ++i) {
        EXPECT_EQ(ask(out), "-");
        EXPECT_EQ(m_book.misses(), i);
    }
    EXPECT_EQ(ask(m_start), "-");
    EXPECT_EQ(m_book.misses(), CGuiBook::MaxMisses);
    // A take-back lowers the counter by one: asked again, and a found move
    // resets it.
    m_book.takeBackOne();
    EXPECT_EQ(ask(m_start), "e2e4");
    EXPECT_EQ(m_book.misses(), 0);
    for (int i = 0; i < CGuiBook::MaxMisses; ++i)
        ask(out);
    m_book.newGame();
    EXPECT_EQ(m_book.misses(), 0);
    EXPECT_EQ(ask(m_start), "e2e4");
    m_book.takeBackOne();
    EXPECT_EQ(m_book.misses(), 0);
}

TEST_F(GuiBook, ModesAndBooksThatAreNotThere)
{
    struct Case {
        int mode;
        std::string path;
        std::set<std::string> allowed;
        bool readable;
    };
    const Case cases[] = {
        {0, m_path, {"-"}, true}, // mode off: a miss
        {1, m_path, {"e2e4"}, true},
        {2, m_path, {"e2e4", "d2d4"}, true}, // weights 31 and 11: threshold 10
        {3, m_path, {"e2e4", "d2d4"}, true},
        {1, m_path + ".missing", {"-"}, false},
        {1, "", {"-"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_book.newGame();
        m_book.configure({true, c.mode, c.path});
        for (int i = 0; i < 40; ++i) {
            m_book.newGame();
            EXPECT_TRUE(c.allowed.count(ask(m_start))) << c.path;
        }
        EXPECT_EQ(m_book.lastReadOk(), c.readable);
        EXPECT_EQ(m_book.misses(), c.allowed.count("-") ? 1 : 0);
    }
    EXPECT_EQ(m_book.shortName(), "none");
    m_book.configure({true, 1, "/home/user/books/main.obk"});
    EXPECT_EQ(m_book.shortName(), "main");
}

TEST(GuiBookReport, AsIfTheEngineHadFoundIt)
{
    CPosition p;
    p.setStartPosition();
    const CBookMoveReport r = bookMoveReport(readSan(p, "Nf3"));
    EXPECT_EQ(r.move, "g1f3");
    EXPECT_EQ(r.nodes, 0);
    EXPECT_EQ(r.depth, 1);
    EXPECT_EQ(r.selectiveDepth, 1);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.currentMoveNumber, 1);
    EXPECT_EQ(r.currentMoveCount, 1);
}

TEST(GuiBookDamaged, AMoveThatIsNotLegalIsNeverPlayed)
{
    // 1.e4 f5 2.Qh5+ and then a7-a6, which leaves the king in check: the
    // nodes name pseudo-legal moves, so a damaged book can hold it.
    CPosition p;
    p.setStartPosition();
    std::string bytes;
    for (const char* coordinate : {"e2e4", "f7f5", "d1h5", "a7a6"}) {
        CMoveList moves;
        p.generatePseudoLegalMoves(moves);
        const CMove m
            = *std::find_if(moves.begin(), moves.end(), [&](CMove x) { return writeCoordinate(x) == coordinate; });
        int piece = 0, number = 0;
        while (p.nthPiece(piece) != m.from)
            ++piece;
        while (p.nthPieceMove(m.from, number) != m)
            ++number;
        const bool last = std::string(coordinate) == "a7a6";
        bytes += char((number >> 4) | (last ? 4 : 0) | (9 << 3));
        bytes += char(((number & 15) << 4) | piece);
        if (!last)
            p.makeMove(m);
    }
    const fs::path path = fs::temp_directory_path() / ("qm_damaged_" + std::to_string(::getpid()) + ".obk");
    std::ofstream(path, std::ios::binary) << bytes;
    COpeningBook reader;
    reader.setPath(path.string());
    reader.findBookMoves(p);
    ASSERT_EQ(reader.candidates().size(), 1u); // the book holds it
    CGuiBook book;
    book.configure({true, 1, path.string()});
    EXPECT_EQ(book.ask(p, false), NoMove);
    EXPECT_EQ(book.misses(), 1);
    fs::remove(path);
}
