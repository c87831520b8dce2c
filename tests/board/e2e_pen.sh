#!/usr/bin/env bash
# The pen held on the board, through the real program's window on Qt's
# offscreen platform: the script's press, move and release lines reach the
# window as mouse events, and wait lets the window's hold time pass.
#  - a slow drag (held 700 ms before it moves and between moves) makes its
#    move, and a screenshot in the middle shows the piece under the pen;
#  - a slow tap (held 700 ms) picks the piece; the next tap moves it;
#  - the pen held beside the board opens the popup menu, and its release is
#    no tap: the piece picked before stays picked.
#   e2e_pen.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

fresh_home pen
{
    echo "set IDC_CBONECLICK 0"
    echo "set IDC_CBAUTOANSWER 0"
    echo "set IDC_CBANIMATION 0"
    # Slow drag e2-e4.
    echo "press $(xy e2)"; echo "wait 700"
    echo "move $(xy e3)"; echo "wait 700"
    echo "screenshot $work/slow-drag.png"
    echo "move $(xy e4)"; echo "wait 700"
    echo "release $(xy e4)"; echo "wait-idle"
    echo "expect-fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"
    # Slow tap on b8, then a tap on c6.
    echo "press $(xy b8)"; echo "wait 700"; echo "release $(xy b8)"
    echo "tap $(xy c6)"; echo "wait-idle"
    echo "expect-fen r1bqkbnr/pppppppp/2n5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2"
    # d2 picked, the pen held beside the board: the popup; then d4 moves the pawn.
    echo "tap $(xy d2)"
    echo "press 120 280"; echo "wait 700"; echo "release 120 280"
    echo "print popup"
    echo "tap $(xy d4)"; echo "wait-idle"
    echo "expect-fen r1bqkbnr/pppppppp/2n5/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 2"
    echo "quit"
} > "$work/pen.txt"
run_script pen
grep -qx 'New game | Load game... | Next game | Previous game | Levels... | Options... | Comment move... | Replay moves | Back to start | Forward to end' "$work/pen.out" \
    || fail "no popup after the pen held beside the board: $(cat "$work/pen.out")"
[ -s "$work/slow-drag.png" ] || fail "no screenshot of the slow drag"
echo "e2e_pen: all passed (the slow drag's picture is $work/slow-drag.png)"
