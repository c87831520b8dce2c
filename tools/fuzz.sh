#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each one
# SECONDS long (30 by default) on its corpus build/fuzz/corpus/NAME, which
# keeps what it found between runs, and on its seeds tests/fuzz/seeds/NAME.
# Prints each target's runs per second; stops at the first failing target
# with the end of its log (build/fuzz/NAME.log) and the input that failed.
#   tools/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQM_FUZZ=ON -DQM_TESTS=OFF -DQM_GUI=OFF "${launcher[@]}" >/dev/null
cmake --build build/fuzz -j "$(nproc)"
shopt -s nullglob
for fuzzer in build/fuzz/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=()
    [ -d "tests/fuzz/seeds/${name#fuzz_}" ] && seeds=("tests/fuzz/seeds/${name#fuzz_}")
    echo "Fuzzing $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/$name-" "$corpus" "${seeds[@]}" \
        2> "build/fuzz/$name.log" || { tail -n 40 "build/fuzz/$name.log"; echo "error: $name failed" >&2; exit 1; }
    awk '/stat::number_of_executed_units/ {runs = $2} /stat::average_exec_per_sec/ {rate = $2}
        END {printf "  %d runs, %d runs/s, ", runs, rate}' "build/fuzz/$name.log"
    echo "corpus $(ls "$corpus" | wc -l) inputs"
done
