#!/usr/bin/env bash
# End to end through the real program's scripted driver: the status area
# beside the board in the six screen sizes, portrait (rows 0 and 7), square
# (rows 5 and 12) and landscape (rows 3 and 10): the clocks running from the
# level while the user thinks, the last move, the move list of the
# landscape rows, and a tap in that list going back to a move. A screenshot
# of the game in progress in each size stays in WORKDIR.
#   e2e_status.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

# Square centres: xy ROW SQUARE (the rows' board origin and square size).
xy() {
    local f=$(( $(printf '%d' "'${2:0:1}") - 97 )) r=$(( ${2:1:1} - 1 ))
    case $1 in
        0) echo "$(( f * 30 + 15 )) $(( (7 - r) * 30 + 15 ))" ;;
        3) echo "$(( f * 24 + 12 )) $(( 2 + (7 - r) * 23 + 11 ))" ;;
        5) echo "$(( 24 + f * 24 + 12 )) $(( 2 + (7 - r) * 23 + 11 ))" ;;
        7) echo "$(( f * 60 + 30 )) $(( (7 - r) * 60 + 30 ))" ;;
        10) echo "$(( f * 48 + 24 )) $(( 4 + (7 - r) * 46 + 23 ))" ;;
        12) echo "$(( 48 + f * 48 + 24 )) $(( 4 + (7 - r) * 46 + 23 ))" ;;
    esac
}
moves() {   # ROW FROM TO FROM TO ...: each move by two taps
    local row=$1
    shift
    while [ $# -ge 2 ]; do
        printf 'tap %s\ntap %s\nwait-idle\n' "$(xy "$row" "$1")" "$(xy "$row" "$2")"
        shift 2
    done
}

for case in 240x320:0 240x240:5 320x240:3 480x640:7 480x480:12 640x480:10; do
    size=${case%:*} row=${case#*:}
    fresh_home "row$row"
    {
        echo "set IDC_CBAUTOANSWER 0"
        echo "set IDC_CBANIMATION 0"
        echo "set IDC_CBONECLICK 0"
        echo "set IDM_SIZE_BOARD $row"
        echo "print status"
        moves "$row" e2 e4 e7 e5 g1 f3 b8 c6
        # Three seconds for White's third move: White's clock runs.
        echo "wait 3200"
        echo "print status"
        echo "screenshot $work/row$row.png"
        # Black's 1...e5 in the first row of the move list.
        case $row in
            3) echo "tap 290 49" ;;
            10) echo "tap 590 98" ;;
        esac
        echo "wait-idle"
        echo "print status"
        echo "quit"
    } > "$work/row$row.txt"
    out=$("$program" --screen "$size" --script "$work/row$row.txt" 2> "$work/row$row.err") \
        || { cat "$work/row$row.err" >&2; fail "script row $row"; }
    echo "$out" > "$work/row$row.out"
    grep -q "layout $row," <<<"$out" || fail "row $row: $out"
    # A new game shows the level and full clocks.
    grep -q '^clock 05:00 05:00$' <<<"$out" || fail "row $row: no full clocks: $out"
    grep -q '^clock 04:[0-5][0-9] 05:00$' <<<"$out" || fail "row $row: White's clock did not run: $out"
    [ -s "$work/row$row.png" ] || fail "no screenshot of row $row"
    case $row in
        0 | 7)
            grep -q '^line1 Level 5min$' <<<"$out" || fail "row $row: no level at the start: $out"
            grep -q '^line1 Last move 2... Nc6$' <<<"$out" || fail "row $row: last move: $out"
            ;;
        5 | 12)
            grep -q '^line1 Last move 2... Nc6$' <<<"$out" || fail "row $row: last move: $out"
            grep -q '^line2 $' <<<"$out" || fail "row $row has one line: $out"
            ;;
        3 | 10)
            grep -q '^moves 1. e4 e5 | 2. Nf3 Nc6 | 3.$' <<<"$out" || fail "row $row: move list: $out"
            grep -q '^line1 Move 2... Nc6$' <<<"$out" || fail "row $row: last move: $out"
            grep -q '^moves 1. e4 e5 | 2.$' <<<"$out" || fail "row $row: the tap did not go back: $out"
            grep -q '^line1 Move 1... e5$' <<<"$out" || fail "row $row: after the tap: $out"
            ;;
    esac
done
echo "e2e_status: all passed (screenshots in $work)"
