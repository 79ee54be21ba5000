#!/usr/bin/env bash
# scripts/walk-disc.sh on a disc folder that holds links: refused, each link
# named, before Wine starts or anything is copied onto the drive. The
# Windows build and the tools are stand-ins that only record being run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir -p "$work/build/bin" "$work/tools"
touch "$work/build/bin/disc_walk.exe" "$work/build/bin/tapcheck.exe"
for tool in wine wineserver wineboot Xvfb convert; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/ran" >"$work/tools/$tool"
    chmod +x "$work/tools/$tool"
done
echo secret >"$work/own-file"

check() {  # name, then the links to make as "path-in-disc target"
    local name=$1
    shift
    local disc=$work/$name
    mkdir -p "$disc/sub"
    printf 'x' >"$disc/tapstart.exe"
    while [ $# -gt 0 ]; do
        ln -s "$2" "$disc/$1"
        shift 2
    done
    rm -f "$work/ran"
    set +e
    env -u CDTOOLS_WINE_READY -u WINEPREFIX PATH="$work/tools:$PATH" \
        bash "$root/scripts/walk-disc.sh" "$work/build" "$disc" "$work/out-$name" 2>"$work/err"
    local status=$?
    set -e
    [ "$status" -eq 2 ] || fail "$name: exit status $status, not 2"
    grep -q "tapdisc build never makes" "$work/err" || fail "$name: no refusal: $(cat "$work/err")"
    for link in $(find "$disc/" -mindepth 1 -type l); do
        grep -qF "$link" "$work/err" || fail "$name: $link not named: $(cat "$work/err")"
    done
    [ ! -e "$work/ran" ] || fail "$name: tools ran: $(cat "$work/ran")"
    [ -z "$(ls -A "$work/out-$name" 2>/dev/null)" ] || fail "$name: the walk wrote into its folder"
}

check file-out setup.exe /etc/passwd
check deep-and-folder sub/readme.txt "$work/own-file" sub/home "$work"
check dangling autorun.inf "$work/nothing-there"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "walk-disc refuses links: ok"
