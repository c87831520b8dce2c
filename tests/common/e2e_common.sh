# Shared by the end-to-end scripts (sourced): a clean work folder, failing
# with a message, and a fresh temporary home per run, on Qt's offscreen
# platform. Expects $work.
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

fresh_home() {   # sets the XDG folders to a new home under $work/$1
    local h=$work/$1
    mkdir -p "$h/config" "$h/data" "$h/docs" "$h/run"
    chmod 700 "$h/run"
    export XDG_CONFIG_HOME=$h/config XDG_DATA_HOME=$h/data XDG_DOCUMENTS_DIR=$h/docs XDG_RUNTIME_DIR=$h/run
    export HOME=$h
}
# Square centres in row 0 of 240 x 320 (30-pixel squares from the top-left
# corner, White at the bottom), and script lines that play on them.
xy() {
    local f=$(( $(printf '%d' "'${1:0:1}") - 97 )) r=$(( ${1:1:1} - 1 ))
    echo "$(( f * 30 + 15 )) $(( (7 - r) * 30 + 15 ))"
}
tap2() { printf 'tap %s\ntap %s\nwait-idle\n' "$(xy "$1")" "$(xy "$2")"; }   # tap the piece, then its target

run_script() {   # name: runs $work/name.txt on 240 x 320 (expects $program), output to $work/name.out
    "$program" --screen 240x320 --script "$work/$1.txt" > "$work/$1.out" 2> "$work/$1.err" \
        || { cat "$work/$1.err" >&2; fail "script $1"; }
}

# Width x height from a PNG's header (big-endian words at bytes 16 and 20).
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}
unset DISPLAY WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan-qt.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
