#!/usr/bin/env bash
# "Setup board..." end to end through the real program's scripted driver, in
# a fresh home on Qt's offscreen platform:
#  - a mate-in-two study set up on the board page (Clear, pieces from the
#    palette), confirmed on the details page, starts a new game from it, and
#    the mate is played on the board;
#  - an illegal position (no black king) is refused with the message, and the
#    board page shows again;
#  - the details page sets Black to move and move 20.
#   e2e_editor.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

# The editor row of 240 x 320: 24-pixel squares from (16, 16); the palette
# from (16, 214), white pieces in a row (pawn, knight, bishop, rook, queen,
# king), the black ones below; Clear, Reset and Undo beside the palette.
square() {
    local f=$(( $(printf '%d' "'${1:0:1}") - 97 )) r=$(( ${1:1:1} - 1 ))
    echo "at $(( 16 + f * 24 + 12 )) $(( 16 + (7 - r) * 24 + 12 ))"
}
palette() {   # colour type: white|black pawn|knight|bishop|rook|queen|king
    local i
    case $2 in pawn) i=0;; knight) i=1;; bishop) i=2;; rook) i=3;; queen) i=4;; king) i=5;; esac
    local y=226; [ "$1" = black ] && y=249
    echo "at $(( 16 + i * 24 + 12 )) $y"
}
clear_button="at 200 221"
# ---- A mate in two: White Kg1, Ra1, Rb2 against the lone king on e8 ----
fresh_home study
{
    echo "set IDC_CBAUTOANSWER 0"
    echo "set IDC_CBONECLICK 0"
    echo "answer $clear_button"
    echo "answer $(palette white king)"
    echo "answer $(square g1)"
    echo "answer $(palette black king)"
    echo "answer $(square e8)"
    echo "answer $(palette white rook)"
    echo "answer $(square a1)"
    echo "answer $(square b2)"
    echo "answer OK"
    echo "answer OK"
    echo "command 40049"
    echo "print fen"
    echo "screenshot $work/study.png"
    tap2 b2 b7
    tap2 e8 d8
    tap2 a1 a8
    echo "print fen"
    echo "print pgn"
    echo "quit"
} > "$work/study.txt"
run_script study
mapfile -t out < <(tr -d '\r' < "$work/study.out")
[ "${out[0]}" = "4k3/8/8/8/8/8/1R6/R5K1 w - - 0 1" ] || fail "the study: ${out[0]}"
[ "${out[1]}" = "R2k4/1R6/8/8/8/8/8/6K1 b - - 3 2" ] || fail "after the mate: ${out[1]}"
grep -q '\[FEN "4k3/8/8/8/8/8/1R6/R5K1 w - - 0 1"\]' "$work/study.out" || fail "no FEN tag: $(cat "$work/study.out")"
grep -q '1-0' "$work/study.out" || fail "the mate is not a win: $(cat "$work/study.out")"

# ---- An illegal position is refused; the details page sets Black and move 20 ----
fresh_home details
{
    echo "answer $(square e8)"          # the black king goes: illegal
    echo "answer OK"
    echo "answer OK"                    # the message
    echo "answer $(palette black king)"
    echo "answer $(square e6)"          # a king again
    echo "answer OK"
    echo "choose 1025 Black to move"
    echo "choose 1008 20"
    echo "answer OK"
    echo "command 40049"
    echo "print fen"
    echo "quit"
} > "$work/details.txt"
run_script details
mapfile -t out < <(tr -d '\r' < "$work/details.out")
[ "${out[0]}" = "rnbq1bnr/pppppppp/4k3/8/8/8/PPPPPPPP/RNBQKBNR b KQ - 0 20" ] || fail "the details: ${out[0]}"
echo "e2e_editor: all passed"
