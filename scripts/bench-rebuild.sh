#!/usr/bin/env bash
# A first build and rebuilds of one disc with many files (not part of the
# tests): the optimised tapdisc's wall time and peak memory (GNU time's
# maximum resident set) for a first build into a fresh folder, a rebuild
# after one file of the installer changed, the same once more, and a rebuild
# with nothing changed; with how many files of the disc folder each wrote
# (new inode numbers) and whether the folder then holds exactly the sources.
# With BASE_TAPDISC set to another tapdisc (an older build of the kit), its
# first build and one-file rebuild are measured beside, on the same files.
#
#   scripts/bench-rebuild.sh [WORK_DIR] [FILES ...]    (default 2000 20000 97000)
#
# The installer folder holds FILES files of 1,000 random bytes, 500 to a
# folder. Each build waits three seconds after the files it reads last
# changed, as an author's rebuild does (a file changed within two seconds of
# a build is read and hashed rather than taken by its times). Needs about
# 0.3 GB free in WORK_DIR per 100,000 files (default: a fresh folder under
# /tmp, removed afterwards). Prints one Markdown table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
source "$here/bench-kit.sh"
bench_setup bench-rebuild "${@:1:1}"
counts=("${@:2}")
[ ${#counts[@]} -gt 0 ] || counts=(2000 20000 97000)

# product DIR FILES: a description, its picture and programs, and an
# installer folder of FILES files.
product() {
    local dir=$1 files=$2
    product_base "$dir"
    mkdir -p "$dir/inst"
    kit_program "$dir/inst/setup.exe"
    python3 - "$dir/inst" "$files" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count - 1):
    folder = os.path.join(root, "d%03d" % (i // 500))
    if i % 500 == 0:
        os.makedirs(folder)
    with open(os.path.join(folder, "f%05d.bin" % i), "wb") as f:
        f.write(os.urandom(1000))
PY
    cat >"$dir/disc.toml" <<TOML
label = "BENCH"
product = "Bench"
registry_key = '.DEFAULT\\Software\\Bench'
value_name = "ProgramPath"
installer = "inst"
program = "setup.exe"
picture = "splash.bmp"
programs = "bin"
inspector = false
TOML
}

# Every file below the disc folder with its inode number and birth time (a
# file written afresh is another file, even where it takes a freed number).
inodes() { (cd "$1" && find . -type f -print0 | xargs -0 -r stat -c '%i %.9W %n') | LC_ALL=C sort; }

# run TOOL DIR: one build, its "seconds, MB peak" in $took and the count of
# disc files it wrote in $wrote; stops the benchmark if it fails or leaves
# the folder other than the sources.
run() {
    local tool=$1 dir=$2 before after stats
    before=$( [ -d "$dir/out/disc" ] && inodes "$dir/out/disc" || true)
    if ! /usr/bin/time -f '%e %M' "$tool" build "$dir/disc.toml" >/dev/null 2>"$errors"; then
        cat "$errors" >&2
        exit 1
    fi
    stats=$(tail -n 1 "$errors")
    after=$(inodes "$dir/out/disc")
    wrote=$(LC_ALL=C comm -13 <(printf '%s\n' "$before" | sed '/^$/d') <(printf '%s\n' "$after") | wc -l)
    took="${stats% *} s, $(awk "BEGIN { printf \"%.0f\", ${stats#* } / 1024 }") MB"
    if ! diff -r -q "$dir/inst" "$dir/out/disc/inst" >/dev/null; then
        echo "bench-rebuild: $dir/out/disc/inst differs from $dir/inst after a build" >&2
        exit 1
    fi
}

# One installer file changed to other bytes of another size.
change() { head -c 1200 /dev/urandom >"$1/inst/d000/f0000$2.bin"; }

rows=()
for count in "${counts[@]}"; do
    dir=$work/p$count
    product "$dir" "$count"
    sleep 3
    run "$tapdisc" "$dir"
    first=$took
    sleep 3
    change "$dir" 1
    sleep 3
    run "$tapdisc" "$dir"
    one="$took, $wrote written"
    change "$dir" 2
    sleep 3
    run "$tapdisc" "$dir"
    again="$took, $wrote written"
    sleep 3
    run "$tapdisc" "$dir"
    same="$took, $wrote written"
    base="-"
    if [ -n "${BASE_TAPDISC:-}" ]; then
        rm -rf "$dir/out"
        sleep 3
        run "$BASE_TAPDISC" "$dir"
        basefirst=$took
        change "$dir" 3
        sleep 3
        run "$BASE_TAPDISC" "$dir"
        base="first build $basefirst; one-file rebuild $took, $wrote written"
        # What the removal of the folder alone takes.
        cp -a "$dir/out/disc" "$dir/disc.copy"
        sync
        start=$(date +%s.%N)
        rm -rf "$dir/disc.copy"
        base="$base; rm -rf of the folder $(awk "BEGIN { printf \"%.2f\", $(date +%s.%N) - $start }") s"
    fi
    rows+=("| $count | $first | $one | $again | $same | $base |")
    rm -rf "$dir"
done

echo "Taken $(date -u '+%Y-%m-%d %H:%M UTC') at commit $(git rev-parse --short HEAD), the release build, on $(nproc) logical processors (load average $(cut -d' ' -f1-3 /proc/loadavg))."
echo
echo "| files | first build | one file changed | another file changed | nothing changed | before, BASE_TAPDISC |"
echo "| --- | --- | --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
