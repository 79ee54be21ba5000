#!/usr/bin/env bash
# The main job: builds the Windows programs and the disc kit, makes the demo
# disc with the kit from demo/disc.toml (the folder build/windows/disc, checked
# by the authoring check, whose preview of the splash goes to
# build/windows/tapstart-demo-preview.png, and its image
# build/windows/tapstart-demo.iso, read back and compared), then walks the
# disc under Wine from drive D:, a CD-ROM drive: first start installs, the
# next shows the splash, its regions start the product, set up again and
# exit, a start while the product runs ends silently, and the inspector opens.
#
#   scripts/run.sh          on $DISPLAY when there is one, else on a private
#                           virtual screen with a screenshot of each step
#   scripts/run.sh --docs   always on a virtual screen, and the screenshots
#                           replace the README's copies in docs/screenshots
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh

docs=
case "${1:-}" in
    --docs) docs=1 ;;
    '') ;;
    *) echo "usage: scripts/run.sh [--docs]" >&2; exit 2 ;;
esac

bash scripts/setup.sh
# The kit as authors run it (optimised); the host build's debug copy, which
# the Windows build makes its own demo disc with, is the tests' business.
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target tapdisc tapcheck
cmake --preset windows >/dev/null
cmake --build build/windows -j "$(nproc)"
disc=build/windows/disc
image=build/windows/tapstart-demo.iso
preview=build/windows/tapstart-demo-preview.png

# The demo disc, made as a product's author makes one: the kit, from the
# description and the files the Windows build put beside it, with the
# check's report shown.
# (A disc folder from a kit before the build kept a manifest goes first.)
[ -e build/windows/disc-manifest.txt ] || rm -rf build/windows/disc
build/release/bin/tapdisc build build/windows/demo-disc/disc.toml --out build/windows

trap wine_env_down EXIT
trap 'exit 130' INT TERM
if [ -n "${DISPLAY:-}" ] && [ -z "$docs" ]; then
    wine_env_up build/windows --on-display
else
    wine_env_up build/windows
fi
bash demo/walk_disc.sh build/windows

echo
echo "disc folder: $root/$disc"
echo "disc image:  $root/$image"
if [ -n "$docs" ]; then
    rm -f docs/screenshots/disc-*.png
    mkdir -p docs/screenshots
    cp build/windows/artifacts/disc/disc-*.png docs/screenshots/
    cp "$preview" docs/screenshots/tapcheck-preview.png
    echo "screenshots copied to docs/screenshots/"
fi
