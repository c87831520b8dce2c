#!/usr/bin/env bash
# The DGT board end to end: the real program with `qmtool dgt-sim` on a
# pseudo-terminal (reached through a symbolic link, so a new simulator can
# take its place), driven by a script, in a fresh temporary home:
#  - the probe finds the board given by --dgt-port, and the stored port
#    setting stays as it was;
#  - moves made on the board enter the game; a move put back takes one ply
#    back, the position two plies back set up at once takes back two;
#  - the start position set up gives a new game;
#  - the board turned around is read turned around (the start position
#    turned, then a move on it);
#  - both kings lifted call the position editor's entry point, a king lifted
#    and put back "Move now!";
#  - the board's clock is shown;
#  - the simulator killed mid-game: the message, the game intact, the board
#    on the screen still plays; a new simulator on the port, the port chosen
#    again in the options: the board is back and its moves enter the same game.
#   e2e_dgt.sh PROGRAM QMTOOL WORKDIR
set -euo pipefail
program=$1
qmtool=$2
work=$3
source "$(dirname "$0")/../common/e2e_common.sh"
fresh_home dgt

sim_pid=
prog_pid=
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
}
trap cleanup EXIT

seen() { [ "$(grep -c -- "$2" "$1" 2>/dev/null)" -ge "${3:-1}" ]; }
wait_file() {   # file pattern [count]: waits up to 30 s for count lines matching pattern
    for _ in $(seq 300); do
        seen "$@" && return 0
        if [ -n "$prog_pid" ] && ! kill -0 "$prog_pid" 2>/dev/null; then
            seen "$@" && return 0
            cat "$work/prog.err" >&2
            fail "the program ended while waiting for \"$2\" in $1"
        fi
        sleep 0.1
    done
    cat "$work/prog.err" >&2
    fail "no \"$2\" in $1"
}

start_sim() {   # name: a simulator fed from a fifo on descriptor 3
    rm -f "$work/$1.fifo"
    mkfifo "$work/$1.fifo"
    "$qmtool" dgt-sim --seed 7 < "$work/$1.fifo" > "$work/$1.out" 2> "$work/$1.err" &
    sim_pid=$!
    exec 3> "$work/$1.fifo"
    wait_file "$work/$1.out" '^/dev/'
}
link_port() { ln -sfn "$(head -n 1 "$work/$1.out")" "$work/dgt-port"; }   # name: the port is its pty
sim() { for c in "$@"; do echo "$c" >&3; sleep 0.3; done; }

start="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
e4e5="rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"
nf3="rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"
nc6="r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
e4="rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"
e4c5="rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"
nf3c5="rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"
d6="rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3"

start_sim sim1
link_port sim1
{
    echo "set IDC_CBONECLICK 0"
    # The moves of both sides come from the board.
    echo "set IDC_CBAUTOANSWER 0"
    echo "wait-for dgt dgt on $work/dgt-port, rotated 0"
    echo "wait-for dgt-events new game"
    echo "expect-fen $start"
    echo "print fen"
    # Moves on the board, then one ply and two plies back.
    echo "wait-for fen $nf3"
    echo "wait-for dgt-events move g1f3"
    echo "print pgn"
    echo "wait-for fen $e4e5"
    echo "wait-for dgt-events take back"
    echo "print fen"
    echo "wait-for fen $nc6"
    echo "wait-for fen $e4e5"
    echo "print dgt-events"
    # The start position: a new game.
    echo "wait-for fen $start"
    echo "wait-for dgt-events new game"
    echo "print fen"
    # The kings: both off calls the editor, one lifted and put back "Move now!".
    echo "wait-for dgt-events setup board"
    echo "wait-for dgt-events move now"
    # The clock.
    echo "wait-for dgt shown 05:00 04:30"
    echo "print dgt"
    # The board turned around: a new game read the other way round.
    echo "wait-for dgt rotated 1"
    echo "wait-for fen $e4"
    echo "print dgt"
    echo "print dgt-events"
    echo "print fen"
    # Mid-game the simulator goes away.
    echo "wait-for fen $nf3c5"
    echo "print fen"
    echo "wait-for dgt dgt off"
    echo "wait-for dgt-events not connected"
    echo "expect-fen $nf3c5"
    echo "print pgn"
    # Still responsive: the move 2...d6 by taps on the screen's board.
    echo "tap 105 45"; echo "tap 105 75"; echo "wait-idle"
    echo "expect-fen $d6"
    echo "print fen"
    # A new board on the port; the port chosen again in the options.
    echo "choose 436 COM0:"
    echo "answer OK"
    echo "command 40012"
    echo "wait-for dgt dgt on"
    echo "wait-for fen rnbqkbnr/pp2pppp/3p4/2p5/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq - 0 3"
    echo "print pgn"
    echo "quit"
} > "$work/dgt.txt"

"$program" --screen 240x320 --dgt-port "$work/dgt-port" --script "$work/dgt.txt" > "$work/prog.out" 2> "$work/prog.err" &
prog_pid=$!

wait_file "$work/sim1.out" 'updates on'
sim "move e2e4" "move e7e5" "move g1f3"
wait_file "$work/prog.out" '1. e4 e5 2. Nf3'
sim "move f3g1"
wait_file "$work/prog.out" "^$e4e5"
sim "move g1f3" "move b8c6" "setup ${e4e5%% *}"
wait_file "$work/prog.out" 'move b8c6, take back, take back'
sim "setup start"
wait_file "$work/prog.out" "^$start" 2
sim "lift e1" "lift e8" "put e1 K" "put e8 k" "lift e1" "put e1 K" "clock 5:00 4:30"
wait_file "$work/prog.out" 'shown 05:00 04:30'
sim "rotate" "move e2e4"
wait_file "$work/prog.out" "^$e4"
sim "move c7c5" "move g1f3"
# A second board waits on a pty of its own, still turned around (the
# program keeps reading it so), set up as the game will stand after 2...d6
# played on the screen; it takes the port's place as the first one ends.
exec 4>&3
first=$sim_pid
start_sim sim2
sim "rotate" "setup ${d6%% *}"
wait_file "$work/prog.out" "^$nf3c5"
kill "$first"
exec 4>&-
wait "$first" 2>/dev/null || true
link_port sim2
wait_file "$work/sim2.out" 'updates on'
sim "move d2d4"
wait "$prog_pid" || { cat "$work/prog.err" >&2; fail "the script failed"; }
prog_pid=

out=$work/prog.out
grep -q '1. e4 e5 2. Nf3 \*' "$out" || fail "the moves made on the board are not the game's"
grep -q 'rotated 1' "$out" || fail "the turned board was not read turned"
grep -q 'shown 05:00 04:30' "$out" || fail "the board's clock was not shown"
grep -q 'DGT-Board not properly connected' "$work/prog.err" || fail "no message when the board went away"
grep -q '1. e4 c5 2. Nf3 d6 3. d4 \*' "$out" || fail "the game did not go on after the board came back"
stored=$XDG_CONFIG_HOME/quillmarsh/software/Brindlewick/Quillmarsh/Settings.conf
grep -q 'IDC_CBDGT = int 0' "$stored" && ! grep -q 'dgt-port' "$stored" \
    || fail "--dgt-port changed the stored port settings"
echo "e2e_dgt: ok"
