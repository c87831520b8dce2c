/*
 * Implements the transposition table and the Searcher. search runs iterative deepening with
 * aspiration windows over alphaBeta, a principal-variation search with pruning and reductions that
 * drops into quiesce at depth 0. Both searches share per-ply state in the Searcher: killers, last
 * moves, PV arrays and the key list for repetitions. The history and counter-move tables carry
 * over between searches, and history is divided by 4 at each start. search holds m_ttMutex for its
 * whole run, so resizeHash waits and clearHash may defer its work through m_clearPending, while
 * stop and ponderHit act only through atomics that checkTime polls every 1024 nodes.
 */
#include "engines/quill/Search.h"

#include "engines/quill/Eval.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quill {

namespace {

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Filled at static initialisation by ReductionInit; depth 8 and move 8 give int(0.75 +
// 2.079*2.079/2.25) = 2; row and column 0 stay 0.
int g_reduction[64][64];

struct ReductionInit {
    ReductionInit()
    {
        for (int d = 1; d < 64; ++d)
            for (int m = 1; m < 64; ++m)
                g_reduction[d][m] = int(0.75 + std::log(double(d)) * std::log(double(m)) / 2.25);
    }
};
const ReductionInit g_reductionInit;

const int SeeValue[7] = {100, 320, 330, 500, 950, 0, 0};

// Mate scores are stored relative to the node and not the root: Mate-7 found at ply 3 is stored as
// Mate-4, and scoreFromTt at ply 5 reads it back as Mate-9.
int scoreToTt(int score, int ply)
{
    if (score >= MateBound)
        return score + ply;
    if (score <= -MateBound)
        return score - ply;
    return score;
}

int scoreFromTt(int score, int ply)
{
    if (score >= MateBound)
        return score - ply;
    if (score <= -MateBound)
        return score + ply;
    return score;
}

} // namespace

// ---------------------------------------------------------------- table

TranspositionTable::~TranspositionTable()
{
    std::free(m_entries);
}

// The request is at least 64 KB and is halved until calloc succeeds (1000 tries 1000, 500, 250,
// 125); if even 64 KB fails, m_count is 0 and probe and store do nothing; the size actually
// granted is returned.
std::size_t TranspositionTable::resize(std::size_t wanted)
{
    wanted = std::max<std::size_t>(wanted, 64);
    std::free(m_entries);
    m_entries = nullptr;
    m_count = 0;
    // calloc hands out untouched zero pages, so a large table costs memory
    // only where the search writes.
    for (std::size_t kb = wanted; kb >= 64; kb /= 2) {
        std::size_t count = kb * 1024 / sizeof(Entry);
        m_entries = static_cast<Entry*>(std::calloc(count, sizeof(Entry)));
        if (m_entries) {
            m_count = count;
            break;
        }
    }
    return kilobytes();
}

void TranspositionTable::clear()
{
    if (!m_entries)
        return;
    std::size_t count = m_count;
    std::free(m_entries);
    // If this calloc fails the table is left empty with m_count 0.
    m_entries = static_cast<Entry*>(std::calloc(count, sizeof(Entry)));
    m_count = m_entries ? count : 0;
}

const TranspositionTable::Entry* TranspositionTable::probe(std::uint64_t key) const
{
    if (!m_count)
        return nullptr;
    const Entry& e = slot(key);
    // A nonzero bound is required, so zeroed slots never count as hits.
    return e.key == key && e.bound ? &e : nullptr;
}

void TranspositionTable::store(std::uint64_t key, int score, int eval, Move move, int depth, int bound)
{
    if (!m_count)
        return;
    Entry& e = slot(key);
    // Keep a deeper entry of another position unless this one is exact.
    if (e.key != key && e.bound && e.depth > depth + 2 && bound != 3)
        return;
    // A node without a best move keeps the move already stored for the same position.
    if (move == NoMove && e.key == key)
        move = e.move;
    e.key = key;
    e.score = std::int16_t(score);
    e.eval = std::int16_t(eval);
    e.move = move;
    // Depth is clamped to fit the int8 field; scores are narrowed to int16.
    e.depth = std::int8_t(std::clamp(depth, -1, 127));
    e.bound = std::uint8_t(bound);
}

// ---------------------------------------------------------------- searcher

Searcher::Searcher()
{
    // Starts with 16 MB; StartEngine resizes it.
    m_tt.resize(16 * 1024);
    std::memset(m_history, 0, sizeof m_history);
    std::memset(m_counter, 0, sizeof m_counter);
}

std::size_t Searcher::resizeHash(std::size_t kilobytes)
{
    // Blocks until any running search releases the mutex.
    std::lock_guard<std::mutex> lock(m_ttMutex);
    return m_tt.resize(kilobytes);
}

void Searcher::clearHash()
{
    // During a search the lock is busy, so the clear is flagged and done by search at the start of
    // its next run.
    std::unique_lock<std::mutex> lock(m_ttMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        m_clearPending.store(true);
        return;
    }
    m_tt.clear();
    std::memset(m_history, 0, sizeof m_history);
    std::memset(m_counter, 0, sizeof m_counter);
}

void Searcher::ponderHit()
{
    // The clock restarts at the ponder hit, so the time budget counts from then, and the hard
    // limit starts to apply.
    m_startMs.store(nowMs());
    m_pondering.store(false);
}

std::int64_t Searcher::elapsedMs() const
{
    return nowMs() - m_startMs.load();
}

// Turns the atomic stop request into the plain m_stopped flag that the search loops test, and
// enforces the hard limit only in timed, non-pondering searches; node reports go out at most every
// 250 ms.
void Searcher::checkTime()
{
    if (m_stop.load(std::memory_order_relaxed)) {
        m_stopped = true;
        return;
    }
    std::int64_t now = nowMs();
    if (m_timed && !m_pondering.load(std::memory_order_relaxed) && now - m_startMs.load() >= m_hardMs)
        m_stopped = true;
    if (now - m_lastReportMs >= 250) {
        m_lastReportMs = now;
        reportNodes();
    }
}

void Searcher::reportNodes()
{
    if (m_callbacks && m_callbacks->nodes)
        m_callbacks->nodes(std::uint32_t(m_nodes), std::uint32_t(m_nodes >> 32));
}

void Searcher::reportPv(int depth, int score)
{
    if (!m_callbacks)
        return;
    reportNodes();
    if (m_callbacks->depth)
        m_callbacks->depth(depth, std::max(m_selDepth, depth));
    if (!m_callbacks->pv || m_pvLength[0] == 0)
        return;
    std::string text;
    for (int i = 0; i < m_pvLength[0]; ++i) {
        if (i)
            text += ' ';
        text += Board::moveText(m_pv[0][i]);
    }
    m_callbacks->pv(text.c_str(), score);
}

// Same-side positions recur every two plies, and a cycle needs at least four, so the scan starts
// at index-4; it stops at the last irreversible move (halfMoves back). One repetition, including
// one from the game history, counts as a draw.
bool Searcher::isRepetitionOrFifty(const Board& b, int ply) const
{
    if (b.halfMoves >= 100)
        return true;
    const int index = m_rootIndex + ply;
    const int oldest = std::max(0, index - b.halfMoves);
    for (int i = index - 4; i >= oldest; i -= 2)
        if (m_keys[std::size_t(i)] == b.key)
            return true;
    return false;
}

// Ordering tiers: hash move 2^30, then captures and promotions that SEE does not lose, then
// killers 2^27 and 2^27-1, then the counter-move 2^26, then history, which the update rule keeps
// near ±16384, and last the losing captures at -2^28.
void Searcher::scoreMoves(const Board& b, const MoveList& list, int* scores, Move ttMove, int ply) const
{
    const Move counter = ply > 0 && m_lastMove[ply - 1] != NoMove
        ? m_counter[moveFrom(m_lastMove[ply - 1])][moveTo(m_lastMove[ply - 1])]
        : NoMove;
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.moves[i];
        int s;
        if (m == ttMove) {
            s = 1 << 30;
        } else if (b.isCapture(m) || moveKind(m) == Promotion) {
            int victim = moveKind(m) == EnPassant ? Pawn : typeOfPiece(b.pieceOn(moveTo(m)));
            if (b.pieceOn(moveTo(m)) == NoPiece && moveKind(m) != EnPassant)
                victim = NoType; // a quiet promotion
            // Most valuable victim first, then cheapest attacker; a queen promotion adds 8000 and
            // an underpromotion subtracts 8000.
            int mvvLva = SeeValue[victim] * 8 - typeOfPiece(b.pieceOn(moveFrom(m)));
            if (moveKind(m) == Promotion)
                mvvLva += movePromotion(m) == Queen ? 8000 : -8000;
            s = b.seeAtLeast(m, 0) ? (1 << 28) + mvvLva : -(1 << 28) + mvvLva;
        } else if (m == m_killers[ply][0]) {
            s = (1 << 27);
        } else if (m == m_killers[ply][1]) {
            s = (1 << 27) - 1;
        } else if (m == counter) {
            s = (1 << 26);
        } else {
            s = m_history[b.side][moveFrom(m)][moveTo(m)];
        }
        scores[i] = s;
    }
}

