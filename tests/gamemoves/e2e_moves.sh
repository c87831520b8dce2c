#!/usr/bin/env bash
# End to end through the real program's scripted driver, in a fresh home on
# Qt's offscreen platform:
#  - "Comment move": a comment and a glyph on a move, seen in the printed
#    PGN; a side line promoted to the main line and deleted again;
#  - "Moves": a tap on a move of the text and OK go to that move;
#  - move sounds and announcements: the clip of each move shown, the words
#    of the mode "All", nothing with sound effects off.
#   e2e_moves.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

fresh_home moves
{
    echo "set IDC_CBONECLICK 0"
    echo "set IDC_CBAUTOANSWER 0"
    echo "set IDC_CBANIMATION 0"
    tap2 e2 e4; tap2 e7 e5; tap2 g1 f3; tap2 b8 c6; tap2 f1 b5
    # The last move gets a glyph and a comment.
    echo "choose 453 !"
    echo "choose 452 The Spanish game"
    echo "answer OK"
    echo "command 40021"
    echo "print pgn"
    # Back one move and a side line through "Add line".
    echo "command 40038"
    echo "wait-idle"
    echo "answer 1017"
    tap2 f1 c4
    echo "print pgn"
    # "Promote line" on the side line: it is the main line now.
    echo "answer 461"
    echo "command 40021"
    echo "print pgn"
    # "Delete line" on it: one move, no question; Bb5 is the main line again.
    echo "answer 460"
    echo "command 40021"
    echo "print pgn"
    # "Moves": a tap on Nf3 and OK go there.
    echo "choose 370 Nf3"
    echo "answer OK"
    echo "command 40020"
    echo "print fen"
    echo "quit"
} > "$work/moves.txt"
run_script moves
out=$(tr -d '\r' < "$work/moves.out")
pgns=$(awk 'BEGIN { RS = "" } /^\[Event/ { n++ } END { print n }' <<<"$out")
[ "$pgns" -ge 4 ] || { echo "$out"; fail "moves: four PGN prints expected, saw $pgns"; }
# The n-th printed PGN without any blank or line break (the writer wraps lines anywhere).
pgn() { awk -v want="$1" 'BEGIN { RS = ""; ORS = "\n" } /^\[Event/ { n++; next } n == want { print }' <<<"$out" | tr -d ' \n'; }
has() { grep -qF -- "$(tr -d ' ' <<<"$2")" <<<"$(pgn "$1")"; }
has 1 '3. Bb5 $1 {The Spanish game}' || { pgn 1; fail "comment and glyph not in the PGN"; }
has 2 '3. Bb5 $1 {The Spanish game} (3. Bc4)' || { pgn 2; fail "side line not added"; }
has 3 '3. Bc4 (3. Bb5 $1 {The Spanish game}) *' || { pgn 3; fail "side line not promoted"; }
if has 4 'Bc4'; then pgn 4; fail "line not deleted"; fi
has 4 '3. Bb5 $1 {The Spanish game} *' || { pgn 4; fail "main line lost"; }
grep -qF 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R' <<<"$out" && fail "went to the wrong move"
grep -qF 'rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq' <<<"$out" \
    || { echo "$out" | tail -3; fail "Moves did not go to 2. Nf3"; }

fresh_home sounds
{
    echo "set IDC_CBONECLICK 0"
    echo "set IDC_CBAUTOANSWER 0"
    echo "set IDC_CBANNOUNCE 3"
    tap2 e2 e4
    echo "print sounds"
    tap2 d7 d5
    tap2 e4 d5
    echo "print sounds"
    # A piece dragged where it cannot go: the alert.
    printf 'drag %s %s\nwait-idle\n' "$(xy a8)" "$(xy a4)"
    echo "print sounds"
    echo "set IDC_CBSOUND 0"
    echo "set IDC_CBANNOUNCE 0"
    tap2 g8 f6
    echo "print sounds"
    echo "quit"
} > "$work/sounds.txt"
run_script sounds
mapfile -t lines < <(tr -d '\r' < "$work/sounds.out")
[ "${lines[0]}" = "MOVE5 Pawn Efrom 2from Efrom 4to" ] || fail "e4 sounded \"${lines[0]}\""
[ "${lines[1]}" = "MOVE5 Pawn Dfrom 7from Dfrom 5to MOVE7 Pawn Efrom 4from Takes Pawn Dfrom 5to" ] \
    || fail "d5 exd5 sounded \"${lines[1]}\""
[ "${lines[2]}" = "default" ] || fail "an illegal move sounded \"${lines[2]}\""
[ -z "${lines[3]}" ] || fail "with sound effects off: \"${lines[3]}\""
echo "e2e_moves: all passed"
