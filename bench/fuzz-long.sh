#!/usr/bin/env bash
# The long fuzzing runs the test run cannot afford: builds the fuzz targets
# and runs every one MINUTES long, growing the corpus each keeps in
# build/fuzz/corpus between runs (never committed).
#   bench/fuzz-long.sh MINUTES
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-}
if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bench/fuzz-long.sh MINUTES (a whole number, at least 1)" >&2
    exit 2
fi
exec tools/fuzz.sh $((minutes * 60))