void Searcher::updateQuietHistory(const Board& b, Move best, const Move* quiets, int quietCount, int depth, int ply)
{
    // Depth 5 gives 25*16 = 400; from depth 32 on the bonus stays at 16000.
    const int bonus = std::min(depth * depth * 16, 16000);
    auto update = [&](Move m, int delta) {
        int& h = m_history[b.side][moveFrom(m)][moveTo(m)];
        // The h*|delta|/16384 term shrinks large entries, so repeated bonuses level off instead of
        // growing without bound.
        h += delta - h * std::abs(delta) / 16384;
    };
    update(best, bonus);
    // Quiet moves tried before the cutoff move get the same amount subtracted.
    for (int i = 0; i < quietCount; ++i)
        if (quiets[i] != best)
            update(quiets[i], -bonus);
    if (m_killers[ply][0] != best) {
        m_killers[ply][1] = m_killers[ply][0];
        m_killers[ply][0] = best;
    }
    if (ply > 0 && m_lastMove[ply - 1] != NoMove)
        m_counter[moveFrom(m_lastMove[ply - 1])][moveTo(m_lastMove[ply - 1])] = best;
}

int Searcher::quiesce(Board& b, int alpha, int beta, int ply)
{
    if ((++m_nodes & 1023) == 0)
        checkTime();
    if (m_stopped)
        return 0;
    // An empty PV at this ply, so a parent never copies stale moves from it.
    m_pvLength[ply] = ply;
    if (ply > m_selDepth)
        m_selDepth = ply;
    if (ply >= MaxPly)
        return evaluate(b);
    if (insufficientMaterial(b))
        return 0;

    const bool inCheck = b.inCheck();
    // In check there is no stand-pat, and best starts at the mated score for this ply.
    int best = -Mate + ply;
    int standPat = -Infinite;
    if (!inCheck) {
        standPat = evaluate(b);
        if (standPat >= beta)
            return standPat;
        if (standPat > alpha)
            alpha = standPat;
        best = standPat;
    }

    const TranspositionTable::Entry* tte = m_tt.probe(b.key);
    Move ttMove = NoMove;
    if (tte) {
        int s = scoreFromTt(tte->score, ply);
        // Bound 3 is exact, 2 a lower bound and 1 an upper bound, as alphaBeta stores them; depth
        // is not checked here.
        if ((tte->bound == 3) || (tte->bound == 2 && s >= beta) || (tte->bound == 1 && s <= alpha))
            return s;
        ttMove = tte->move;
    }

    MoveList list;
    b.generate(list, !inCheck);
    int scores[256];
    scoreMoves(b, list, scores, ttMove, ply);
    int legal = 0;
    for (int i = 0; i < list.count; ++i) {
        int bestIndex = i;
        for (int j = i + 1; j < list.count; ++j)
            if (scores[j] > scores[bestIndex])
                bestIndex = j;
        std::swap(list.moves[i], list.moves[bestIndex]);
        std::swap(scores[i], scores[bestIndex]);
        const Move m = list.moves[i];
        if (!inCheck) {
            if (scores[i] < 0 && m != ttMove)
                continue; // loses material by exchange
            if (moveKind(m) != Promotion) {
                int victim = moveKind(m) == EnPassant ? Pawn : typeOfPiece(b.pieceOn(moveTo(m)));
                // Delta pruning: stand-pat -500, alpha 0 and a pawn victim give -500+100+200 =
                // -200 < 0, so the capture is skipped.
                if (standPat + SeeValue[victim] + 200 < alpha)
                    continue;
            }
        }
        // The move is made on a copy, so b stays unchanged for the later moves; a move that make
        // rejects is not counted as legal.
        Board next = b;
        if (!next.make(m))
            continue;
        ++legal;
        // Child keys go into the shared list so that deeper nodes can find repetitions.
        m_keys[std::size_t(m_rootIndex + ply + 1)] = next.key;
        m_lastMove[ply] = m;
        int score = -quiesce(next, -beta, -alpha, ply + 1);
        if (m_stopped)
            return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                if (score >= beta)
                    break;
            }
        }
    }
    // In check with no legal evasion: mated at this ply.
    if (inCheck && legal == 0)
        return -Mate + ply;
    return best;
}

