#!/usr/bin/env bash
# The main job: builds the Windows programs and starts the inspector under
# Wine in the build's private prefix. With a DISPLAY it shows there; without
# one it runs on a private Xvfb screen, saves a screenshot and closes again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build build/windows -j "$(nproc)"

trap wine_env_down EXIT
trap 'exit 130' INT TERM
if [ -n "${DISPLAY:-}" ]; then
    export CDTOOLS_USE_DISPLAY=1
fi
wine_env_up build/windows
program="$root/build/windows/bin/Kestrix.exe"
if [ -n "${CDTOOLS_USE_DISPLAY:-}" ]; then
    wine "$program"
else
    mkdir -p build/windows/artifacts
    wine "$program" &
    pid=$!
    sleep 6
    import -display "$DISPLAY" -window root build/windows/artifacts/run.png
    echo "screenshot: build/windows/artifacts/run.png"
    kill "$pid" 2>/dev/null || true
fi
