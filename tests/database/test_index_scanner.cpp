/*
 * Checks that the fast index scan finds the same games, byte offsets and tag fields as a scan done
 * by the PGN reader. scanAll drives a CIndexScanner over a stream, starting each scan at the
 * previous game's end, and gathers each result as a Scanned record. expectSameAsReader runs it
 * twice over separate copies of one text, once fast and once not, and compares the two lists. The
 * cases cover line-end styles, malformed tags, brackets inside movetext, stray bytes and a game
 * longer than the scan buffer. Further tests cover the count of games that took the fast path,
 * on-disk fixtures and read failures.
 */
#include "database/IndexScanner.h"

#include "game/PgnReader.h"
#include "tests/common/FailingStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// One game as a scan reports it: its byte range [start, next) and the tag fields, indexed by
// CDatabaseEntry field. The defaulted == lets EXPECT_EQ compare whole lists of games.
struct Scanned {
    std::int64_t start, next;
    std::array<std::string, CDatabaseEntry::FieldCount> fields;
    bool operator==(const Scanned&) const = default;
};

// Prints a game as "[start,next)" followed by each quoted field, so a failed comparison shows
// which game and which tag differ.
std::ostream& operator<<(std::ostream& out, const Scanned& s)
{
    out << "[" << s.start << "," << s.next << ")";
    for (const auto& f : s.fields)
        out << " '" << f << "'";
    return out;
}

// Every game the scanner finds, scanning each game at the previous one's end.
std::vector<Scanned> scanAll(std::istream& in, bool fast, std::uint64_t* plain = nullptr)
{
    CPgnReader reader;
    CIndexScanner scanner(in, reader, fast);
    std::vector<Scanned> games;
    std::int64_t start = 0, next = 0;
    CIndexScanner::Fields fields;
    // The loop stops when scan returns false or when next does not move past start; the second
    // test keeps a scan that makes no progress from looping forever.
    while (scanner.scan(start, next, fields) && next > start) {
        Scanned s{start, next, {}};
        // Each field is copied into a std::string, so the record keeps its own copy of the text
        // after later scans run.
        for (std::size_t f = 0; f < fields.size(); ++f)
            s.fields[f] = std::string(fields[f]);
        games.push_back(s);
        start = next;
    }
    // The count of games that took the fast path is read only after the loop, once every game has
    // been scanned.
    if (plain)
        *plain = scanner.plainGames();
    return games;
}

void expectSameAsReader(const std::string& text, const char* what)
{
    // Two separate streams over the same text are needed, because each scan consumes the stream it
    // reads.
    std::istringstream a(text), b(text);
    auto fast = scanAll(a, true);
    // With fast set to false the reader does the scan; that result is the reference the fast scan
    // must match, offsets included.
    auto slow = scanAll(b, false);
    EXPECT_EQ(fast, slow) << what;
}

// A game with CRLF line ends, four tags and no Date tag; a later test relies on that missing Date
// coming back as an empty field.
const std::string Plain = "[Event \"Open\"]\r\n[White \"Bergmann, A.\"]\r\n[Black \"Lind\"]\r\n[Result \"1-0\"]\r\n\r\n"
                          "1. e4 e5 2. Nf3 Nc6 1-0\r\n\r\n";

} // namespace

