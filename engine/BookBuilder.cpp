/*
 * Counts, for each position key, how often each move was played and how it scored, then writes an
 * opening book tree from those counts. addMove finds or creates the position's slot and walks that
 * slot's linked list of MoveStat records to the move. addGame and addPgnFile feed it the first
 * maxPlies plies of each game from the standard start. build uses TreeWriter to go depth first
 * from the start position, keeping legal moves with enough games and a nonzero weight. It writes
 * two bytes per move and each position's list at most once.
 */
#include "engine/BookBuilder.h"

#include "game/Game.h"
#include "game/GameNode.h"
#include "game/PgnFileReader.h"

#include <algorithm>
#include <any>
#include <cmath>

namespace qm {

namespace {

struct MoveStat {
    CMove move;
    // Index into Tables::moves, chaining each position's moves into a singly linked list.
    std::uint32_t next; // the position's next move, or NoStat
    std::uint32_t games = 0;
    std::uint32_t scored = 0; // games with a known result
    // A win adds 2, a draw 1 and a loss 0.
    std::uint32_t points2 = 0; // points of the side that moved, doubled
};

constexpr std::uint32_t NoStat = 0xFFFFFFFFu;

struct PositionSlot {
    // Because 0 marks a free slot, stored() maps a real key of 0 to 1.
    std::uint64_t key = 0; // 0: free
    std::uint32_t firstMove = NoStat;
};

// A move kept for the book, with how it is written.
struct KeptMove {
    CMove move;
    int weight;
    std::uint32_t games, points2;
    std::uint8_t pieceNumber, moveNumber;
};

} // namespace

// Open addressing by position key; each position's moves in a linked list.
struct CBookBuilder::Tables {
    std::vector<PositionSlot> slots = std::vector<PositionSlot>(1 << 12);
    std::size_t used = 0;
    std::vector<MoveStat> moves;

    static std::uint64_t stored(std::uint64_t key) { return key ? key : 1; }

    const PositionSlot* find(std::uint64_t key) const
    {
        key = stored(key);
        const std::size_t mask = slots.size() - 1;
        // Linear probing; the loop ends because insert keeps the table at most half full.
        for (std::size_t i = std::size_t(key) & mask;; i = (i + 1) & mask) {
            if (slots[i].key == key)
                return &slots[i];
            if (slots[i].key == 0)
                return nullptr;
        }
    }

    PositionSlot& insert(std::uint64_t key)
    {
        // The table grows before it can pass half full: with 4096 slots and 2048 used, 2 * 2049 >
        // 4096, so it grows to 8192.
        if (2 * (used + 1) > slots.size())
            grow();
        key = stored(key);
        const std::size_t mask = slots.size() - 1;
        std::size_t i = std::size_t(key) & mask;
        while (slots[i].key != key && slots[i].key != 0)
            i = (i + 1) & mask;
        if (slots[i].key == 0) {
            slots[i].key = key;
            ++used;
        }
        return slots[i];
    }

    void grow()
    {
        // The swap leaves slots as the new, empty, doubled table and old holding the entries to
        // reinsert.
        std::vector<PositionSlot> old(slots.size() * 2);
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const PositionSlot& s : old) {
            if (s.key == 0)
                continue;
            std::size_t i = std::size_t(s.key) & mask;
            while (slots[i].key != 0)
                i = (i + 1) & mask;
            slots[i] = s;
        }
    }
};

BookResult bookResultFromTag(std::string_view result)
{
    if (result == "1-0")
        return BookResult::WhiteWins;
    if (result == "0-1")
        return BookResult::BlackWins;
    if (result == "1/2-1/2")
        return BookResult::Draw;
    return BookResult::Unknown;
}

// The weight is 31 × sqrt(games / most) × (0.25 + 0.75 × score), rounded and clamped to 0..31.
// With 25 of 100 games and score 0.5 this is 31 × 0.5 × 0.625 ≈ 9.69, giving 10. The most-played
// move with score 1 gets 31, and 1 game of 10000 rounds to 0.
int bookWeight(std::uint32_t games, std::uint32_t mostGames, double score)
{
    if (games == 0 || mostGames == 0)
        return 0;
    const double share = std::sqrt(double(std::min(games, mostGames)) / double(mostGames));
    const double quality = 0.25 + 0.75 * std::clamp(score, 0.0, 1.0);
    return std::clamp(int(std::lround(31.0 * share * quality)), 0, 31);
}

CBookBuilder::CBookBuilder(BookBuildOptions options)
    : m_options(options)
    , m_tables(std::make_unique<Tables>())
{
}

CBookBuilder::~CBookBuilder() = default;

