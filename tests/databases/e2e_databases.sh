#!/usr/bin/env bash
# Databases end to end through the real program's scripted driver, on Qt's
# offscreen platform in a fresh home:
#  - two games played by taps (both sides), named in "Game details" and
#    saved into a new database and into the current one; a new game; the
#    database opened, the first game found by player and year on "Find",
#    loaded from "Games", changed and replaced; the other game deleted on
#    "Info";
#  - quit and start again: the last game is back from the autosave ring;
#  - the shipped training positions installed on the first start; training
#    on positions of our own: a wrong move, the solution with the program's
#    reply, "Solution found!", the next position, stop, and the next day's
#    start that continues where it stopped.
#   e2e_databases.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

has() {   # name text: the output of run name holds text
    grep -qF -- "$2" "$work/$1.out" || fail "$1: no \"$2\" in: $(cat "$work/$1.out")"
}

fresh_home db
docs=$XDG_DOCUMENTS_DIR
games=$docs/games.pgn

# ---- Two games saved, found, loaded, replaced and deleted ----
{
    echo "set IDC_CBONECLICK 0"
    echo "set IDC_CBAUTOANSWER 0"
    tap2 e2 e4; tap2 e7 e5; tap2 g1 f3; tap2 b8 c6
    # The save dialog's "Edit game details" first, then "New database".
    echo "answer 184"
    echo "choose 350 Alice Smith"
    echo "choose 252 Bob Jones"
    echo "choose 254 Club match"
    echo "choose 256 2019.05.01"
    echo "answer OK"
    echo "answer 182"
    echo "file $games"
    echo "command 40018"
    # The second game: into the current database, chosen first.
    echo "command 40006"
    tap2 d2 d4; tap2 d7 d5
    echo "file $games"
    echo "answer Cancel"
    echo "command 40022"
    echo "answer 184"
    echo "choose 350 Carol White"
    echo "choose 252 Dan Black"
    echo "choose 256 2021.02.03"
    echo "answer OK"
    echo "answer 181"
    echo "command 40018"
    echo "print database"
    echo "command 40006"
    echo "print fen"
    # Find Alice's game of 2019 and load it from "Games".
    echo "choose 193 Find"
    echo "choose 301 Alice"
    echo "choose 331 2019"
    echo "choose 190 Games"
    echo "choose 204 on"
    echo "choose 200 Alice Smith"
    echo "answer OK"
    echo "command 40007"
    echo "print database"
    echo "print pgn"
    # A change, then "Replace game...": the details, and Yes to the question.
    tap2 f1 b5
    echo "answer OK"
    echo "answer Yes"
    echo "command 40004"
    echo "print database"
    # The filter off, Carol's game chosen and deleted on "Info".
    echo "choose 204 off"
    echo "choose 200 Carol White"
    echo "choose 191 Info"
    echo "answer 273"
    echo "answer Yes"
    echo "answer Cancel"
    echo "command 40007"
    echo "print database"
    echo "quit"
} > "$work/games.txt"
run_script games
has games "games.pgn: 2 games, 2 shown"
has games "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
has games "games.pgn: 2 games, 1 shown, game 1"
has games '[White "Alice Smith"]'
has games "games.pgn: 1 games, 1 shown"
grep -qF '3. Bb5' "$games" || fail "the replaced game: $(cat "$games")"
grep -qF 'Alice Smith' "$games" || fail "Alice's game is gone: $(cat "$games")"
! grep -qF 'Carol White' "$games" || fail "Carol's game was not deleted: $(cat "$games")"
[ ! -e "$games.bak" ] || fail "a backup was left behind"

# ---- A new start: the last game is back ----
{
    echo "print pgn"
    echo "quit"
} > "$work/restart.txt"
run_script restart
has restart "3. Bb5"
has restart '[White "Alice Smith"]'

# ---- Training ----
# The first start installed the shipped positions.
cmp -s "$docs/qmtactics.pgn" "$(dirname "$program")/tactics/qmtactics.pgn" \
    || fail "the shipped training positions were not installed"
# Positions of our own, whose solutions the taps know.
cat > "$docs/qmtactics.pgn" <<'PGN'
[Event "Back rank"]
[White "A"]
[Black "B"]
[Result "*"]
[SetUp "1"]
[FEN "r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1"]

1. Re8+ Rxe8 2. Rxe8# *

[Event "Back rank again"]
[White "C"]
[Black "D"]
[Result "*"]
[SetUp "1"]
[FEN "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"]

1. Ra8# *

PGN
{
    echo "answer OK"       # Loading training-positions from qmtactics.pgn!
    echo "command 40071"
    echo "print status"
    echo "expect-fen r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1"
    echo "answer No"       # Sorry wrong move. Do you need help?
    tap2 h2 h3
    echo "expect-fen r5k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1"
    tap2 e2 e8
    echo "wait 400"; echo "wait-idle"
    echo "expect-fen 4r1k1/5ppp/8/8/8/8/5PPP/4R1K1 w - - 0 2"
    echo "answer OK"       # the checkmate message
    echo "answer Yes"      # Solution found! Continue with next position?
    tap2 e1 e8
    echo "wait 400"; echo "wait-idle"
    echo "expect-fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
    echo "command 40071"   # stop
    echo "print status"
    echo "quit"
} > "$work/training.txt"
run_script training
has training "training 1"
has training "training 0"

# The next day: continue where it stopped.
{
    echo "answer Yes"      # Do you want to continue your last training session?
    echo "command 40071"
    echo "print status"
    echo "expect-fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
    echo "answer OK"       # the checkmate message
    echo "answer No"       # Solution found! Continue with next position?
    tap2 a1 a8
    echo "wait 400"; echo "wait-idle"
    echo "print status"
    echo "quit"
} > "$work/nextday.txt"
run_script nextday
has nextday "training 1"
has nextday "training 0"
echo "databases end to end: ok"
