#!/usr/bin/env bash
# The opening books end to end through the real program's scripted driver,
# on Qt's offscreen platform in a fresh home:
#  - the first start copies the shipped book into the documents folder and
#    plays from it ("book qmbook" in the status);
#  - "Select book...": the GUI book cleared ("none"), another book chosen in
#    the file dialog, the engine's own book chosen and kept for the next
#    start;
#  - an ".obk" file named on the command line becomes the book.
#   e2e_book.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
source "$(dirname "$0")/../common/e2e_common.sh"

run() {   # name [ARGS...]: runs $work/name.txt, output to $work/name.out
    local name=$1
    shift
    "$program" --script "$work/$name.txt" "$@" > "$work/$name.out" 2> "$work/$name.err" \
        || { cat "$work/$name.err" >&2; fail "script $name"; }
}
has() {   # name text: the output of run name holds the line
    grep -qxF -- "$2" "$work/$1.out" || fail "$1: no line \"$2\" in: $(cat "$work/$1.out")"
}

fresh_home books
docs=$XDG_DOCUMENTS_DIR
shipped=$(dirname "$program")/book/qmbook.obk
[ -s "$shipped" ] || fail "no shipped book beside the program at $shipped"
cp "$shipped" "$work/other.obk"
cp "$shipped" "$work/third.obk"
printf 'not a book' > "$work/engine.bin"

# ---- First start: the shipped book is installed and is the book ----
printf 'print status\nquit\n' > "$work/first.txt"
run first
has first "book qmbook"
cmp -s "$shipped" "$docs/qmbook.obk" || fail "the shipped book was not copied to $docs"

# ---- Select book: clear, choose another, choose the engine's book ----
{
    echo "answer 490"   # Clear the GUI book
    echo "answer OK"
    echo "command 40060"
    echo "print status"
    echo "answer 489"   # Select a GUI book
    echo "file $work/other.obk"
    echo "answer 487"   # Select the engine's book
    echo "file $work/engine.bin"
    echo "answer OK"
    echo "command 40060"
    echo "print status"
    echo "quit"
} > "$work/select.txt"
run select
has select "book none"
has select "book other"
# Kept for the next start; the installed default stays where it is.
printf 'print status\nquit\n' > "$work/again.txt"
run again
has again "book other"
grep -q "^EngineBookfilename.*engine.bin" -r "$XDG_CONFIG_HOME/quillmarsh" \
    || fail "the engine's book was not stored: $(grep -r Book "$XDG_CONFIG_HOME/quillmarsh")"

# ---- A book named on the command line ----
printf 'print status\nquit\n' > "$work/cmdline.txt"
run cmdline "$work/third.obk"
has cmdline "book third"
echo "e2e_book: all passed"
