#!/usr/bin/env bash
# Soak of the DGT link (not in CI): the real program on `qmtool dgt-sim`
# for MINUTES minutes. The simulator plays random legal games of up to 24
# plies; after about 1 move in 100 it sends a burst of 8..64 random bytes
# and gives the board's next full dump (every 3 s) time to put things
# right. After each game the program prints its game, which must hold every
# move the simulator made; the program's resident memory is sampled after
# the third game and at the end.
#   bench/dgt-soak.sh MINUTES [BUILD_DIR]   (default build/test)
# Prints games, moves, garbage bursts and the memory growth; exits non-zero
# on a crash, a missing move or growth of 1 MB or more. A build without
# sanitizers gives the truest memory figures (with them, ASan's allocator
# is kept from holding freed blocks back).
set -euo pipefail
minutes=${1:?usage: dgt-soak.sh MINUTES [BUILD_DIR]}
build=${2:-build/test}
program=$build/bin/quillmarsh
qmtool=$build/bin/qmtool
work=$(mktemp -d "${TMPDIR:-/tmp}/dgt-soak.XXXXXX")
source "$(dirname "$0")/../tests/common/e2e_common.sh"
fresh_home soak
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=0:detect_leaks=0}

sim_pid=
prog_pid=
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
}
trap cleanup EXIT

lines() { grep -c -- "$2" "$1" 2>/dev/null || true; }
wait_lines() {   # file pattern count [seconds]
    local tries=$(( ${4:-30} * 10 ))
    for _ in $(seq "$tries"); do
        [ "$(lines "$1" "$2")" -ge "$3" ] && return 0
        kill -0 "$prog_pid" 2>/dev/null || { tail -5 "$work/prog.err" >&2; fail "the program ended"; }
        sleep 0.1
    done
    return 1
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$prog_pid/status"; }
marker() { printf '1:00:00 %d:%02d:%02d' $(( $1 / 3600 )) $(( $1 / 60 % 60 )) $(( $1 % 60 )); }

mkfifo "$work/sim.fifo"
"$qmtool" dgt-sim --seed "$RANDOM" < "$work/sim.fifo" > "$work/sim.out" 2> "$work/sim.err" &
sim_pid=$!
exec 3> "$work/sim.fifo"
for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
pty=$(head -n 1 "$work/sim.out")

# One marker a game: the clock shows the game's number, then the game is printed.
max_games=$(( minutes * 60 / 2 + 10 ))
{
    echo "set IDC_CBAUTOANSWER 0"
    echo "wait-for dgt dgt on"
    for g in $(seq "$max_games"); do
        echo "wait-for 120 dgt clock $(marker "$g")"
        echo "print pgn"
    done
} > "$work/soak.txt"
"$program" --screen 240x320 --dgt-port "$pty" --script "$work/soak.txt" > "$work/prog.out" 2> "$work/prog.err" &
prog_pid=$!
wait_lines "$work/sim.out" 'updates on' 1 || fail "the program never asked the board for updates"

end=$(( $(date +%s) + minutes * 60 ))
games=0 moves=0 bursts=0 rss_first=
while [ "$(date +%s)" -lt "$end" ] && [ "$games" -lt "$max_games" ]; do
    echo "setup start" >&3
    sleep 0.5
    made=()
    for _ in $(seq 24); do
        before=$(lines "$work/sim.out" '^random ')
        echo "random" >&3
        wait_lines "$work/sim.out" '^random ' $(( before + 1 )) 2 || break   # the game is over
        made+=("$(tail -n 1 "$work/sim.out" | awk '{ print $3 }')")
        sleep 0.35
        if [ $(( RANDOM % 100 )) -eq 0 ]; then
            echo "garbage $(( 8 + RANDOM % 57 ))" >&3
            bursts=$(( bursts + 1 ))
            sleep 3.5
        fi
    done
    # Let the last move arrive, then mark the game's end with the clock.
    sleep 1
    games=$(( games + 1 ))
    echo "clock $(marker "$games")" >&3
    wait_lines "$work/prog.out" '^\[Result ' "$games" 20 || fail "game $games was never printed"
    sleep 0.3
    # The game as printed: the move texts after the tags, without numbers and result.
    printed=$(awk -v n="$games" '/^\[Event /{ g++ } g == n && !/^\[/' "$work/prog.out" | tr -s ' \r\n' '\n' \
        | grep -v -E '^([0-9]+\.+|\*|1-0|0-1|1/2-1/2)$' | sed 's/[+#]$//' | tr '\n' ' ' || true)
    expected=$(printf '%s\n' "${made[@]}" | sed 's/[+#]$//' | tr '\n' ' ')
    printed=$(echo $printed) expected=$(echo $expected)   # one blank between moves
    if [ "$printed" != "$expected" ]; then
        echo "game $games: the simulator made: $expected" >&2
        echo "game $games: the program has:    $printed" >&2
        fail "game $games misses moves the simulator made"
    fi
    moves=$(( moves + ${#made[@]} ))
    # The first games warm up what stays (fonts, caches, the move animation).
    [ "$games" -eq 3 ] && rss_first=$(rss_kb)
done
rss_last=$(rss_kb)
[ -n "$rss_first" ] || fail "fewer than three games were played"
kill -0 "$prog_pid" || fail "the program crashed"
growth=$(( rss_last - rss_first ))
echo "dgt-soak: $minutes min, $games games, $moves moves, $bursts garbage bursts, all moves in the program's games"
echo "dgt-soak: resident memory after game 3 ${rss_first} kB, at the end ${rss_last} kB, growth ${growth} kB"
[ "$growth" -lt 1024 ] || fail "memory grew by ${growth} kB"
rm -rf "$work"