void CBookBuilder::addMove(std::uint64_t positionKey, CMove move, bool byWhite, BookResult result)
{
    PositionSlot& slot = m_tables->insert(positionKey);
    std::vector<MoveStat>& moves = m_tables->moves;
    std::uint32_t at = slot.firstMove, last = NoStat;
    // last follows the walk so that a new move can be appended at the tail.
    while (at != NoStat && moves[at].move != move) {
        last = at;
        at = moves[at].next;
    }
    // A new stat is appended to moves and linked from the slot's head or from the previous tail.
    if (at == NoStat) {
        at = std::uint32_t(moves.size());
        moves.push_back({move, NoStat});
        (last == NoStat ? slot.firstMove : moves[last].next) = at;
    }
    MoveStat& stat = moves[at];
    // games counts every game; scored and points2 count only games with a known result.
    ++stat.games;
    if (result == BookResult::Unknown)
        return;
    ++stat.scored;
    // The mover gains 2 when White won and White moved, or when Black won and Black moved.
    if (result == BookResult::Draw)
        stat.points2 += 1;
    else if ((result == BookResult::WhiteWins) == byWhite)
        stat.points2 += 2;
}

void CBookBuilder::addGame(std::span<const CMove> moves, BookResult result)
{
    CPosition position;
    position.setStartPosition();
    // A negative maxPlies is treated as 0.
    const std::size_t plies = std::min(moves.size(), std::size_t(std::max(0, m_options.maxPlies)));
    for (std::size_t i = 0; i < plies; ++i) {
        // The key is taken before the move is made, so the stat belongs to the position the move
        // was played from.
        addMove(bookPositionKey(position), moves[i], position.sideToMove == White, result);
        position.makeMove(moves[i]);
    }
}

namespace {

// Writes the tree depth first; each position's list once.
class TreeWriter {
public:
    TreeWriter(const CBookBuilder::Tables& tables, const BookBuildOptions& options, const BookListVisitor& visit,
        BookBuildSummary& summary)
        : m_tables(tables)
        , m_options(options)
        , m_visit(visit)
        , m_summary(summary)
    {
    }

    std::string write()
    {
        CPosition start;
        start.setStartPosition();
        const PositionSlot* slot = m_tables.find(bookPositionKey(start));
        std::vector<KeptMove> top = keptMoves(start, slot);
        if (!top.empty()) {
            // Marking the start position listed keeps a transposition back to it from writing its
            // list again.
            m_listed[slotIndex(slot)] = true;
            writeList(start, top, 0);
        }
        return std::move(m_out);
    }

private:
    // The moves of the position that the book holds, in the order written:
    // heavier first, then more often played, better scored, by squares.
    std::vector<KeptMove> keptMoves(CPosition& position, const PositionSlot* slot)
    {
        std::vector<KeptMove> kept;
        if (!slot)
            return kept;
        const std::vector<MoveStat>& stats = m_tables.moves;
        std::uint32_t most = 0;
        // most is the largest game count among moves with at least minGames games, and minGames is
        // taken as at least 1.
        for (std::uint32_t i = slot->firstMove; i != NoStat; i = stats[i].next)
            if (stats[i].games >= std::uint32_t(std::max(1, m_options.minGames)))
                most = std::max(most, stats[i].games);
        CMoveList legal;
        position.generateLegalMoves(legal);
        for (std::uint32_t i = slot->firstMove; i != NoStat; i = stats[i].next) {
            const MoveStat& s = stats[i];
            // A move with no known result is scored 0.5.
            const double score = s.scored ? s.points2 / (2.0 * s.scored) : 0.5;
            const int weight
                = s.games >= std::uint32_t(std::max(1, m_options.minGames)) ? bookWeight(s.games, most, score) : 0;
            // A move not legal here came from another position with the
            // same key; it is not this position's.
            if (weight == 0 || std::find(legal.begin(), legal.end(), s.move) == legal.end()) {
                ++m_summary.movesLeftOut;
                continue;
            }
            KeptMove k{s.move, weight, s.games, s.points2, 0, 0};
            int piece = 0;
            // The piece number (0..15) and the move number (0..31) are the move's written form. A
            // move that does not fit either range is left out.
            while (piece < 16 && position.nthPiece(piece) != s.move.from)
                ++piece;
            int number = 0;
            while (number < 32 && position.nthPieceMove(s.move.from, number) != s.move)
                ++number;
            if (piece == 16 || number == 32) {
                ++m_summary.movesLeftOut;
                continue;
            }
            k.pieceNumber = std::uint8_t(piece);
            k.moveNumber = std::uint8_t(number);
            kept.push_back(k);
        }
        // The full tie-break down to squares and piece makes the written order deterministic.
        std::sort(kept.begin(), kept.end(), [](const KeptMove& a, const KeptMove& b) {
            if (a.weight != b.weight)
                return a.weight > b.weight;
            if (a.games != b.games)
                return a.games > b.games;
            if (a.points2 != b.points2)
                return a.points2 > b.points2;
            if (a.move.from != b.move.from)
                return a.move.from < b.move.from;
            if (a.move.to != b.move.to)
                return a.move.to < b.move.to;
            return a.move.piece < b.move.piece;
        });
        return kept;
    }

