#!/usr/bin/env bash
# Runs one command inside a private Wine prefix and Xvfb screen belonging to
# BUILD_DIR, and ends both afterwards:  scripts/with-wine.sh BUILD_DIR CMD...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
build=$1; shift
trap wine_env_down EXIT
trap 'exit 130' INT TERM
wine_env_up "$build"
"$@"
