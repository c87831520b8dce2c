#!/usr/bin/env bash
# Sets up, builds and runs Quillmarsh on Debian 12.
#   tools/dev.sh run      builds and starts the program
#   tools/dev.sh test     builds everything under the sanitizers and runs every test,
#                         then builds the Debian package, installs, runs and removes it
#   tools/dev.sh tsan     builds the threaded code's tests with ThreadSanitizer and runs them
#   tools/dev.sh tidy     runs the checks of .clang-tidy over the sources without Qt
#   tools/dev.sh package  builds the Debian package build/release/quillmarsh_*.deb;
#                         with --check also installs, runs and removes it as the test does
# Each first installs whatever Debian packages from deps/*.txt are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-}
shift || true

packages_for() {   # the package names of the given deps/ files
    for f in "$@"; do [ -f "deps/$f.txt" ] && grep -v -e '^#' -e '^\s*$' "deps/$f.txt"; done | sort -u
}

install_missing() {
    local missing=()
    for p in $(packages_for "$@"); do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    for p in "${missing[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
            || { echo "error: package $p did not install" >&2; exit 1; }
    done
}

jobs=$(nproc)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

configure_release() {
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF >/dev/null
}

build_release() {
    configure_release
    cmake --build build/release -j "$jobs"
}

# Builds the package and prints its path; there is exactly one. Only what
# the package holds is built (the target qm_installed), then CPack packs it:
# the same package as the target "package", which builds everything first.
build_package() {
    rm -f build/release/quillmarsh_*.deb
    configure_release
    cmake --build build/release -j "$jobs" --target qm_installed >&2
    (cd build/release && cpack -G DEB) >&2
    local debs=(build/release/quillmarsh_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "error: no package was built" >&2; exit 1; }
    echo "${debs[0]}"
}

# The package as a user gets it: installed with apt-get, its programs run
# from where they were installed, removed again without a file left behind.
check_package() {
    local start=$SECONDS deb work files
    deb=$(build_package)
    work=$(mktemp -d)
    files=$work/files
    # The package's own files (folders may be shared with other packages).
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|p' | grep -v '/$' > "$files"
    if dpkg-query -W -f='${Status}' quillmarsh 2>/dev/null | grep -q 'install ok installed'; then
        $sudo apt-get purge -y -qq quillmarsh >/dev/null
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
    fail() { echo "error: installed package: $*" >&2; exit 1; }
    # A user of its own: the program finds everything from where it is installed.
    local run=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen)
    mkdir -p "$work/home"
    "${run[@]}" /usr/bin/quillmarsh --screenshot "$work/shot.png" || fail "quillmarsh --screenshot failed"
    # The same picture as the build's program draws: the installed one found its artwork.
    mkdir -m 700 "$work/build-home"
    env -i PATH=/usr/bin:/bin HOME="$work/build-home" XDG_RUNTIME_DIR="$work/build-home" QT_QPA_PLATFORM=offscreen \
        build/release/bin/quillmarsh --screenshot "$work/build-shot.png"
    cmp -s "$work/shot.png" "$work/build-shot.png" || fail "its screenshot differs from the build's"
    [ ! -e "$work/home/.local/share/applications/quillmarsh.desktop" ] \
        || fail "file types registered beside the installed desktop entry"
    local out
    out=$("${run[@]}" /usr/bin/qmtool perft 4) || fail "qmtool perft 4 failed"
    grep -qw 197281 <<< "$out" || fail "qmtool perft 4 does not count 197281: $out"
    out=$("${run[@]}" /usr/bin/qmtool engine list) || fail "qmtool engine list failed"
    grep -q '^QuillEngine\.qme' <<< "$out" || fail "qmtool engine list lacks QuillEngine: $out"
    desktop-file-validate /usr/share/applications/com.brindlewick.Quillmarsh.desktop || fail "desktop entry"
    appstreamcli validate --no-net /usr/share/metainfo/com.brindlewick.Quillmarsh.metainfo.xml >/dev/null \
        || fail "AppStream data"
    $sudo apt-get purge -y -qq quillmarsh >/dev/null
    while read -r f; do
        [ ! -e "$f" ] || fail "$f is left after removal"
    done < "$files"
    for d in /usr/share/quillmarsh /usr/lib/quillmarsh; do [ ! -e "$d" ] || fail "$d is left after removal"; done
    rm -rf "$work"
    echo "Package $deb installed, run and removed in $((SECONDS - start)) s"
}

