#!/usr/bin/env bash
# Runs of scripts/with-wine.sh on one build folder at once: while one holds
# the folder, a second refuses (lock timeout 0) or gives up after its
# timeout without touching the first one's prefix, a third waits and runs
# once the first has ended, a run nested in another refuses; and afterwards
# nothing any of them started still runs.
#   tests/wine_env_lock_test.sh [TEMPLATE]
# TEMPLATE: a ready template prefix to copy instead of making one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seed=${1:-}
work=$(mktemp -d)
build=$work/build
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The runs, and everything they start, carry a mark in their environment
# (this script does not), so what they leave running can be found by it.
mark="CDTOOLS_LOCK_TEST_MARK=$work"
marked() {
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        if grep -qzxF "$mark" "/proc/$pid/environ" 2>/dev/null; then
            echo "$pid"
        fi
    done
}

cleanup() {
    local pid
    touch "$work/release"
    for pid in $(marked); do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Runs with-wine.sh as from a fresh shell, whatever Wine run this test is in.
with_wine() {
    env -u WINEPREFIX -u CDTOOLS_WINE_READY -u DISPLAY -u CDTOOLS_USE_DISPLAY "$mark" \
        "$root/scripts/with-wine.sh" "$build" "$@"
}

wait_for_file() {
    local file=$1 tries=$2
    while [ ! -e "$file" ] && [ "$tries" -gt 0 ]; do
        sleep 0.5
        tries=$((tries - 1))
    done
    [ -e "$file" ]
}

mkdir -p "$build/wine"
if [ -n "$seed" ] && [ -f "$seed/.ready" ]; then
    cp -a "$seed" "$build/wine/template"
fi

# The first run: marks its prefix, then holds the folder until released.
with_wine bash -c '
    touch "$WINEPREFIX/drive_c/first-run"
    touch "$1/first-started"
    while [ ! -e "$1/release" ]; do sleep 0.2; done
    [ -e "$WINEPREFIX/drive_c/first-run" ] || { echo "first: prefix replaced"; exit 3; }
    wine cmd /c echo first-wine </dev/null
' first "$work" >"$work/first.out" 2>&1 &
first=$!
wait_for_file "$work/first-started" 240 || fail "the first run did not start: $(cat "$work/first.out")"

# Refused at once, then after a timeout; neither runs its command.
status=0
CDTOOLS_WINE_LOCK_TIMEOUT=0 with_wine echo refused-ran >"$work/refused.out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a second run with timeout 0 was not refused"
grep -q "in use by another run (pid .*with-wine.sh" "$work/refused.out" ||
    fail "no message naming the run in the way: $(cat "$work/refused.out")"
grep -q refused-ran "$work/refused.out" && fail "the refused run ran its command"

status=0
CDTOOLS_WINE_LOCK_TIMEOUT=1 with_wine echo late-ran >"$work/late.out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a second run with timeout 1 did not give up"
grep -q "giving up" "$work/late.out" || fail "no message on giving up: $(cat "$work/late.out")"
grep -q late-ran "$work/late.out" && fail "the run that gave up ran its command"

# A run nested in the first refuses instead of waiting for its own parent.
status=0
env "$mark" CDTOOLS_WINE_READY=1 WINEPREFIX="$(cd "$build" && pwd)/wine/prefix" \
    "$root/scripts/with-wine.sh" "$build" echo nested-ran >"$work/nested.out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a nested run was not refused"
grep -q "already inside" "$work/nested.out" || fail "no message for the nested run: $(cat "$work/nested.out")"

# The waiter: must not start before the first ends, then runs whole.
with_wine bash -c 'echo waiter-ran; wine cmd /c echo waiter-wine </dev/null' >"$work/waiter.out" 2>&1 &
waiter=$!
sleep 3
kill -0 "$waiter" 2>/dev/null || fail "the waiter did not wait: $(cat "$work/waiter.out")"
grep -q "waiting up to" "$work/waiter.out" || fail "the waiter said nothing: $(cat "$work/waiter.out")"
grep -q waiter-ran "$work/waiter.out" && fail "the waiter ran while the first held the folder"

touch "$work/release"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the first run ended with $status: $(cat "$work/first.out")"
grep -q first-wine "$work/first.out" || fail "the first run's program did not run: $(cat "$work/first.out")"
status=0
wait "$waiter" || status=$?
[ "$status" -eq 0 ] || fail "the waiter ended with $status: $(cat "$work/waiter.out")"
grep -q waiter-wine "$work/waiter.out" || fail "the waiter's program did not run: $(cat "$work/waiter.out")"

# Nothing left: no wineserver, Wine service or Xvfb of any of the runs.
tries=20
while [ -n "$(marked)" ] && [ "$tries" -gt 0 ]; do
    sleep 0.5
    tries=$((tries - 1))
done
left=$(marked)
if [ -n "$left" ]; then
    fail "left running: $(for pid in $left; do tr '\0' ' ' <"/proc/$pid/cmdline"; echo; done)"
fi

[ "$failures" -eq 0 ] && echo "all runs refused, gave up, waited or ran as they should"
exit $((failures > 0))
