#!/usr/bin/env bash
# Playing against the engine through the real program's scripted driver,
# each run in a fresh temporary home on Qt's offscreen platform, with
# QuillEngine at a fixed depth:
#  - the user's move by taps and the engine's answer on the board with its
#    arrow; "Move now!" making the engine move for the side to move;
#  - a take-back while the engine searches: its result is dropped;
#  - analysis on, its restart after a step back, and off again;
#  - Hint and Show threat;
#  - a whole short game to the engine's mate;
#  - quitting while the engine analyses ends the program at once;
#  - Debian's stockfish through the UCI bridge: its answer, and the engine
#    killed in mid-search: the user is told once, the game is unchanged,
#    and the next search starts it again.
#   e2e_play.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

# Square centres in row 0 of 240 x 320 (30-pixel squares, White at the bottom).
xy() {
    local f=$(( $(printf '%d' "'${1:0:1}") - 97 )) r=$(( ${1:1:1} - 1 ))
    echo "$(( f * 30 + 15 )) $(( (7 - r) * 30 + 15 ))"
}
tap2() { printf 'tap %s\ntap %s\n' "$(xy "$1")" "$(xy "$2")"; }   # the piece, then its target
# The Fixed page's entry (Novice 1 ply, Beginner 2, Advanced 3 plies).
# The books are off: the engine itself answers (the shipped book is installed at the first start).
fixed() { printf 'set IDC_CBGUIBOOK 0\nset IDC_CBBOOKMODE 0\nchoose 114 Fixed\nchoose 1140 %s\nanswer OK\ncommand 40013\n' "$1"; }

run_script() {   # name: runs $work/name.txt, output to $work/name.out
    "$program" --screen 240x320 --script "$work/$1.txt" > "$work/$1.out" 2> "$work/$1.err" \
        || { cat "$work/$1.err" >&2; fail "script $1"; }
}
start_script() {   # name: as run_script, in the background (its id in $pid)
    "$program" --screen 240x320 --script "$work/$1.txt" > "$work/$1.out" 2> "$work/$1.err" &
    pid=$!
}
end_script() {   # name: waits for the script started last
    wait "$pid" || { cat "$work/$1.err" >&2; fail "script $1"; }
}
line() { sed -n "$2p" "$work/$1.out" | tr -d '\r'; }
field() { grep -o "$2 [^,]*" <<<"$1" | head -1 | cut -d' ' -f2-; }

# ---- The user's move by taps, the engine's answer, "Move now!" ----
fresh_home answer
{
    fixed Advanced
    tap2 e2 e4
    echo "wait-engine 30000"
    echo "print engine"
    echo "print fen"
    echo "command 40016"
    echo "wait-engine 30000"
    echo "print engine"
    echo "print fen"
    echo "print pgn"
    echo "quit"
} > "$work/answer.txt"
run_script answer
after=$(line answer 2)
[[ "$after" == *" w KQkq - "* || "$after" == *" w KQ"* || "$after" == *" w "* ]] || fail "the engine did not answer 1.e4: $after"
[[ "$after" == *"/4P3/8/PPPP1PPP/RNBQKBNR w "* ]] || fail "1.e4 is not on the board: $after"
report=$(line answer 1)
[ "$(field "$report" searching)" = 0 ] || fail "still searching after the answer: $report"
[ "$(field "$report" depth)" = 3 ] || fail "not the fixed depth: $report"
arrow=$(field "$report" arrow)
[[ "$arrow" =~ ^[a-h][78][a-h][1-8]$ ]] || fail "no arrow for Black's answer: $report"
pv=$(field "$report" pv)
[[ "$pv" == 1..* ]] || fail "the PV is not Black's answer in SAN: $report"
moved=$(line answer 4)
[[ "$moved" == *" b "* ]] || fail "\"Move now!\" did not move for White: $moved"
grep -q '^1\. e4 .* 2\. ' "$work/answer.out" || fail "the game's PGN: $(cat "$work/answer.out")"

# ---- A take-back while the engine searches drops its result ----
fresh_home takeback
{
    fixed Infinite
    tap2 d2 d4
    echo "wait 300"
    echo "print engine"
    echo "key Left"
    echo "wait-engine 5000"
    echo "print engine"
    echo "expect-fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    echo "wait 300"
    echo "expect-fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    echo "quit"
} > "$work/takeback.txt"
run_script takeback
[ "$(field "$(line takeback 1)" searching)" = 1 ] || fail "no search ran after 1.d4: $(line takeback 1)"
[ "$(field "$(line takeback 2)" searching)" = 0 ] || fail "the take-back left the search running: $(line takeback 2)"

# ---- Analysis on, a step back restarts it, off again; quitting while it runs ----
fresh_home analysis
{
    fixed Advanced
    tap2 e2 e4
    echo "wait-engine 30000"
    echo "command 40040"
    echo "wait-engine 30000"
    echo "print engine"
    echo "key Left"
    echo "wait-engine 30000"
    echo "print engine"
    echo "command 40040"
    echo "wait-engine 5000"
    echo "print engine"
    echo "command 40040"
    echo "wait-engine 30000"
    echo "print engine"
    echo "quit"
} > "$work/analysis.txt"
# The last line printed is the analysis running; the quit after it is timed.
start_script analysis
for _ in $(seq 1 600); do
    [ "$(wc -l < "$work/analysis.out")" -ge 4 ] && break
    sleep 0.1
