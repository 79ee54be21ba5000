#!/usr/bin/env bash
# The generated differential test, inside the Windows build's Wine
# environment (ctest under scripts/test.sh, or by hand:
#   scripts/with-wine.sh build/windows tests/wine/diff/run_diff.sh build/windows DIFFDISCS SEED COUNT [FIRST]
# with DIFFDISCS the host build's build/host/bin/diffdiscs):
# makes COUNT discs of SEED from disc FIRST on (diffdiscs make, which also
# runs the Linux check on each), has the Windows driver run tapcheck.exe and
# the launcher on each in this prefix, pointing the CD-ROM drive D: at each
# disc in turn as the driver asks, then holds the three to one outcome
# (diffdiscs compare). The discs stay in WINDOWS_BUILD/diff/seed-SEED; a
# disagreement names its disc's folder there. The driver runs tapcheck.exe's
# check in its own process and tapcheck.exe itself on every
# CDTOOLS_DIFF_EXE_EVERY-th disc (default 10), holding the two to one output.
set -uo pipefail
build=$(cd "$1" && pwd)
diffdiscs=$2
seed=$3
count=$4
first=${5:-1}
if [ ! -x "$diffdiscs" ]; then
    echo "no $diffdiscs: build the host preset first (cmake --preset host && cmake --build build/host --target diffdiscs)"
    exit 1
fi
if [ -z "${WINEPREFIX:-}" ] || [ ! -L "$WINEPREFIX/dosdevices/d:" ]; then
    echo "run inside the Wine environment: scripts/with-wine.sh $build $0 $*"
    exit 1
fi
out=$build/diff/seed-$seed
rm -rf "$out"
mkdir -p "$out/control"
started=$(date +%s)
"$diffdiscs" make --seed "$seed" --count "$count" --first "$first" --programs "$build/bin" --out "$out" || exit 1
made=$(date +%s)

drive=$WINEPREFIX/dosdevices/d:
original=$(readlink "$drive")
# C:\cdtools-diff\N is disc N's product folder.
products=$WINEPREFIX/drive_c/cdtools-diff
rm -rf "$products"
mkdir -p "$products"
for ((n = first; n < first + count; n++)); do ln -s "$out/$n/c" "$products/$n"; done
runner=
restore() {
    [ -n "$runner" ] && kill "$runner" 2>/dev/null
    ln -sfn "$original" "$drive"
    rm -rf "$products"
}
trap restore EXIT

# Z: is the Unix root in a Wine prefix.
wine "$build/bin/diff_runner.exe" "Z:${out//\//\\}" "$first" "$count" "${CDTOOLS_DIFF_EXE_EVERY:-10}" </dev/null &
runner=$!
for ((n = first; n < first + count; n++)); do
    while [ ! -e "$out/control/want-$n" ]; do
        if ! kill -0 "$runner" 2>/dev/null; then
            echo "the Windows driver ended before disc $n"
            break 2
        fi
        sleep 0.02
    done
    ln -sfn "$out/$n/disc" "$drive"
    : >"$out/control/in-$n"
done
wait "$runner"
runner_status=$?
runner=
ran=$(date +%s)
"$diffdiscs" compare --seed "$seed" --count "$count" --first "$first" --programs "$build/bin" --out "$out"
status=$?
echo "made and checked on Linux in $((made - started)) s; tapcheck.exe and the launcher under Wine in $((ran - made)) s"
[ "$runner_status" -eq 0 ] || { echo "the Windows driver failed ($runner_status)"; exit 1; }
exit "$status"
