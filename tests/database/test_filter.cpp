/*
 * Checks the search helpers on small in-memory tables: ASCII-only case-blind substring search, the
 * year range walk, the combined game filter, distinct column values and the text pool. The filter
 * tests build five entries through one shared CTextPool and number them 0 to 4 in table order.
 * Each filter case runs two ways, as matches on every entry and as filterEntries into a vector
 * that already holds an entry. Both ways must give the same game numbers.
 */
#include "database/SearchFilter.h"

#include <gtest/gtest.h>

using namespace qm;

// The table pins the folding rule. Only A-Z and a-z compare without case, and bytes above 0x7f
// compare exactly. An empty part is found in any text, even an empty one, and a part longer than
// the text is never found. "aab"/"ab" needs the search to try again after a partial match at the
// first position.
TEST(ContainsNoCase, FoldsOnlyAsciiLetters)
{
    struct Case {
        const char* text;
        const char* part;
        bool found;
    } cases[] = {
        {"Bergmann, A.", "berg", true},
        {"Bergmann, A.", "MANN, a", true},
        {"Bergmann, A.", "", true},
        {"", "", true},
        {"", "a", false},
        {"abc", "abcd", false},
        {"B20", "b2", true},
        {"Gy\xf6rgy", "GY\xf6R", true},
        {"Gy\xf6rgy", "gy\xd6r", false}, // 8-bit letters compare exactly
        {"[x]", "[X]", true},
        {"@", "`", false}, // neighbours of the letter ranges are not folded
        {"aab", "ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(containsNoCase(c.text, c.part), c.found) << c.text << " / " << c.part;
}

// The table shows the walk. Candidates start at yearFrom and step up one year at a time, and the
// walk stops once a candidate compares above yearTo byte by byte. A lone from or lone to is a
// single year. Two empty bounds pass every date, and an empty date fails any bound.
TEST(YearMatches, CandidateWalk)
{
    struct Case {
        const char* date;
        const char* from;
        const char* to;
        bool passes;
    } cases[] = {
        {"1992.11.04", "1992", "", true}, {"1993.??.??", "1992", "", false}, {"1990.01.01", "1990", "1992", true},
        {"1991.??.??", "1990", "1992", true}, {"1992.12.31", "1990", "1992", true},
        {"1993.01.01", "1990", "1992", false}, {"1995.01.01", "1995", "1990", true},
        {"1991.01.01", "1995", "1990", false}, // only 1995 is tried
        {"1000.01.01", "999", "1010", false}, // 999 overflows to 000
        {"0999.01.01", "999", "1010", true}, {"2001.??.??", "", "2001", true}, // year to alone is a single year
        {"2002.??.??", "", "2001", false}, {"anything", "", "", true}, {"", "1990", "1992", false},
        {"1999.05.05", "1995", "1999", true}, {"x199", "x195", "x199", true}, // non-digits are skipped when counting
        {"1899.??.??", "1899", "19", true}, {"1900.??.??", "1899", "19", false}, // "1900" > "19" byte by byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(yearMatches(c.date, c.from, c.to), c.passes) << c.date << " " << c.from << "-" << c.to;
}

// The last check shows that a date with no digits fails even the widest range.
TEST(YearMatches, StopsAfterThreeThousandIncreases)
{
    // From 0000 the walk reaches 3000 only after 3000 increases: that
    // candidate is never tried.
    EXPECT_TRUE(yearMatches("2999", "0000", "9999"));
    EXPECT_FALSE(yearMatches("3000", "0000", "9999"));
    EXPECT_FALSE(yearMatches("x", "0000", "9999"));
}

namespace {

// One row of header text per game. The results cover a win for each side, a draw, "*" and an empty
// result, so each result flag can be told apart.
struct Game {
    const char* white;
    const char* black;
    const char* date;
    const char* event;
    const char* eco;
    const char* result;
};

// Bergmann plays White in game 0 and Black in games 1 and 2, so the colour rules give different
// answers for the same name.
const Game Games[] = {
    {"Bergmann, A.", "Lindqvist, K.", "1992.11.04", "Open Hamburg", "B22", "1-0"},
    {"Lindqvist, K.", "Bergmann, A.", "1993.??.??", "Open Hamburg", "C45", "1/2-1/2"},
    {"Smith, J.", "Bergmann, A.", "1990.05.01", "Club ch", "B29", "0-1"},
    {"Smith, J.", "Jones, P.", "1991.02.02", "Club ch", "A00", "*"},
    {"Jones, P.", "Smith, J.", "2001.??.??", "Blitz", "E12", ""},
};

// Numbers are the table index, and the site is fixed because no case filters on it. The list
// passed to make is in the order white, black, date, event, eco, site, result.
std::vector<CDatabaseEntry> makeEntries(CTextPool& pool)
{
    std::vector<CDatabaseEntry> entries;
    int n = 0;
    for (const auto& g : Games)
        entries.push_back(
            CDatabaseEntry::make(pool, n++, {g.white, g.black, g.date, g.event, g.eco, "Site", g.result}));
    return entries;
}

} // namespace

// The expected numbers come from the Games table, and each case sets only the criteria it names.
TEST(Filter, CriteriaTable)
{
    CTextPool pool;
    auto entries = makeEntries(pool);
    struct Case {
        const char* what;
        CSearchFilter criteria;
        std::vector<int> numbers;
    };
    // Starts each case from a default CSearchFilter, so any field the lambda does not set keeps
    // its default.
    auto crit = [](auto&& set) {
        CSearchFilter c;
        set(c);
        return c;
    };
    const Case cases[] = {
        {"nothing set", CSearchFilter(), {0, 1, 2, 3, 4}},
        {"white berg, either colour", crit([](auto& c) { c.white = "berg"; }), {0, 1, 2}},
        {"white berg, as white", crit([](auto& c) {
             c.white = "berg";
             c.ignoreColour = 0;
         }),
            {0}},
        {"berg and lind, either colour", crit([](auto& c) {
             c.white = "berg";
             c.black = "lind";
         }),
            {0, 1}},
        {"berg and lind, as given", crit([](auto& c) {
             c.white = "berg";
             c.black = "lind";
             c.ignoreColour = 0;
         }),
            {0}},
        {"both names in one player", crit([](auto& c) {
             // Both names may match the same player. "berg" and "mann" both fall inside
             // "Bergmann", so every game of that player passes.
             c.white = "berg";
             c.black = "mann";
         }),
            {0, 1, 2}},
        {"event", crit([](auto& c) { c.event = "HAMBURG"; }), {0, 1}},
        {"single year", crit([](auto& c) { c.yearFrom = "1992"; }), {0}},
        {"year range", crit([](auto& c) {
             c.yearFrom = "1990";
             c.yearTo = "1992";
         }),
            {0, 2, 3}},
        {"draws", crit([](auto& c) { c.draws = 1; }), {1}},
        {"unfinished", crit([](auto& c) { c.unfinished = 1; }), {3}},
        {"wins of either side", crit([](auto& c) {
             c.whiteWins = 1;
             c.blackWins = 1;
         }),
            {0, 2}},
        {"eco anywhere", crit([](auto& c) { c.eco = "b2"; }), {0, 2}},
        {"eco inside", crit([](auto& c) { c.eco = "12"; }), {4}},
        {"all at once", crit([](auto& c) {
             c.white = "smith";
             c.yearFrom = "1990";
             c.yearTo = "1991";
             c.eco = "B";
         }),
            {2}},
        {"nothing matches", crit([](auto& c) { c.white = "nobody"; }), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> direct;
        for (const auto& e : entries) {
            if (matches(e, c.criteria))
                direct.push_back(e.number);
        }
        EXPECT_EQ(direct, c.numbers);
        // Seeding the result with an entry checks that filterEntries replaces the vector's
        // contents rather than appending. Even the empty "nothing matches" case must come out
        // empty.
        std::vector<CDatabaseEntry> result{entries[0]};
        filterEntries(entries, c.criteria, result);
        std::vector<int> filtered;
        for (const auto& e : result)
            filtered.push_back(e.number);
        EXPECT_EQ(filtered, c.numbers);
    }
}

// Values are sorted as bytes, so upper case sorts before lower case. "bergmann, a." stays apart
// from "Bergmann, A." and comes last. The empty ECO of the added entry is listed first.
TEST(Filter, DistinctValuesSortedByteByByte)
{
    CTextPool pool;
    auto entries = makeEntries(pool);
    entries.push_back(CDatabaseEntry::make(pool, 5, {"bergmann, a.", "", "", "", "", "", ""}));
    using V = std::vector<std::string_view>;
    EXPECT_EQ(distinctValues(entries, CDatabaseEntry::White),
        (V{"Bergmann, A.", "Jones, P.", "Lindqvist, K.", "Smith, J.", "bergmann, a."}));
    EXPECT_EQ(distinctValues(entries, CDatabaseEntry::Eco), (V{"", "A00", "B22", "B29", "C45", "E12"}));
    EXPECT_TRUE(distinctValues({}, CDatabaseEntry::Event).empty());
}

// The pool is fresh, so the empty text takes id 0. That is why the final size is 5001: 5000 names
// plus the empty text.
TEST(TextPool, InternsOncePerText)
{
    CTextPool pool;
    EXPECT_EQ(pool.intern(""), 0u);
    std::vector<TextId> ids;
    for (int i = 0; i < 5000; ++i)
        ids.push_back(pool.intern("name " + std::to_string(i)));
    for (int i = 0; i < 5000; ++i) {
        // Interning the same text again must return the id it got the first time, not a new one.
        EXPECT_EQ(pool.intern("name " + std::to_string(i)), ids[std::size_t(i)]);
        EXPECT_EQ(pool.view(ids[std::size_t(i)]), "name " + std::to_string(i));
    }
    EXPECT_EQ(pool.size(), 5001u);
    // An id that was never handed out reads back as an empty view.
    EXPECT_EQ(pool.view(999999), "");
    // The text holds a zero byte, so interning must go by the full length, not stop at the zero.
    EXPECT_EQ(pool.intern(std::string("a\0b", 3)), pool.intern(std::string("a\0b", 3)));
}
