#!/usr/bin/env bash
# "Options..." end to end through the real program's scripted driver, in a
# fresh home on Qt's offscreen platform:
#  - piece set, texture and animation chosen on the Board page show at once,
#    exactly as a fresh start with the same settings shows them, and the next
#    start reads them;
#  - "Enter moves" on the Playing page: "Normal" needs the piece tapped, "One
#    tap" plays the only move to a tapped square;
#  - Stockfish added through the UCI bridge (qmtool engine add-uci, into the
#    user's engines) is listed on the Engine page; choosing it loads it and
#    names it in the title;
#  - screenshots of every piece set on the darkest and the lightest texture
#    at 24 and 60 pixels, kept in WORKDIR.
#   e2e_options.sh PROGRAM QMTOOL WORKDIR
set -euo pipefail
program=$1
qmtool=$2
work=$3
source "$(dirname "$0")/../common/e2e_common.sh"

settings() { echo "$XDG_CONFIG_HOME/quillmarsh/software/Brindlewick/Quillmarsh/Settings.conf"; }
stored() {   # name value: the settings file holds that value
    grep -qx "$1 = $2" "$(settings)" || { cat "$(settings)" >&2; fail "$1 is not $2"; }
}
same_picture() {   # a b: the two screenshots are equal
    cmp -s "$1" "$2" || fail "$(basename "$1") differs from $(basename "$2")"
}

# ---- Board page: what is chosen shows at once, as after a fresh start ----
fresh_home board
cat > "$work/board.txt" <<SCRIPT
screenshot $work/board-before.png
choose 426 Leipzig
choose 424 Black marble
choose 422 Off
answer OK
command 40012
screenshot $work/board-changed.png
quit
SCRIPT
run_script board
stored IDC_CBPIECESET "int 1"
stored IDC_CBSQUARES "int 8"
stored IDC_CBANIMATION "int 0"
cmp -s "$work/board-before.png" "$work/board-changed.png" && fail "the board did not change"
cat > "$work/restart.txt" <<SCRIPT
screenshot $work/board-restart.png
quit
SCRIPT
# A start without the game kept at exit, whose players the status area names.
rm -f "$XDG_DOCUMENTS_DIR/qmautosave.pgn"
run_script restart
same_picture "$work/board-changed.png" "$work/board-restart.png"

fresh_home fresh
cat > "$work/fresh.txt" <<SCRIPT
set IDC_CBPIECESET 1
set IDC_CBSQUARES 8
screenshot $work/board-fresh.png
quit
SCRIPT
run_script fresh
same_picture "$work/board-changed.png" "$work/board-fresh.png"

# ---- Playing page: the entry mode ----
# e4 and d4 are each reached by one move only: "Normal" takes a tap on e4 for
# a target still waiting for its piece, "One tap" plays d2-d4 from a tap on d4.
fresh_home entry
cat > "$work/entry.txt" <<SCRIPT
set IDC_CBAUTOANSWER 0
choose 410 Playing
choose 416 Normal
answer OK
command 40012
tap 135 135
wait-idle
print fen
choose 416 One tap
answer OK
command 40012
tap 105 135
wait-idle
print fen
quit
SCRIPT
run_script entry
mapfile -t fens < <(tr -d '\r' < "$work/entry.out")
[ "${fens[0]}" = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" ] || fail "Normal: ${fens[0]}"
[ "${fens[1]}" = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1" ] || fail "One tap: ${fens[1]}"
stored IDC_CBONECLICK "int 1"

# ---- Engine page: Stockfish through the UCI bridge ----
if [ -x /usr/games/stockfish ]; then
    fresh_home engine
    added=$("$qmtool" engine add-uci Stockfish /usr/games/stockfish) || fail "qmtool engine add-uci"
    name=${added#*$'\t'}
    cat > "$work/engine.txt" <<SCRIPT
print title
choose 411 Engine
choose 423 $name
answer OK
command 40012
print title
quit
SCRIPT
    run_script engine
    mapfile -t titles < <(tr -d '\r' < "$work/engine.out")
    [ "${titles[0]}" = "QMS: QuillEngine 1.0" ] || fail "the first title: ${titles[0]}"
    [ "${titles[1]}" = "QMS: $name" ] || fail "after choosing $name: ${titles[1]}"
    stored IDC_CBENGINE "string \"$name\""
else
    echo "e2e_options: stockfish is not installed; the engine change is not tried"
fi

# ---- Every piece set on the darkest and the lightest texture, 24 and 60 px ----
fresh_home sets
for screen_row in 240x320:1 480x640:7; do
    size=${screen_row%:*} row=${screen_row#*:}
    for texture in 8:black-marble 5:maple; do
        code=${texture%:*} texture_name=${texture#*:}
        for set in 0 1 2 3 4 5; do
            name=pieces-row$row-set$set-$texture_name
            printf 'set IDM_SIZE_BOARD %s\nset IDC_CBPIECESET %s\nset IDC_CBSQUARES %s\nscreenshot %s\nquit\n' \
                "$row" "$set" "$code" "$work/$name.png" > "$work/$name.txt"
            "$program" --screen "$size" --script "$work/$name.txt" > /dev/null 2> "$work/$name.err" \
                || { cat "$work/$name.err" >&2; fail "script $name"; }
            [ -s "$work/$name.png" ] || fail "no screenshot $name"
        done
    done
done
echo "e2e_options: all passed (screenshots in $work)"
