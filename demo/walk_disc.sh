#!/usr/bin/env bash
# Walks the demo disc's image from drive D: of the private Wine prefix, with
# the demo's own steps (walk-steps.txt beside this script) after the walk
# every disc gets (scripts/walk-disc.sh):
#   demo/walk_disc.sh BUILD_DIR
# Runs inside scripts/wine-env.sh's prefix (scripts/run.sh, scripts/test.sh,
# scripts/with-wine.sh). On a virtual screen the screenshots of the steps
# land in BUILD_DIR/artifacts/disc as PNG files and their paths are printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
if [ -z "${CDTOOLS_WINE_READY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
    echo "walk_disc: no private Wine prefix; run it through scripts/run.sh or scripts/test.sh" >&2
    exit 2
fi
image=$build/tapstart-demo.iso
[ -f "$image" ] || { echo "walk_disc: no disc image $image" >&2; exit 1; }
shots=$build/artifacts/disc
rm -rf "$shots"
exec bash "$here/../scripts/walk-disc.sh" --steps "$here/walk-steps.txt" "$build" "$image" "$shots"
