#!/usr/bin/env bash
# "Levels..." end to end through the real program's scripted driver, in a
# fresh home on Qt's offscreen platform: entries chosen on two pages and
# confirmed give the level of the page on display, every shown page's values
# are stored at exit, and the next start reads them.
#   e2e_levels.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

run_script() {   # name: runs $work/name.txt, output to $work/name.out
    "$program" --screen 240x320 --script "$work/$1.txt" > "$work/$1.out" 2> "$work/$1.err" \
        || { cat "$work/$1.err" >&2; fail "script $1"; }
}
settings() { echo "$XDG_CONFIG_HOME/quillmarsh/software/Brindlewick/Quillmarsh/Settings.conf"; }
stored() {   # name value: the settings file holds that value
    grep -qx "$1 = int $2" "$(settings)" || { grep LEVEL_ "$(settings)" >&2; fail "$1 is not $2"; }
}

fresh_home levels
cat > "$work/first.txt" <<'SCRIPT'
print level
choose 114 Fixed
choose 1140 30sec/move
choose 109 Tournament
choose 1090 40/20m,20/10m,rest/10m
answer OK
command 40013
print level
quit
SCRIPT
run_script first
mapfile -t lines < <(tr -d '\r' < "$work/first.out")
[ "${lines[0]}" = "Level 5min" ] || fail "the default level printed \"${lines[0]}\""
[ "${lines[1]}" = "Level 40/20,20/10,rest/10" ] || fail "after the sheet: \"${lines[1]}\""
stored LEVEL_MODE 2
stored LEVEL_TOURNAMENT_MOVES1 40
stored LEVEL_TOURNAMENT_SECONDS1 1200
stored LEVEL_TOURNAMENT_MOVES2 20
stored LEVEL_TOURNAMENT_SECONDS2 600
stored LEVEL_TOURNAMENT_MOVES3 0
stored LEVEL_TOURNAMENT_SECONDS3 600
stored LEVEL_FIXED_PLIES 60
stored LEVEL_FIXED_SECONDS 30

# The next start reads the level; the Blitz page's entry with a leading
# blank is found by its text, and Cancel changes nothing.
cat > "$work/second.txt" <<'SCRIPT'
print level
choose 110 Blitz
choose 1100 60min/game
answer Cancel
command 40013
print level
choose 110 Blitz
choose 1100  5min/game+ 3s/move
answer OK
command 40013
print level
quit
SCRIPT
run_script second
mapfile -t lines < <(tr -d '\r' < "$work/second.out")
[ "${lines[0]}" = "Level 40/20,20/10,rest/10" ] || fail "the next start read \"${lines[0]}\""
[ "${lines[1]}" = "Level 40/20,20/10,rest/10" ] || fail "Cancel changed the level to \"${lines[1]}\""
[ "${lines[2]}" = "Level 5min+3sec" ] || fail "the blitz entry gave \"${lines[2]}\""
stored LEVEL_MODE 1
stored LEVEL_BLITZ_SECONDS 300
stored LEVEL_BLITZ_INCREMENT 3
stored LEVEL_TOURNAMENT_SECONDS1 1200
echo "e2e_levels: all passed"
