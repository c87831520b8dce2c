/*
 * Implements the header filter. Substring tests fold only A-Z, the year test walks candidate years
 * as decimal text, and the result test looks for each selected flag's text. matches combines these
 * tests for a single entry. filterEntries applies the same rules but caches every answer per text
 * id of the entries' shared pool, and falls back to matches for entries of any other pool.
 * distinctValues gathers the sorted, unique values of one field and skips ids it has already seen.
 */
#include "database/SearchFilter.h"

#include <algorithm>

namespace qm {

namespace {

// Only ASCII A-Z is folded; bytes of 128 and above compare exactly.
inline unsigned char fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Raises the decimal number in text by one, in place, skipping characters
// that are not digits; false when the carry runs out of the text.
bool increase(std::string& text)
{
    // Walks from the last character to the first; the i-- > 0 form stops after index 0 without
    // unsigned wrap-around.
    for (std::size_t i = text.size(); i-- > 0;) {
        char& c = text[i];
        if (c < '0' || c > '9')
            continue;
        // "2009" becomes "2010": the trailing 9 becomes 0 and the carry raises the 0 before it.
        // "99" becomes "00" and returns false.
        if (c < '9') {
            ++c;
            return true;
        }
        c = '0';
    }
    return false;
}

} // namespace

bool containsNoCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    if (part.size() > text.size())
        return false;
    // A plain search: only positions whose first byte matches go on to compare the rest of part.
    const unsigned char first = fold((unsigned char)part[0]);
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (fold((unsigned char)text[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < part.size() && fold((unsigned char)text[i + k]) == fold((unsigned char)part[k]))
            ++k;
        if (k == part.size())
            return true;
    }
    return false;
}

bool yearMatches(std::string_view date, std::string_view yearFrom, std::string_view yearTo)
{
    // The candidate starts at yearFrom, or at yearTo when only that is given. With both empty,
    // every date passes.
    std::string candidate(yearFrom.empty() ? yearTo : yearFrom);
    if (candidate.empty())
        return true;
    for (int increases = 0;;) {
        if (containsNoCase(date, candidate))
            return true;
        // The count of 3000 bounds the loop even when yearTo is far above yearFrom.
        if (!increase(candidate) || ++increases >= 3000)
            return false;
        // The comparison is on text. For yearFrom "1990" and yearTo "1992" the candidates are
        // "1990", "1991" and "1992", and "1993" stops the loop. An empty yearTo compares below any
        // candidate, so only the first year is tried.
        if (std::string_view(candidate).compare(yearTo) > 0)
            return false;
    }
}

bool resultMatches(std::string_view result, const CSearchFilter& c)
{
    // With no flag set, every result passes.
    if (!c.whiteWins && !c.draws && !c.blackWins && !c.unfinished)
        return true;
    // These are substring tests, so "1/2-1/2" matches the draw flag's "1/2".
    return (c.whiteWins && result.find("1-0") != std::string_view::npos)
        || (c.draws && result.find("1/2") != std::string_view::npos)
        || (c.blackWins && result.find("0-1") != std::string_view::npos)
        || (c.unfinished && result.find('*') != std::string_view::npos);
}

bool matches(const CDatabaseEntry& e, const CSearchFilter& c)
{
    // With ignoreColour set, the name entered for White may also match the Black player.
    if (!c.white.empty() && !containsNoCase(e.white(), c.white)
        && !(c.ignoreColour && containsNoCase(e.black(), c.white)))
        return false;
    if (!c.black.empty() && !containsNoCase(e.black(), c.black)
        && !(c.ignoreColour && containsNoCase(e.white(), c.black)))
        return false;
    // An empty event or eco part passes, because containsNoCase always finds an empty part.
    return containsNoCase(e.event(), c.event) && yearMatches(e.date(), c.yearFrom, c.yearTo)
        && resultMatches(e.result(), c) && containsNoCase(e.eco(), c.eco);
}

namespace {

// The answers of one test for each text id of a pool: 0 unknown, 1 no, 2 yes.
template <typename Test>
class CMemo {
public:
    // One answer byte per id the pool holds when the memo is made, each starting as unknown.
    CMemo(const CTextPool* pool, Test test)
        : m_pool(pool)
        , m_answers(pool ? pool->size() : 0, 0)
        , m_test(test)
    {
    }
    bool operator()(TextId id)
    {
        // Ids beyond the table, or any id when there is no pool, are tested on every call and not
        // cached.
        if (id >= m_answers.size())
            return m_test(m_pool ? m_pool->view(id) : std::string_view());
        std::uint8_t& a = m_answers[id];
        // The test runs on the first request for an id; later requests only read the stored 1 or
        // 2.
        if (a == 0)
            a = m_test(m_pool->view(id)) ? 2 : 1;
        return a == 2;
    }

private:
    const CTextPool* m_pool;
    std::vector<std::uint8_t> m_answers;
    Test m_test;
};

} // namespace

void filterEntries(
    const std::vector<CDatabaseEntry>& entries, const CSearchFilter& c, std::vector<CDatabaseEntry>& result)
{
    result.clear();
    if (entries.empty())
        return;
    // The first entry's pool is the one the memos cache for.
    const CTextPool* pool = entries.front().pool;
    // The inner test holds a reference to the criterion string, which lives in c for as long as
    // the memos do.
    auto has = [](const std::string& part) { return [&part](std::string_view t) { return containsNoCase(t, part); }; };
    CMemo white(pool, has(c.white));
    CMemo black(pool, has(c.black));
    CMemo event(pool, has(c.event));
    CMemo eco(pool, has(c.eco));
    CMemo year(pool, [&c](std::string_view date) { return yearMatches(date, c.yearFrom, c.yearTo); });
    CMemo res(pool, [&c](std::string_view r) { return resultMatches(r, c); });
    // These flags let an empty criterion skip its memo entirely.
    const bool byWhite = !c.white.empty(), byBlack = !c.black.empty(), byEvent = !c.event.empty(),
               byEco = !c.eco.empty(), byYear = !c.yearFrom.empty() || !c.yearTo.empty(),
               byResult = c.whiteWins || c.draws || c.blackWins || c.unfinished;
    for (const auto& e : entries) {
        // An entry of another pool has ids that mean nothing to the memos, so it goes through the
        // uncached matches.
        if (e.pool != pool) {
            if (matches(e, c))
                result.push_back(e);
            continue;
        }
        using F = CDatabaseEntry;
        // The same colour swap as in matches, with cached answers.
        if (byWhite && !white(e.texts[F::White]) && !(c.ignoreColour && white(e.texts[F::Black])))
            continue;
        if (byBlack && !black(e.texts[F::Black]) && !(c.ignoreColour && black(e.texts[F::White])))
            continue;
        if ((byEvent && !event(e.texts[F::Event])) || (byYear && !year(e.texts[F::Date]))
            || (byResult && !res(e.texts[F::Result])) || (byEco && !eco(e.texts[F::Eco])))
            continue;
        result.push_back(e);
    }
}

std::vector<std::string_view> distinctValues(const std::vector<CDatabaseEntry>& entries, CDatabaseEntry::Field field)
{
    std::vector<std::string_view> values;
    if (entries.empty())
        return values;
    // Entries of one pool share ids, so each text is looked at once.
    std::vector<bool> seen(entries.front().pool ? entries.front().pool->size() : 0, false);
    for (const auto& e : entries) {
        const TextId id = e.texts[field];
        // Ids from another pool, or beyond the table, are not deduplicated here; the sort and
        // unique below remove their repeats.
        if (e.pool == entries.front().pool && id < seen.size()) {
            if (seen[id])
                continue;
            seen[id] = true;
        }
        values.push_back(e.text(field));
    }
    // string_view compares byte by byte; unique then drops adjacent equal values left by the sort.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

} // namespace qm