int Searcher::alphaBeta(Board& b, int depth, int alpha, int beta, int ply, bool nullAllowed)
{
    // A window wider than one marks a PV node; zero-window nodes get the TT cutoffs and pruning.
    const bool pvNode = beta - alpha > 1;
    const bool root = ply == 0;
    m_pvLength[ply] = ply;
    if (depth <= 0)
        return quiesce(b, alpha, beta, ply);
    if ((++m_nodes & 1023) == 0)
        checkTime();
    if (m_stopped)
        return 0;
    if (ply > m_selDepth)
        m_selDepth = ply;

    if (!root) {
        if (isRepetitionOrFifty(b, ply) || insufficientMaterial(b))
            return 0;
        if (ply >= MaxPly)
            return evaluate(b);
        // Mate-distance pruning: at ply 4 no score can be better than Mate-5 or worse than
        // -Mate+4, and if the window empties the node returns at once.
        alpha = std::max(alpha, -Mate + ply);
        beta = std::min(beta, Mate - ply - 1);
        if (alpha >= beta)
            return alpha;
    }

    const bool inCheck = b.inCheck();
    const TranspositionTable::Entry* tte = m_tt.probe(b.key);
    Move ttMove = NoMove;
    int staticEval;
    if (tte) {
        // A stored move is used only if it is pseudo-legal here, since another position can share
        // the slot.
        ttMove = b.isPseudoLegal(tte->move) ? tte->move : NoMove;
        int s = scoreFromTt(tte->score, ply);
        // A cutoff needs a non-PV node, enough stored depth and a bound that proves the result; a
        // quiet move that cuts also refreshes the killers.
        if (!pvNode && tte->depth >= depth
            && ((tte->bound == 3) || (tte->bound == 2 && s >= beta) || (tte->bound == 1 && s <= alpha))) {
            if (s >= beta && ttMove != NoMove && !b.isCapture(ttMove)) {
                if (m_killers[ply][0] != ttMove) {
                    m_killers[ply][1] = m_killers[ply][0];
                    m_killers[ply][0] = ttMove;
                }
            }
            return s;
        }
        staticEval = inCheck ? -Infinite : tte->eval;
    } else {
        staticEval = inCheck ? -Infinite : evaluate(b);
    }

    if (!inCheck && !pvNode) {
        // Reverse futility: far above beta with little depth left.
        if (depth <= 6 && staticEval - 85 * depth >= beta && std::abs(beta) < MateBound)
            return staticEval;
        // Null move: give the opponent a free move; still above beta means
        // this node would fail high anyway.
        if (nullAllowed && depth >= 3 && staticEval >= beta && b.hasNonPawnMaterial(b.side)) {
            // Depth 8 with eval 450 above beta gives r = 3 + 2 + 2 = 7, so the child searches
            // 8-1-7 = 0 and goes straight to quiesce; the child gets nullAllowed false, so two
            // null moves never follow each other.
            int r = 3 + depth / 4 + std::min(3, (staticEval - beta) / 200);
            Board next = b;
            next.makeNull();
            m_keys[std::size_t(m_rootIndex + ply + 1)] = next.key;
            m_lastMove[ply] = NoMove;
            int score = -alphaBeta(next, depth - 1 - r, -beta, -beta + 1, ply + 1, false);
            if (m_stopped)
                return 0;
            if (score >= beta)
                return score >= MateBound ? beta : score;
        }
        // Razoring: hopeless positions drop into the quiescence search.
        if (depth <= 2 && staticEval + 250 * depth < alpha) {
            int score = quiesce(b, alpha, beta, ply);
            if (score < alpha)
                return score;
        }
    }
    // Without a hash move a deep node is searched a little less.
    if (ttMove == NoMove && depth >= 5)
        --depth;

    MoveList list;
    b.generate(list, false);
    int scores[256];
    scoreMoves(b, list, scores, ttMove, ply);

    Move quiets[256];
    int quietCount = 0;
    int legal = 0;
    int best = -Infinite;
    Move bestMove = NoMove;
    const int originalAlpha = alpha;
    const bool improving = !inCheck; // kept simple: eval history is not tracked

    for (int i = 0; i < list.count; ++i) {
        int bestIndex = i;
        for (int j = i + 1; j < list.count; ++j)
            if (scores[j] > scores[bestIndex])
                bestIndex = j;
        std::swap(list.moves[i], list.moves[bestIndex]);
        std::swap(scores[i], scores[bestIndex]);
        const Move m = list.moves[i];
        const bool quiet = !b.isCapture(m) && moveKind(m) != Promotion;

        Board next = b;
        if (!next.make(m))
            continue;
        ++legal;
        const bool givesCheck = next.inCheck();

        // Pruning is never applied at the root, in check, before one move has produced a non-mated
        // score, or to the first legal move.
        if (!root && !inCheck && best > -MateBound && legal > 1) {
            if (quiet && !givesCheck) {
                // Late-move pruning and futility pruning of quiet moves.
                if (depth <= 4 && quietCount > 3 + depth * depth * (improving ? 2 : 1))
                    continue;
                // Futility at depth 1: skip when eval + 200 cannot reach alpha.
                if (depth <= 3 && staticEval + 90 + 110 * depth <= alpha)
                    continue;
                // At depth 2, quiet moves with history below -8000 are skipped.
                if (depth <= 3 && m_history[b.side][moveFrom(m)][moveTo(m)] < -4000 * depth)
                    continue;
            } else if (!quiet && depth <= 4 && scores[i] < 0 && !b.seeAtLeast(m, -100 * depth)) {
                continue;
            }
        }

        if (root) {
            ++m_rootMoveNumber;
            if (m_callbacks && m_callbacks->currentMove)
                m_callbacks->currentMove(Board::moveText(m).c_str(), m_rootMoveNumber, m_rootMoveCount);
        }
        // Only moves that were actually searched are recorded, so pruned ones get no history
        // penalty.
        if (quiet)
            quiets[quietCount++] = m;
        m_keys[std::size_t(m_rootIndex + ply + 1)] = next.key;
        m_lastMove[ply] = m;
        // A move that gives check is searched one ply deeper.
        const int newDepth = depth - 1 + (givesCheck ? 1 : 0);

        int score;
        if (legal == 1) {
            score = -alphaBeta(next, newDepth, -beta, -alpha, ply + 1, true);
        } else {
            // Late quiet moves are reduced by the log table: less at PV nodes, for killers and for
            // checks, and by history/6000 (history 12000 takes off 2, negative history adds); the
            // clamp keeps at least one ply.
            int r = 0;
            if (depth >= 3 && quiet && legal > (pvNode ? 3 : 2)) {
                r = g_reduction[std::min(depth, 63)][std::min(legal, 63)];
                if (pvNode)
                    --r;
                if (m == m_killers[ply][0] || m == m_killers[ply][1])
                    --r;
                if (givesCheck || inCheck)
                    --r;
                r -= m_history[b.side][moveFrom(m)][moveTo(m)] / 6000;
                r = std::clamp(r, 0, newDepth - 1);
            }
            // Zero-window probe at reduced depth, re-searched at full depth if it beats alpha,
            // then with the full window if it lands inside it.
            score = -alphaBeta(next, newDepth - r, -alpha - 1, -alpha, ply + 1, true);
            if (score > alpha && r > 0)
                score = -alphaBeta(next, newDepth, -alpha - 1, -alpha, ply + 1, true);
            if (score > alpha && score < beta)
                score = -alphaBeta(next, newDepth, -beta, -alpha, ply + 1, true);
        }
        if (m_stopped)
            return 0;

        if (score > best) {
            best = score;
            bestMove = m;
            if (score > alpha) {
                alpha = score;
                // Copies the child's line behind m to form this ply's PV.
                m_pv[ply][ply] = m;
                for (int j = ply + 1; j < m_pvLength[ply + 1]; ++j)
                    m_pv[ply][j] = m_pv[ply + 1][j];
                m_pvLength[ply] = std::max(m_pvLength[ply + 1], ply + 1);
                if (root) {
                    // Updated on every alpha raise, so an unfinished iteration still leaves a
                    // candidate.
                    m_rootBest = m;
                    m_rootScore = score;
                    m_rootPonder = m_pvLength[0] > 1 ? m_pv[0][1] : NoMove;
                }
                if (score >= beta) {
                    if (quiet)
                        updateQuietHistory(b, m, quiets, quietCount, depth, ply);
                    break;
                }
            }
        }
    }

    if (legal == 0)
        return inCheck ? -Mate + ply : 0;

    // Bound 2 is a fail high, 3 an exact score and 1 a fail low; the stored depth is the one
    // possibly lowered when there is no hash move.
    int bound = best >= beta ? 2 : best > originalAlpha ? 3 : 1;
    m_tt.store(b.key, scoreToTt(best, ply), inCheck ? 0 : staticEval, bestMove, depth, bound);
    return best;
}

