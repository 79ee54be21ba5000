#!/usr/bin/env bash
# Puts the demo disc's image into drive D: of the private Wine prefix (a
# CD-ROM drive backed by BUILD_DIR/wine/cdrom) and walks it with disc_walk:
#   demo/walk_disc.sh BUILD_DIR
# Runs inside scripts/wine-env.sh's prefix (scripts/run.sh, scripts/test.sh,
# scripts/with-wine.sh). On a virtual screen the screenshots of the steps
# land in BUILD_DIR/artifacts/disc as PNG files and their paths are printed.
set -euo pipefail
build=$(cd "$1" && pwd)
if [ -z "${CDTOOLS_WINE_READY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
    echo "walk_disc: no private Wine prefix; run it through scripts/run.sh or scripts/test.sh" >&2
    exit 2
fi
image=$build/tapstart-demo.iso
[ -f "$image" ] || { echo "walk_disc: no disc image $image" >&2; exit 1; }

# The drive holds what the image holds, read back through its Joliet tree
# (the image has no Rock Ridge names, so xorriso reads the Joliet ones), and
# is empty again afterwards, as the other tests find it.
cdrom=$build/wine/cdrom
trap 'find "$cdrom" -mindepth 1 -delete' EXIT
mkdir -p "$cdrom"
find "$cdrom" -mindepth 1 -delete
xorriso -osirrox on -indev "$image" -extract / "$cdrom" >/dev/null 2>&1 ||
    { echo "walk_disc: cannot read the image $image back" >&2; exit 1; }

shots=$build/artifacts/disc
rm -rf "$shots"
if [ -z "${CDTOOLS_USE_DISPLAY:-}" ]; then
    mkdir -p "$shots"
    export CDTOOLS_ARTIFACTS=$shots
else
    # On the user's own screen: slow enough to follow, no screenshots.
    unset CDTOOLS_ARTIFACTS
    export CDTOOLS_WALK_PAUSE_MS=${CDTOOLS_WALK_PAUSE_MS:-1500}
fi

# The authoring check foresees each start on this machine.
export CDTOOLS_TAPCHECK=$build/bin/tapcheck.exe
[ -f "$CDTOOLS_TAPCHECK" ] || unset CDTOOLS_TAPCHECK

# The walk's own screenshot lines name the BMP files; the PNG ones follow.
set +e
wine "$build/bin/disc_walk.exe" 'D:' </dev/null | tr -d '\r' | grep -v '^  screenshot: '
status=${PIPESTATUS[0]}
set -e

if [ -d "$shots" ]; then
    for bmp in "$shots"/*.bmp; do
        [ -e "$bmp" ] || continue
        png=${bmp%.bmp}.png
        convert "$bmp" -strip "$png" && rm -f "$bmp"
        echo "screenshot: $png"
    done
fi
exit $status
