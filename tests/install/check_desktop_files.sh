#!/usr/bin/env bash
# desktop-file-validate and appstreamcli validate on the desktop entry and
# the AppStream metainfo that the package installs:
#   check_desktop_files.sh resources/desktop
set -uo pipefail
dir=$1
status=0
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (deps/package.txt)"; exit 1; }
done
for entry in "$dir"/*.desktop; do
    out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ] || { echo "FAIL: $entry: $out"; status=1; }
done
for meta in "$dir"/*.metainfo.xml; do
    appstreamcli validate --no-net "$meta" || { echo "FAIL: $meta"; status=1; }
done
exit $status
