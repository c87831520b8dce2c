#!/usr/bin/env bash
# The window on a desktop, through the real program on Qt's offscreen
# platform, each run in a fresh temporary home:
#  - a 240 x 320 window enlarged to 1280 x 1000 shows the 640 x 480 screen
#    at twice its size, centred (its picture kept in WORKDIR), and back at
#    240 x 320 the screen it started with;
#  - "Toggle layout" selects playing rows only: in the enlarged window, and
#    on a screen asked for that no layout row describes, the row stays.
#   e2e_window.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

run() {   # name, screen: runs $work/name.txt, output in $work/name.out
    "$program" --screen "$2" --script "$work/$1.txt" > "$work/$1.out" 2> "$work/$1.err" \
        || { cat "$work/$1.err" >&2; fail "script $1"; }
}
expect_lines() {   # name, the status lines expected, in order
    local name=$1
    shift
    local got
    got=$(grep -o 'screen [0-9x]*, layout [0-9]*' "$work/$name.out" | tr '\n' '|')
    [ "$got" = "$(printf '%s|' "$@")" ] || fail "$name: $got"
}

fresh_home enlarged
printf '%s\n' "print status" "resize 1280 1000" "print status" "screenshot-window $work/enlarged.png" \
    "command 40015" "print status" "command 40015" "print status" \
    "resize 240 320" "print status" "quit" > "$work/enlarged.txt"
run enlarged 240x320
expect_lines enlarged "screen 240x320, layout 0" "screen 640x480, layout 10" "screen 640x480, layout 10" \
    "screen 640x480, layout 10" "screen 240x320, layout 0"
[ "$(png_size "$work/enlarged.png")" = 1280x1000 ] || fail "the enlarged window's picture is $(png_size "$work/enlarged.png")"

fresh_home norow
printf '%s\n' "print status" "command 40015" "print status" "command 40015" "print status" "quit" > "$work/norow.txt"
run norow 1000x800
expect_lines norow "screen 1000x800, layout 0" "screen 1000x800, layout 0" "screen 1000x800, layout 0"
echo "e2e_window: all passed (the enlarged window is $work/enlarged.png)"
