#!/usr/bin/env bash
# Runs one Windows-side test program on a palette screen: an 8-bit Xvfb
# screen and a Wine prefix of its own under STATE_DIR, both ended afterwards.
# The run's own prefix and screen are left as they are.
#   on_8bit_screen.sh STATE_DIR PROGRAM [ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
state=$1; shift
unset CDTOOLS_WINE_READY CDTOOLS_XVFB_PID WINEPREFIX
trap wine_env_down EXIT
trap 'exit 130' INT TERM
wine_env_up "$state" --depth 8 >&2
wine "$@"
