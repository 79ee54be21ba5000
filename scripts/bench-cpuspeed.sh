#!/usr/bin/env bash
# Benchmarks cpuinf32.dll's cpuspeed(0) under Wine against the frequency that
# Linux reports for the same processor:
#   scripts/bench-cpuspeed.sh [BUILD_DIR] [RUNS] [CALLS]
# BUILD_DIR defaults to build/windows (configured as the Windows preset if it
# does not exist yet); RUNS separate program starts of CALLS calls each.
# Goals: one call takes at most 20 ms and is within 0.5 % of the reference.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build/windows}
runs=${2:-5}
calls=${3:-10}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target cpuinf32 cpuspeed_bench >/dev/null

# The reference: the kernel's own time-stamp counter rate where it tells it
# (calibrated at boot, or known from the processor or hypervisor), otherwise
# /proc/cpuinfo's "cpu MHz". The DLL measures the time-stamp counter, so the
# TSC rate is the right yardstick; "cpu MHz" is that rate only on processors
# without frequency scaling or on a VM (where it is the nominal TSC rate), and
# the current, possibly scaled, clock elsewhere.
reference='' source=''
if line=$(dmesg 2>/dev/null | grep -E 'tsc: Refined TSC clocksource calibration: ' | tail -1) && [ -n "$line" ]; then
    reference=$(sed -E 's/.*calibration: ([0-9.]+) MHz.*/\1/' <<<"$line")
    source="kernel's refined TSC calibration (dmesg)"
elif line=$(dmesg 2>/dev/null | grep -E 'tsc: Detected [0-9.]+ MHz' | tail -1) && [ -n "$line" ]; then
    reference=$(sed -E 's/.*Detected ([0-9.]+) MHz.*/\1/' <<<"$line")
    source="kernel's TSC rate found at boot (dmesg \"tsc: Detected\")"
elif [ -r /sys/devices/system/cpu/cpu0/tsc_freq_khz ]; then
    reference=$(awk '{ printf "%.3f", $1 / 1000 }' /sys/devices/system/cpu/cpu0/tsc_freq_khz)
    source="/sys/devices/system/cpu/cpu0/tsc_freq_khz"
else
    reference=$(awk -F: '/^cpu MHz/ { gsub(/ /, "", $2); print $2; exit }' /proc/cpuinfo)
    source="/proc/cpuinfo \"cpu MHz\" (the current clock; may differ from the TSC rate under frequency scaling)"
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT
bench="$root/$build/bin/cpuspeed_bench.exe"
scripts/with-wine.sh "$build" bash -c '
    for run in $(seq "$1"); do
        echo "--- run $run"
        wine "$2" "$3" </dev/null
    done' bench "$runs" "$bench" "$calls" >"$out" 2>&1
cat "$out"

echo
echo "reference: $reference MHz, from the $source"
awk -v ref="$reference" '
    BEGIN { n = 0 }
    { sub(/\r$/, "") }
    /^call / {
        if (!match($0, /[0-9.]+ ms/)) next
        t[n] = substr($0, RSTART, RLENGTH - 3) + 0
        if (!match($0, /ticks [0-9]+ +[0-9.]+ MHz/)) next
        split(substr($0, RSTART, RLENGTH), f, / +/)
        m[n] = f[3] + 0
        n++
    }
    END {
        if (n == 0) { print "no measurements"; exit 1 }
        worstTime = 0; worstDev = 0
        for (i = 0; i < n; i++) {
            if (t[i] > worstTime) worstTime = t[i]
            dev = ref > 0 ? (m[i] - ref) / ref * 100 : 0
            if (dev < 0) dev = -dev
            if (dev > worstDev) worstDev = dev
            sum += m[i]
        }
        printf "calls: %d   mean %.3f MHz   worst deviation %.4f %%   slowest call %.3f ms\n", n, sum / n, worstDev, worstTime
        printf "goal (<= 20 ms, within 0.5 %%): %s\n", (worstTime <= 20 && worstDev <= 0.5) ? "met" : "MISSED"
    }' "$out"
