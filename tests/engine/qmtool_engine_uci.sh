#!/usr/bin/env bash
# qmtool engine add-uci, list and search against scripted UCI engines, in a
# program folder of its own:  qmtool_engine_uci.sh QMTOOL UCIBRIDGE
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/uci"
cp "$1" "$work/qmtool"
cp "$2" "$work/uci/UciBridge.qme"
qmtool=$work/qmtool
# Added engines go to the user's data folder, never beside the program.
export XDG_DATA_HOME=$work/data
user=$XDG_DATA_HOME/quillmarsh/engines
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { [ "$1" = "$2" ] || fail "expected [$2], got [$1]"; }
ms() { date +%s%3N; }

# An engine that answers the handshake and ignores "go"; it notes each start
# and leaves a child behind, as a wrapper script's engine would.
cat > "$work/mute.sh" <<SCRIPT
#!/bin/sh
echo started >> "$work/starts"
sleep 300 &
echo \$! >> "$work/children"
while read -r line; do
  case "\$line" in
    uci) echo 'id name Mute Engine'; echo 'option name Hash type spin default 16 min 1 max 64'; echo uciok;;
    isready) echo readyok;;
    quit) exit 0;;
  esac
done
SCRIPT
printf '#!/bin/sh\nsleep 30\n' > "$work/silent.sh"
chmod +x "$work/mute.sh" "$work/silent.sh"

# Engines that fail the handshake are not added, and nothing is written.
for engine in /bin/false /nonexistent/engine "$work/silent.sh"; do
    start=$(ms)
    "$qmtool" engine add-uci Bad "$engine" 2> "$work/err"; expect $? 1
    [ $(( $(ms) - start )) -lt 12000 ] || fail "add-uci $engine took too long"
    grep -q -e 'cannot start' -e 'UCI handshake' "$work/err" || fail "no reason for $engine: $(cat "$work/err")"
    [ ! -e "$user/Bad.qme" ] && [ ! -e "$user/Bad.uci" ] || fail "add-uci $engine wrote files"
done

# A working engine is added with its name and options stored.
expect "$("$qmtool" engine add-uci Mute "$work/mute.sh")" "$(printf 'Mute.qme\tMute Engine')"
grep -qx '# id name Mute Engine' "$user/Mute.uci" || fail "name not stored"
grep -qx '# option name Hash type spin default 16 min 1 max 64' "$user/Mute.uci" || fail "options not stored"
expect "$(wc -l < "$work/starts")" "1"
[ ! -e "$work/Mute.qme" ] && [ ! -e "$work/Mute.uci" ] || fail "add-uci wrote beside the program"

# Listing shows the program's engines, then the user's, and never starts one.
cp "$2" "$work/Shipped.qme"
printf '/bin/false\n# id name Shipped Engine\n' > "$work/Shipped.uci"
expect "$("$qmtool" engine list | grep -e Mute -e Shipped)" "$(printf 'Shipped.qme\tShipped Engine\nMute.qme\tMute Engine')"
expect "$(wc -l < "$work/starts")" "1"

# A user engine cannot take the name of one that comes with the program.
"$qmtool" engine add-uci Shipped "$work/mute.sh" 2> "$work/err"; expect $? 1
grep -q 'comes with Quillmarsh' "$work/err" || fail "shipped name taken: $(cat "$work/err")"
[ ! -e "$user/Shipped.qme" ] || fail "add-uci wrote a shipped engine's name"

# A search the engine never answers is stopped at the timeout and ends at
# most two seconds later, with the engine and its children gone.
start=$(ms)
"$qmtool" engine search --engine Mute --depth 4 --timeout 1 2> "$work/err"; expect $? 1
took=$(( $(ms) - start ))
[ "$took" -lt 4500 ] || fail "search ended after $took ms"
grep -q 'gave no move' "$work/err" || fail "no reason: $(cat "$work/err")"
sleep 0.2
while read -r pid; do
    if [ -e "/proc/$pid" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$pid/stat"; then fail "child $pid survived"; fi
done < "$work/children"

# Errors are not reported as success.
"$qmtool" engine search --engine Mute --movetime 100 "not a position" 2> "$work/err"; expect $? 1
grep -q 'not a legal position' "$work/err" || fail "invalid FEN: $(cat "$work/err")"
sed -i '1s|.*|/bin/false|' "$user/Mute.uci"
"$qmtool" engine search --engine Mute --movetime 100 2> "$work/err"; expect $? 1
grep -q 'gave no move' "$work/err" || fail "dead engine: $(cat "$work/err")"
exit 0