# The tests of the code that runs on more than one thread, built and run
# under ThreadSanitizer (build/tsan, no Qt): a data race fails the run.
# A target not built yet is passed over.
ThreadedTests=(
    test_move_sounds     # the announcer thread
    test_database        # the writers' lock, the index scanned on threads
    test_pgn_reader      # PGN files read on several threads
    test_settings        # the settings file's lock
    test_training        # the autosave ring
    test_search_info     # written by the engine thread, read by the window's
    test_gui_book        # configured by the window's thread, asked by the engine's
    test_engine_session  # the engine thread
)
check_threads() {
    local start=$SECONDS targets=() t
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TSAN=ON -DQM_GUI=OFF >/dev/null
    local known
    known=$(cmake --build build/tsan --target help | sed -n 's/^\([a-z_0-9]*\): .*/\1/p')
    for t in "${ThreadedTests[@]}"; do
        grep -qx "$t" <<< "$known" && targets+=("$t")
    done
    cmake --build build/tsan -j "$jobs" --target "${targets[@]}"
    for t in "${targets[@]}"; do
        echo "ThreadSanitizer: $t"
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}" \
            "build/tsan/bin/$t" --gtest_brief=1 || { echo "error: $t under ThreadSanitizer" >&2; exit 1; }
    done
    echo "ThreadSanitizer: ${#targets[@]} test programs clean in $((SECONDS - start)) s"
}

case "$mode" in
run)
    install_missing build gui
    build_release
    if [ -x build/release/bin/quillmarsh ]; then
        exec build/release/bin/quillmarsh "$@"
    else
        # Until the window exists the program is its command-line companion.
        echo "The Quillmarsh window is not built yet; starting qmtool instead."
        exec build/release/bin/qmtool "$@"
    fi
    ;;
test)
    # Every part's packages: the tests use them all (Qt, the peer engines
    # and books, clang for the fuzzers).
    install_missing $(cd deps && ls *.txt | sed 's/\.txt$//')
    # One style for every source: a file that differs from .clang-format fails the run.
    git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format-14 --dry-run -Werror
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE=ON >/dev/null
    cmake --build build/test -j "$jobs"
    (cd build/test && ctest --output-on-failure -j "$jobs" --timeout 600)
    if command -v clang++ >/dev/null; then
        tools/fuzz.sh "${QM_FUZZ_SECONDS:-30}"
    fi
    check_package
    ;;
tsan)
    install_missing build test
    check_threads
    ;;
package)
    install_missing build gui package
    if [ "${1:-}" = "--check" ]; then
        check_package
    else
        build_package
    fi
    ;;
tidy)
    # The checks of .clang-tidy over every source without Qt, compiled as the
    # fuzz build compiles them; a finding fails the run. On demand only: a run
    # takes minutes on two cores and has found no fault the tests missed.
    install_missing build tidy
    CC=clang CXX=clang++ cmake -S . -B build/tidy -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQM_TESTS=OFF -DQM_GUI=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    run-clang-tidy-14 -quiet -p build/tidy -j "$jobs" "$root/(rules|game|database|engine|engines|peripherals|app)/.*\.cpp$" \
        > build/tidy/findings.txt 2>&1 || true
    if grep -q -E '(warning|error): ' build/tidy/findings.txt; then
        grep -E -A3 '(warning|error): ' build/tidy/findings.txt
        echo "error: clang-tidy findings (all in build/tidy/findings.txt)" >&2
        exit 1
    fi
    echo "clang-tidy: no findings"
    ;;
*)
    echo "usage: tools/dev.sh run [ARGS...] | test | tsan | package [--check] | tidy" >&2
    exit 2
    ;;
esac
