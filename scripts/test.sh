#!/usr/bin/env bash
# The one test command: installs what is missing, builds every preset and runs
# every test (host, host with sanitizers, fuzz smoke runs, and the Windows
# build under Wine on a private prefix and screen, which it ends afterwards).
# scripts/test.sh [-j N]: N jobs at a time for building and for the tests
# (CDTOOLS_JOBS when not given; every processor by default). The Windows
# tests run at most 4 at a time: more Wine processes only wait on each other.
set -euo pipefail
jobs=${CDTOOLS_JOBS:-}
while [ $# -gt 0 ]; do
    case $1 in
        -j) jobs=${2:-}; shift 2 || { echo "test.sh: -j needs a number" >&2; exit 2; } ;;
        -j*) jobs=${1#-j}; shift ;;
        *) echo "usage: scripts/test.sh [-j N]" >&2; exit 2 ;;
    esac
done
if [ -n "$jobs" ] && ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "test.sh: the job count must be a whole number from 1, not \"$jobs\"" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/wine-env.sh

bash scripts/setup.sh
jobs=${jobs:-$(nproc)}
wine_jobs=$((jobs < 4 ? jobs : 4))

step() { printf '\n=== %s\n' "$*"; }

for preset in host host-sanitize fuzz; do
    step "$preset: build and test"
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" -j "$jobs"
    ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" --timeout 300
done

step "windows: build"
cmake --preset windows >/dev/null
cmake --build build/windows -j "$jobs"

step "windows: tests under Wine"
if ! wine_env_native_i386 && [ "${CDTOOLS_WINE_EMULATED:-0}" != 1 ]; then
    # Under emulation each Wine process takes about a minute of processor
    # time to start, so the tier would not end in any sane time.
    echo "windows: tests under Wine SKIPPED: this kernel does not run 32-bit programs itself" \
         "(Wine's loader would run under qemu-i386; CDTOOLS_WINE_EMULATED=1 runs them so, very slowly)"
    exit 0
fi
trap wine_env_down EXIT
trap 'exit 130' INT TERM
wine_env_up build/windows
# The processor test compares the DLL's measurement with the kernel's TSC rate
# where the kernel tells it; without it the test only checks a sane range.
tsc=$(dmesg 2>/dev/null | sed -nE 's/.*tsc: Detected ([0-9.]+) MHz.*/\1/p' | tail -1 || true)
[ -n "$tsc" ] && export CDTOOLS_HOST_MHZ=$tsc
mkdir -p build/windows/artifacts
ctest --test-dir build/windows --output-on-failure -j "$wine_jobs" --timeout 300