    std::size_t slotIndex(const PositionSlot* slot) const { return std::size_t(slot - m_tables.slots.data()); }

    void writeList(CPosition& position, const std::vector<KeptMove>& moves, int depth)
    {
        ++m_summary.positions;
        if (m_visit) {
            std::vector<CBookCandidate> list;
            for (const KeptMove& k : moves)
                list.push_back({k.move, k.weight});
            m_visit(position, list);
        }
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const KeptMove& k = moves[i];
            position.makeMove(k.move);
            std::vector<KeptMove> children;
            const PositionSlot* slot = m_tables.find(bookPositionKey(position));
            // A position already listed elsewhere in the tree, or one at MaxDepth, is written as a
            // leaf.
            if (slot && depth + 1 < COpeningBook::MaxDepth && !m_listed[slotIndex(slot)]) {
                children = keptMoves(position, slot);
                // The position is marked listed only when its list is actually written.
                if (!children.empty())
                    m_listed[slotIndex(slot)] = true;
            }
            const bool hasSibling = i + 1 < moves.size();
            // First byte: bit 0 is bit 4 of the move number, bit 1 marks a following sibling, bit
            // 2 marks a leaf, and bits 3-7 hold the weight. Move number 20, piece 3, weight 10, a
            // sibling and a leaf give 1|2|4|80 = 87, then (4<<4)|3 = 67.
            m_out += char((k.moveNumber >> 4) | (hasSibling ? 2 : 0) | (children.empty() ? 4 : 0) | (k.weight << 3));
            m_out += char(((k.moveNumber & 15) << 4) | k.pieceNumber);
            ++m_summary.nodes;
            if (!children.empty())
                writeList(position, children, depth + 1);
            // Undoing the move restores the position for the next sibling.
            position.unmakeMove();
        }
    }

    const CBookBuilder::Tables& m_tables;
    const BookBuildOptions& m_options;
    const BookListVisitor& m_visit;
    BookBuildSummary& m_summary;
    // Sized from the slot table as it stands when the writer is made; build does not change the
    // tables.
    std::vector<bool> m_listed = std::vector<bool>(m_tables.slots.size()); // by slot: has its list
    std::string m_out;
};

} // namespace

std::string CBookBuilder::build(const BookListVisitor& visit, BookBuildSummary* summary) const
{
    // Used when the caller passes no summary, so the writer always has one to count into.
    BookBuildSummary local;
    TreeWriter writer(*m_tables, m_options, visit, summary ? *summary : local);
    return writer.write();
}

bool addPgnFile(CBookBuilder& builder, const std::filesystem::path& file, int jobs, BookPgnCounts& counts)
{
    // A game's digest: its first plies as (position key, move), and how it
    // ended; or why it is not used.
    struct Digest {
        enum Kind : std::uint8_t { Used, Unreadable, OtherStart } kind = Unreadable;
        BookResult result = BookResult::Unknown;
        std::vector<std::pair<std::uint64_t, CMove>> plies;
    };
    const int maxPlies = std::max(0, builder.options().maxPlies);
    PgnFileReadOptions options;
    options.jobs = std::max(1, jobs);
    const PgnFileReadResult read = readPgnFile(
        file, options,
        [maxPlies](std::int64_t, CGame* game) -> std::any {
            Digest d;
            if (!game || !game->root())
                return d;
            // A game with a FEN tag does not start from the standard position that the keys are
            // replayed from, so it is not used.
            if (!game->getTag("FEN").empty()) {
                d.kind = Digest::OtherStart;
                return d;
            }
            d.kind = Digest::Used;
            d.result = bookResultFromTag(game->getTag("Result"));
            CPosition position;
            position.setStartPosition();
            const CGameNode* node = game->root();
            // Only the main line (child 0) is followed, up to maxPlies plies.
            while (int(d.plies.size()) < maxPlies && node->childCount() > 0) {
                node = node->child(0);
                d.plies.emplace_back(bookPositionKey(position), node->move);
                position.makeMove(node->move);
            }
            return d;
        },
        [&](long long, std::int64_t, std::any& any) {
            // The any holds the Digest that the first callback returned.
            const Digest& d = std::any_cast<Digest&>(any);
            ++counts.games;
            if (d.kind == Digest::Unreadable) {
                ++counts.unreadable;
                return;
            }
            if (d.kind == Digest::OtherStart) {
                ++counts.otherStart;
                return;
            }
            ++counts.used;
            // Every used game starts at the standard position, so the movers alternate starting
            // with White.
            bool white = true;
            for (const auto& [key, move] : d.plies) {
                builder.addMove(key, move, white, d.result);
                white = !white;
            }
        });
    // The return value tells only whether the file was opened; counts carry the per-game tallies.
    return read.opened;
}

} // namespace qm
