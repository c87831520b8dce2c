#!/usr/bin/env bash
# Checks every shipped training position: its stored first move must still
# be QuillEngine's unique best move (by two pawns, no other move mating) at a
# greater depth than the positions were mined at (8).
#   bench/tactics-check.sh [DEPTH] [FILE]
# Builds qmtool and the engine in build/bench (Release) and runs niced: the
# whole file takes a while.
set -euo pipefail
cd "$(dirname "$0")/.."
depth=${1:-10}
file=${2:-resources/tactics/qmtactics.pgn}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON -DQM_TESTS=OFF -DQM_GUI=OFF >/dev/null
cmake --build build/bench --target qmtool QuillEngine >/dev/null
start=$(date +%s)
status=0
nice -n 10 build/bench/bin/qmtool tactics check "$file" --depth "$depth" || status=$?
echo "seconds $(( $(date +%s) - start ))"
exit $status