TEST(IndexScanner, SameGamesAndTagsAsTheReader)
{
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"plain games", Plain + Plain + Plain},
        {"line feeds only", "[White \"A\"]\n[Black \"B\"]\n\n1. d4 d5 *\n\n[White \"C\"]\n\n1. c4 *\n"},
        {"carriage returns only", "[White \"A\"]\r\r1. d4 *\r\r[White \"C\"]\r\r1. c4 *\r"},
        {"escaped quote in a value", "[White \"A \\\"B\\\" C\"]\n\n1. e4 *\n\n" + Plain},
        {"unescaped inner quotes", "[Event \"The \"Big\" One\"]\n\n1. e4 *\n\n" + Plain},
        {"unquoted value", "[Round 3]\n[White \"A\"]\n\n1. e4 *\n\n" + Plain},
        {"value with junk after the quote", "[White \"A\" junk]\n\n1. e4 *\n\n" + Plain},
        {"blank inside the bracket", "[ White \"A\"]\n\n1. e4 *\n\n" + Plain},
        {"no blank before the value", "[White\"A\"]\n\n1. e4 *\n\n" + Plain},
        {"bracket inside a comment", "[White \"A\"]\n\n1. e4 {see [this]} e5 *\n\n" + Plain},
        {"bracket inside a movetext string", "[White \"A\"]\n\n1. e4 \"[x]\" e5 *\n\n" + Plain},
        {"semicolon comment", "[White \"A\"]\n\n1. e4 ; [not a tag\ne5 *\n\n" + Plain},
        {"percent line", "[White \"A\"]\n\n1. e4\n%[escape line\ne5 *\n\n" + Plain},
        {"percent in a value", "[White \"100%\"]\n[Black \"a;b\"]\n\n1. e4 *\n\n" + Plain},
        {"tags only, then a game", "[White \"A\"]\n[Black \"B\"]\n\n" + Plain},
        {"tags only at the end", Plain + "[White \"Z\"]\n"},
        {"movetext without tags", "1. e4 e5 *\n\n" + Plain},
        {"text before the first game", "garbage line\n\n" + Plain + Plain},
        {"byte-order mark", "\xef\xbb\xbf" + Plain + Plain},
        {"NUL bytes and 8-bit names", std::string("[White \"Gy\xf6rgy\"]\n\n1. e4 \0\0 e5 *\n\n", 30) + Plain},
        {"duplicate tags", "[White \"A\"]\n[White \"B\"]\n\n1. e4 *\n\n" + Plain},
        {"empty values", "[White \"\"]\n[Black \"\"]\n\n1. e4 *\n\n" + Plain},
        {"value cut by the end of the file", Plain + "[White \"unterminated"},
        {"value cut by a line end", "[White \"A\n\"]\n\n1. e4 *\n\n" + Plain},
        {"result token right after the tags", "[White \"A\"]\n\n*\n\n" + Plain},
        {"comment right after the tags", "[White \"A\"]\n\n{intro} 1. e4 *\n\n" + Plain},
        {"unclosed comment before a tag line", "[White \"A\"]\n\n1. e4 {never closed\n" + Plain},
        {"blanks only after the last game", Plain + "   \r\n\r\n  "},
        {"empty", ""},
        {"a game longer than the scan buffer",
            "[White \"Long\"]\n\n" + std::string(1 << 21, ' ') + "1. e4 *\n\n" + Plain},
    };
    // Each case holds text the fast scan could misread, and it passes only if the fast scan yields
    // the same games, offsets and fields as the reader. The longest case puts 2^21 spaces,
    // 2,097,152 bytes, inside a single game.
    for (const auto& c : cases)
        expectSameAsReader(c.text, c.what);
}

TEST(IndexScanner, PlainGamesTakeTheFastPath)
{
    // Three plain games and one whose movetext holds a brace comment: the commented game is still
    // found, but plainGames does not count it.
    std::istringstream in(Plain + Plain + "[White \"A\"]\n\n1. e4 {c} *\n\n" + Plain);
    std::uint64_t plain = 0;
    auto games = scanAll(in, true, &plain);
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(plain, 3u);
    EXPECT_EQ(games[0].fields[CDatabaseEntry::White], "Bergmann, A.");
    // Plain has no Date tag, so its Date field comes back as the empty string.
    EXPECT_EQ(games[0].fields[CDatabaseEntry::Date], "");
}

TEST(IndexScanner, SharedFixturesScanAsTheReaderDoes)
{
    // QM_SHARED_DATA is set outside this file; where that folder is absent, the test is skipped
    // rather than failed.
    const fs::path fixtures = fs::path(QM_SHARED_DATA) / "pgn-fixtures";
    if (!fs::is_directory(fixtures))
        GTEST_SKIP() << "no shared data";
    for (const auto& item : fs::directory_iterator(fixtures)) {
        if (item.path().extension() != ".pgn")
            continue;
        // Binary mode keeps CR bytes as they are, so both scans read identical bytes and the
        // offsets match the file.
        std::ifstream a(item.path(), std::ios::binary), b(item.path(), std::ios::binary);
        EXPECT_EQ(scanAll(a, true), scanAll(b, false)) << item.path().filename();
    }
}

TEST(IndexScanner, ReadErrorsEndTheScanWithoutAnException)
{
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += Plain;
    // Both failure kinds of CFailingStream are tried, each against the fast scan and against the
    // reader's scan.
    for (int kind : {0, 1}) {
        for (bool fast : {true, false}) {
            // The limit, Plain.size() + 10, falls ten bytes into the second game, so at most the
            // first game can be scanned whole.
            test::CFailingStream s = test::CFailingStream::make(kind, text, Plain.size() + 10);
            CPgnReader reader;
            CIndexScanner scanner(*s.stream, reader, fast);
            CIndexScanner::Fields fields;
            std::int64_t start = 0, next = 0;
            int games = 0;
            EXPECT_NO_THROW({
                while (scanner.scan(start, next, fields) && next > start) {
                    ++games;
                    start = next;
                }
            }) << s.name;
            // A failed read must end the loop without throwing and show only through readError.
            EXPECT_TRUE(scanner.readError()) << s.name << (fast ? " fast" : " by the reader");
            EXPECT_LE(games, 1) << s.name;
        }
    }
}