done
start=$(date +%s%3N)
end_script analysis
took=$(( $(date +%s%3N) - start ))
# The closing animation takes 1 s of it.
[ "$took" -lt 5000 ] || fail "quitting while the engine analyses took $took ms"
on=$(line analysis 1)
[ "$(field "$on" analysis)" = 1 ] && [ "$(field "$on" searching)" = 1 ] || fail "analysis did not start: $on"
[[ "$(field "$on" pv)" == 2.* ]] || fail "the analysis is not of White's second move: $on"
back=$(line analysis 2)
[[ "$(field "$back" pv)" == 1..* ]] || fail "the analysis did not restart after the step back: $back"
off=$(line analysis 3)
[ "$(field "$off" analysis)" = 0 ] && [ "$(field "$off" searching)" = 0 ] || fail "analysis did not end: $off"
[ "$(field "$(line analysis 4)" analysis)" = 1 ] || fail "analysis did not start again: $(line analysis 4)"
echo "quitting while the engine analyses took $took ms"

# ---- Hint and Show threat ----
fresh_home hint
{
    fixed Novice
    tap2 e2 e4
    echo "wait-engine 30000"
    echo "command 40041"
    echo "wait-idle"
    echo "print sounds"
    echo "print fen"
    echo "command 40050"
    echo "wait-idle"
    echo "print fen"
    echo "quit"
} > "$work/hint.txt"
run_script hint
[ "$(line hint 2)" = "$(line hint 3)" ] || fail "hint or threat changed the position"

# ---- A whole short game against the engine at one half-move's depth ----
# 1.f3 e5 2.g4 Qh4#: the engine takes the mate; the game-end box is answered.
fresh_home game
{
    fixed Novice
    tap2 f2 f3
    echo "wait-engine 30000"
    echo "answer OK"
    tap2 g2 g4
    echo "wait-engine 30000"
    echo "print engine"
    echo "print pgn"
    echo "quit"
} > "$work/game.txt"
run_script game
grep -q '^1\. f3 e5 2\. g4 Qh4# {Black mates} 0-1' "$work/game.out" || fail "the game did not end in mate: $(cat "$work/game.out")"
[ "$(field "$(line game 1)" searching)" = 0 ] || fail "the engine still searches after the mate: $(line game 1)"

# ---- Debian's stockfish through the UCI bridge, killed in mid-search ----
# A program folder of its own: the program, qmtool and the bridge copied,
# the resources linked, and stockfish added with qmtool engine add-uci (to
# the user's engines).
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
if [ ! -x "$stockfish" ]; then
    echo "stockfish is not installed: its part is skipped"
    exit 0
fi
bin=$(dirname "$program")
folder=$work/uci-program
mkdir -p "$folder/uci"
cp "$program" "$bin/qmtool" "$bin/QuillEngine.qme" "$folder/"
cp "$bin/uci/UciBridge.qme" "$folder/uci/"
for item in bitmaps sounds announce book Quillmarsh.htm; do
    [ -e "$bin/$item" ] && ln -s "$bin/$item" "$folder/$item"
done
fresh_home stockfish
"$folder/qmtool" engine add-uci Stockfish --option Threads=1 "$stockfish" > "$work/add-uci.out" \
    || fail "qmtool engine add-uci Stockfish"
name=$(cut -f2 "$work/add-uci.out")
program=$folder/quillmarsh
printf 'set IDC_CBENGINE %s\nquit\n' "$name" > "$work/choose.txt"
run_script choose
{
    fixed Beginner
    echo "print title"
    tap2 e2 e4
    echo "wait-engine 30000"
    echo "print engine"
    echo "print fen"
    fixed Infinite
    tap2 d2 d4
    echo "wait 1500"
    echo "print engine"
    echo "wait 1500"
    echo "wait-engine 10000"
    echo "print engine"
    echo "print fen"
    fixed Beginner
    echo "command 40016"
    echo "wait-engine 30000"
    echo "print fen"
    echo "quit"
} > "$work/stockfish.txt"
start_script stockfish
# Once the engine has searched 1.d4 for a while, it is killed.
killed=""
for _ in $(seq 1 100); do
    sleep 0.1
    if grep -q '^searching 1' "$work/stockfish.out" 2>/dev/null; then
        for child in $(ps -o pid= --ppid "$pid"); do
            if [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$(readlink -f "$stockfish")" ]; then
                kill -KILL "$child" && killed=$child
            fi
        done
        break
    fi
done
end_script stockfish
[ -n "$killed" ] || fail "no stockfish process was found to kill"
[ "$(line stockfish 1)" = "QMS: $name" ] || fail "the window title is not the engine's: $(line stockfish 1)"
answered=$(line stockfish 3)
[[ "$answered" == *"/4P3/8/PPPP1PPP/RNBQKBNR w "* ]] || fail "stockfish did not answer 1.e4: $answered"
[[ "$(field "$(line stockfish 2)" arrow)" =~ ^[a-h][78] ]] || fail "no arrow: $(line stockfish 2)"
[ "$(field "$(line stockfish 5)" searching)" = 0 ] || fail "the search did not end with its engine: $(line stockfish 5)"
after_kill=$(line stockfish 6)
# Black's half of the board as after Black's answer, White's d-pawn on d4, Black to move.
[ "$(cut -d/ -f1-4 <<<"$after_kill")" = "$(cut -d/ -f1-4 <<<"$answered")" ] && [[ "$after_kill" == *"/PPP2PPP/RNBQKBNR b "* ]] \
    || fail "the game changed when the engine died: $after_kill"
told=$(grep -c "The engine ended its search without a move" "$work/stockfish.err" || true)
[ "$told" = 1 ] || fail "the user was told $told times: $(cat "$work/stockfish.err")"
again=$(line stockfish 7)
[[ "$again" == *" w "* ]] || fail "the next search did not start the engine again: $again"
