#!/usr/bin/env bash
# Makes the announcement words: every name of words.txt spoken by flite's
# "slt" voice (CMU Flite, Debian package flite) and written as NAME.wav,
# mono 16-bit PCM at 16000 Hz, leading and trailing silence trimmed (what
# stays below -50 dBFS at either end), with a 5 ms fade-in and a 15 ms
# fade-out so no word starts or ends with a click. Every word peaks at -1
# dBFS.
#
#   bash tools/announcegen/announcegen.sh [DIR]          writes DIR (default resources/announce)
#   bash tools/announcegen/announcegen.sh --check [DIR]  measures every file of DIR (duration,
#                                                        peak, RMS) and lets a recogniser hear
#                                                        a few announcements put together
#
# Installs flite and sox (and, for --check, pocketsphinx) when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
voice=slt

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
out=${1:-$root/resources/announce}

need() { # command package...
    local cmd=$1
    shift
    command -v "$cmd" >/dev/null && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: $*"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
    command -v "$cmd" >/dev/null || { echo "error: $cmd did not install" >&2; exit 1; }
}
need sox sox

words() { grep -v -e '^#' -e '^\s*$' "$here/words.txt"; }

if [ "$check" -eq 0 ]; then
    need flite flite
    mkdir -p "$out"
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    n=0
    while IFS=$'\t' read -r name text; do
        flite -voice "$voice" -t "$text" -o "$tmp/raw.wav"
        # Level first, so the silence threshold is the same for every word.
        sox -R "$tmp/raw.wav" -b 16 -c 1 -r 16000 "$tmp/level.wav" gain -n -1
        sox -R "$tmp/level.wav" "$tmp/trim.wav" silence 1 0.002 -50d reverse silence 1 0.002 -50d reverse
        sox -R "$tmp/trim.wav" "$tmp/word.wav" fade t 0.005 -0 0.015
        mv "$tmp/word.wav" "$out/$name.wav"
        n=$((n + 1))
    done < <(words)
    echo "$n words written to $out"
    exit 0
fi

# --check: the figures of every word, then a few announcements as the
# program plays them (one word after the other, about 60 ms apart, which
# is what reopening the sound device costs), heard by a recogniser that
# knows only the announcement vocabulary.
printf '%-10s %8s %8s %8s\n' word seconds peak_dB rms_dB
while IFS=$'\t' read -r name text; do
    f="$out/$name.wav"
    [ -f "$f" ] || { echo "missing: $f" >&2; exit 1; }
    stats=$(sox "$f" -n stats 2>&1)
    peak=$(awk '/^Pk lev dB/ {print $4}' <<<"$stats")
    rms=$(awk '/^RMS lev dB/ {print $4}' <<<"$stats")
    printf '%-10s %8.3f %8s %8s\n' "$name" "$(soxi -D "$f")" "$peak" "$rms"
done < <(words)

need pocketsphinx_continuous pocketsphinx pocketsphinx-en-us
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
vocabulary=$(words | cut -f2 | tr 'A-Z' 'a-z' | sort -u | paste -sd'|' | sed 's/|/ | /g')
printf '#JSGF V1.0;\ngrammar chess;\npublic <words> = <word>+;\n<word> = %s;\n' "$vocabulary" >"$tmp/chess.gram"
dict=/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict
for w in $(words | cut -f2 | tr 'A-Z' 'a-z' | tr ' ' '\n' | sort -u); do
    grep -E "^$w(\([0-9]\))? " "$dict" || true
done >"$tmp/chess.dict"
echo "passant P AE S AA N T" >>"$tmp/chess.dict"
for announcement in "Knight Takes Efrom 5to Check" "Efrom 2from Efrom 4to" "0-0" "Queen Takes Rook Dfrom 8to Checkmate" \
    "Gfrom Takes Hfrom 6to EnPassant" "Knight Bfrom Dfrom 2to"; do
    parts=()
    for w in $announcement; do
        sox "$out/$w.wav" "$tmp/$w.gap.wav" pad 0 0.06
        parts+=("$tmp/$w.gap.wav")
    done
    sox "${parts[@]}" "$tmp/seq.wav" pad 0.4 0.4
    heard=$(pocketsphinx_continuous -infile "$tmp/seq.wav" -jsgf "$tmp/chess.gram" -dict "$tmp/chess.dict" 2>/dev/null)
    printf '%-40s %5.2f s  heard: %s\n' "$announcement" "$(soxi -D "$tmp/seq.wav")" "$heard"
done