SearchResult Searcher::search(
    const Board& rootBoard, const std::vector<std::uint64_t>& history, const Limits& limits, bool ponder)
{
    // The table lock is held for the whole search, which is why clearHash uses a try-lock.
    std::lock_guard<std::mutex> lock(m_ttMutex);
    if (m_clearPending.exchange(false)) {
        m_tt.clear();
        std::memset(m_history, 0, sizeof m_history);
        std::memset(m_counter, 0, sizeof m_counter);
    }
    m_startMs.store(nowMs());
    m_lastReportMs = m_startMs.load();
    m_pondering.store(ponder);
    m_stopped = false;
    m_nodes = 0;
    m_selDepth = 0;
    m_rootBest = m_rootPonder = NoMove;
    m_rootScore = 0;
    std::memset(m_killers, 0, sizeof m_killers);
    std::memset(m_lastMove, 0, sizeof m_lastMove);
    for (auto& side : m_history)
        for (auto& from : side)
            for (int& h : from)
                h /= 4;

    // Time: "seconds" is what is left for movesToGo moves (0 = all the rest).
    const bool unlimited = limits.seconds >= 999999;
    m_timed = !unlimited;
    const std::int64_t left = std::max<std::int64_t>(std::int64_t(limits.seconds) * 1000, 0);
    const std::int64_t inc = std::max(limits.increment, 0) * 1000LL;
    // Keeps 50 ms back, or a tenth of the time left when that is smaller.
    const std::int64_t reserve = std::min<std::int64_t>(50, left / 10);
    if (limits.movesToGo == 1) {
        m_hardMs = m_softMs = std::max<std::int64_t>(left - reserve, 10);
    } else {
        // Less than a second may be all that is left of an unknown fraction:
        // play at once rather than lose on time.
        std::int64_t usable = left > 0 ? left - reserve : 300;
        // 60 s, no moves given and no increment: usable 59950, 26 moves, optimum 2305, soft 1613
        // ms, hard min(9220, 19983) = 9220 ms.
        int moves = limits.movesToGo > 1 ? std::min(limits.movesToGo, 40) + 1 : 26;
        std::int64_t optimum = usable / moves + inc * 3 / 4;
        m_softMs = std::max<std::int64_t>(optimum * 7 / 10, 5);
        m_hardMs = std::max<std::int64_t>(std::min(optimum * 4, usable / 3 + inc / 2), 10);
    }
    const int maxDepth = std::clamp(limits.depth >= 99 ? MaxPly - 4 : limits.depth, 1, MaxPly - 4);

    // Game keys, then the root key at m_rootIndex, then MaxPly+4 slots written by the search
    // plies.
    m_keys.assign(history.begin(), history.end());
    m_rootIndex = int(m_keys.size());
    m_keys.resize(m_keys.size() + MaxPly + 4);
    m_keys[std::size_t(m_rootIndex)] = rootBoard.key;

    SearchResult result;
    MoveList rootMoves;
    rootBoard.generate(rootMoves, false);
    m_rootMoveCount = 0;
    Move onlyMove = NoMove;
    // Counts legal root moves; onlyMove keeps the last one found as a fallback.
    for (int i = 0; i < rootMoves.count; ++i)
        if (rootBoard.isLegal(rootMoves.moves[i])) {
            ++m_rootMoveCount;
            onlyMove = rootMoves.moves[i];
        }
    // No legal move: the result stays empty with best NoMove.
    if (m_rootMoveCount == 0)
        return result;

    Board root = rootBoard;
    int score = 0;
    for (int depth = 1; depth <= maxDepth; ++depth) {
        if (m_callbacks && m_callbacks->depth)
            m_callbacks->depth(depth, std::max(m_selDepth, depth));
        int delta = 20;
        int alpha = -Infinite, beta = Infinite;
        // From depth 5 the window is the last score ±20; a fail low pulls beta to the midpoint and
        // lowers alpha, a fail high raises beta, and delta grows 20, 40, 70.
        if (depth >= 5 && std::abs(score) < MateBound) {
            alpha = score - delta;
            beta = score + delta;
        }
        for (;;) {
            m_rootMoveNumber = 0;
            int s = alphaBeta(root, depth, alpha, beta, 0, false);
            if (m_stopped)
                break;
            if (s <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = std::max(s - delta, -Infinite);
            } else if (s >= beta) {
                beta = std::min(s + delta, int(Infinite));
            } else {
                score = s;
                break;
            }
            delta += delta / 2 + 10;
        }
        if (m_stopped && result.best != NoMove) {
            // A move that beat the previous best in the unfinished iteration counts.
            if (m_rootBest != NoMove && m_rootBest != result.best && m_rootScore > result.score) {
                result.best = m_rootBest;
                result.ponder = m_rootPonder;
                result.score = m_rootScore;
            }
            break;
        }
        if (m_rootBest == NoMove)
            break;
        result.best = m_rootBest;
        result.ponder = m_rootPonder;
        result.score = score;
        result.depth = depth;
        reportPv(depth, score);
        if (m_stopped)
            break;
        // A timed search stops after the soft limit, at depth 4 with a single legal move, or once
        // a mate is found and depth exceeds twice its distance plus 4.
        if (!m_pondering.load() && m_timed) {
            if (elapsedMs() >= m_softMs && limits.movesToGo != 1)
                break;
            if (m_rootMoveCount == 1 && depth >= 4)
                break;
            if (std::abs(score) >= MateBound && depth > 2 * (Mate - std::abs(score)) + 4)
                break;
        }
    }
    // A result is still given when no iteration finished, using the root candidate or the fallback
    // legal move.
    if (result.best == NoMove) {
        result.best = m_rootBest != NoMove ? m_rootBest : onlyMove;
        m_pv[0][0] = result.best;
        m_pvLength[0] = 1;
        reportPv(1, m_rootScore);
    }
    result.nodes = m_nodes;
    reportNodes();
    // The stop request is cleared so that the next search starts fresh.
    m_stop.store(false);
    return result;
}

} // namespace quill
