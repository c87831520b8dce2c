// findBookMoves per position on a book built from real games: the book file
// named by QM_BENCH_BOOK (bench/book-build.sh builds it from the master
// games), looked up for positions from the first plies of the corpus games,
// some in the book and some not. The shipped book when no file is named.
// bench-libs: qm_engine_book qm_game qm_rules
#include "engine/OpeningBook.h"
#include "game/Game.h"
#include "game/GameNode.h"
#include "game/PgnFileReader.h"

#include <benchmark/benchmark.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace qm;

namespace {

std::string bookPath()
{
    const char* path = std::getenv("QM_BENCH_BOOK");
    return path ? path : QM_BINARY_DIR "/bin/book/qmbook.obk";
}

// Positions after 0..24 plies of the first games of the corpus (the start
// position once); positions beyond a book's plies are misses.
const std::vector<CPosition>& targets()
{
    static const std::vector<CPosition> all = [] {
        std::vector<CPosition> out;
        const std::filesystem::path corpus = std::filesystem::path(QM_SHARED_DATA) / "pgn-corpus" / "master-games.pgn";
        CPosition start;
        start.setStartPosition();
        out.push_back(start);
        PgnFileReadOptions options;
        options.jobs = 2;
        readPgnFile(
            corpus, options,
            [](std::int64_t, CGame* game) -> std::any {
                std::vector<CMove> moves;
                for (const CGameNode* n = game && game->getTag("FEN").empty() ? game->root() : nullptr;
                     n && n->childCount() > 0 && moves.size() < 24; n = n->child(0))
                    moves.push_back(n->child(0)->move);
                return moves;
            },
            [&](long long number, std::int64_t, std::any& digest) {
                if (number > 2000)
                    return;
                CPosition p;
                p.setStartPosition();
                for (CMove m : std::any_cast<std::vector<CMove>&>(digest)) {
                    p.makeMove(m);
                    CPosition copy;
                    copy.setFromFen(p.writeFen());
                    out.push_back(copy);
                }
            });
        return out;
    }();
    return all;
}

void BM_FindBookMoves(benchmark::State& state)
{
    COpeningBook book;
    book.setPath(bookPath());
    const std::vector<CPosition>& all = targets();
    book.findBookMoves(all[0]);
    if (!book.lastReadOk()) {
        state.SkipWithError(("cannot read " + bookPath()).c_str());
        return;
    }
    std::size_t i = 0;
    long long found = 0;
    for (auto _ : state) {
        book.findBookMoves(all[i]);
        found += book.candidates().empty() ? 0 : 1;
        i = (i + 1) % all.size();
    }
    state.counters["positions"] = double(all.size());
    state.counters["in_book_share"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_FindBookMoves)->Unit(benchmark::kMicrosecond);

// The first lookup after the file changed: reading it and indexing subtrees.
void BM_FirstLookup(benchmark::State& state)
{
    CPosition start;
    start.setStartPosition();
    for (auto _ : state) {
        COpeningBook book;
        book.setPath(bookPath());
        book.findBookMoves(start);
        benchmark::DoNotOptimize(book.candidates().data());
    }
}
BENCHMARK(BM_FirstLookup)->Unit(benchmark::kMillisecond);

} // namespace
