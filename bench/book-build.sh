#!/usr/bin/env bash
# The opening-book builder over the master games: `qmtool book build` at 20
# plies, wall time and peak resident memory (GNU time), then findBookMoves per
# position on the book it made (bench_book). Extra arguments go to the build
# (e.g. --min-games 3).
#   bash bench/book-build.sh [BUILD OPTIONS...]
# BUILD_DIR (default build/bench) is configured as a Release build with the
# benchmarks; run it under `nice` on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/bench}
corpus=${QM_SHARED_DATA:-$(cd .. && pwd)/shared/data}/pgn-corpus/master-games.pgn
[ -f "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON >/dev/null
cmake --build "$build" --target qmtool bench_book >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat "$corpus" >/dev/null   # warm the file cache
/usr/bin/time -f "wall %e s, user %U s, system %S s, peak memory %M KiB" \
    "$build/bin/qmtool" book build "$corpus" "$out/master.obk" --max-plies 20 "$@"
QM_BENCH_BOOK=$out/master.obk "$build/bin/bench_book" --benchmark_min_time=1
