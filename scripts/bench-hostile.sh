#!/usr/bin/env bash
# The disc kit handed hostile or careless input: for each case, the optimised
# tapdisc's exit status, wall time and peak memory (GNU time's maximum
# resident set), and whether anything outside its folders changed (a
# checksum of the work tree, taken before and after, outside the output
# folder). Not part of the tests; the limits themselves are tested.
#
#   scripts/bench-hostile.sh [WORK_DIR]
#
# Needs about 3 GB free in WORK_DIR (default: a fresh folder under /tmp,
# removed afterwards) for the 700 MB cases. Prints one Markdown table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cd "$root"
source "$here/bench-kit.sh"
bench_setup bench-hostile "$@"

# A product's folder: the launcher, an installer, the starter's picture and a
# description naming them, with `$2` added to it.
product() {
    local dir=$1 extra=$2
    product_base "$dir"
    kit_program "$dir/setup.exe"
    cat >"$dir/disc.toml" <<EOF
label = "BENCH"
product = "Bench"
registry_key = '.DEFAULT\\Software\\Bench'
value_name = "ProgramPath"
installer = "setup.exe"
picture = "splash.bmp"
programs = "bin"
$extra
EOF
}

# A checksum of every entry below the work folder, links as links (files of
# more than 1 GB by size and time), but for the folder `$1` that the command
# may write.
tree_sum() {
    python3 - "$work" "$1" <<'EOF'
import hashlib, os, sys
root, skip = sys.argv[1], os.path.join(sys.argv[1], sys.argv[2])
total = hashlib.sha1()
for folder, dirs, files in os.walk(root):
    dirs[:] = sorted(d for d in dirs if os.path.join(folder, d) != skip)
    for name in sorted(dirs + files):
        path = os.path.join(folder, name)
        info = os.lstat(path)
        total.update(path.encode("utf-8", "surrogateescape"))
        if os.path.islink(path):
            total.update(os.readlink(path).encode("utf-8", "surrogateescape"))
        elif os.path.isfile(path) and info.st_size > 1 << 30:
            total.update(f"{info.st_size} {info.st_mtime_ns}".encode())
        elif os.path.isfile(path):
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    total.update(block)
print(total.hexdigest())
EOF
}

rows=()
# measure NAME OUT_FOLDER EXPECTED_STATUS COMMAND...
measure() {
    local name=$1 outside=$2 expected=$3
    shift 3
    local before after status stats
    before=$(tree_sum "$outside")
    set +e
    /usr/bin/time -f '%e %M' "$@" >/dev/null 2>"$errors"
    status=$?
    set -e
    # GNU time writes its line last on the error output.
    stats=$(tail -n 1 "$errors")
    # The first reason given, shortened.
    local said
    said=$(grep -m 1 -v '^[0-9.]* [0-9]*$' "$errors" | sed "s|$work/||g" | sed 's/^tapdisc [a-z]*: //; s/|/\\|/g' | cut -c 1-110 || true)
    after=$(tree_sum "$outside")
    local seconds=${stats% *} kb=${stats#* }
    local unchanged=yes
    [ "$before" = "$after" ] || unchanged=NO
    local result=met
    [ "$status" -eq "$expected" ] && [ "$unchanged" = yes ] || result="NOT met"
    rows+=("| $name | exit $status, ${seconds} s, $(awk "BEGIN { printf \"%.1f\", $kb / 1024 }") MB peak${said:+: $said} | outside unchanged: $unchanged | exit $expected, nothing outside written | $result |")
}

# The issue's crafted image: Joliet folder names patched to ".." five deep.
mkdir -p "$work/crafted/src/qq/qq/qq/qq/qq"
echo "overwritten?" >"$work/crafted/src/qq/qq/qq/qq/qq/keep.txt"
xorriso -as mkisofs -quiet -iso-level 1 -J -input-charset UTF-8 -V DISC -o "$work/crafted/clean.iso" "$work/crafted/src" 2>/dev/null
python3 - "$work/crafted/clean.iso" "$work/crafted/hostile.iso" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
name = b"\x04" + "qq".encode("utf-16-be")
at = data.find(name)
while at >= 0:
    if data[at - 32] == 38:  # a directory record of this name's length
        data[at + 1:at + 5] = "..".encode("utf-16-be")
    at = data.find(name, at + 1)
open(sys.argv[2], "wb").write(data)
EOF
mkdir -p "$work/victim/a/b/c/d/e"
echo "the author's own" >"$work/victim/keep.txt"
measure "tapdisc extract, Joliet folders named .. five deep (refused)" victim/a/b/c/d/e/walk 1 \
    "$tapdisc" extract "$work/crafted/hostile.iso" "$work/victim/a/b/c/d/e/walk"

# 700 MB in one file: the build's read-back and the extraction stream it.
product "$work/big" 'extras = ["big.bin"]'
head -c 700000000 /dev/urandom >"$work/big/big.bin"
measure "tapdisc build, a 700 MB extra: folder, image, read-back compared" big/out 0 \
    "$tapdisc" build "$work/big/disc.toml"
measure "tapdisc extract, that image (700 MB file)" extracted 0 \
    "$tapdisc" extract "$work/big/out/bench.iso" "$work/extracted"
rm -rf "$work/big" "$work/extracted"

product "$work/root" 'installer = "/"
program = "usr/bin/true"'
sed -i '0,/^installer = "setup.exe"$/{/^installer = "setup.exe"$/d}' "$work/root/disc.toml"
measure 'tapdisc build, installer = "/" (refused while listing)' root/out 1 "$tapdisc" build "$work/root/disc.toml"

product "$work/loops" 'program = "setup.exe"'
sed -i 's/^installer = "setup.exe"$/installer = "inst"/' "$work/loops/disc.toml"
mkdir -p "$work/loops/inst"
cp "$work/loops/setup.exe" "$work/loops/inst/"
for i in 1 2 3 4 5 6; do ln -s . "$work/loops/inst/loop$i"; done
measure "tapdisc build, six links to . in the installer folder (refused)" loops/out 1 "$tapdisc" build "$work/loops/disc.toml"

product "$work/fifo" ''
rm "$work/fifo/setup.exe"
mkfifo "$work/fifo/setup.exe"
measure "tapdisc build, a FIFO as the installer (refused)" fifo/out 1 "$tapdisc" build "$work/fifo/disc.toml"

product "$work/sparse" 'extras = ["huge.bin"]'
truncate -s 9G "$work/sparse/huge.bin"
measure "tapdisc build, a 9 GB (sparse) extra (refused)" sparse/out 1 "$tapdisc" build "$work/sparse/disc.toml"
rm -rf "$work/sparse"

dotted() {
    python3 -c "import sys; sys.stdout.write('.'.join(['a'] * int(sys.argv[1])) + ' = 1\n')" "$1"
}
product "$work/keys40" "$(dotted 40000)"
measure "tapdisc build, a dotted key of 40,000 parts, 80 KB (refused)" keys40/out 1 "$tapdisc" build "$work/keys40/disc.toml"
product "$work/keys30" "$(dotted 30000)"
measure "tapdisc build, a dotted key of 30,000 parts, 60 KB (refused)" keys30/out 1 "$tapdisc" build "$work/keys30/disc.toml"
product "$work/nested" "x = $(printf '[%.0s' $(seq 30000))"
measure "tapdisc build, 30,000 open lists (refused)" nested/out 1 "$tapdisc" build "$work/nested/disc.toml"

# Memory bounded before allocation. A 2 KB progressive JPEG claiming
# 32000 x 16000 pixels, asked for at 640 x 480: its coefficients would be
# held at full size.
mkdir -p "$work/jpeg"
convert -size 16x16 xc:gray50 -interlace JPEG "$work/jpeg/small.jpg"
python3 - "$work/jpeg/small.jpg" "$work/jpeg/claims.jpg" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"\xff\xc2")
assert at > 0, "no progressive frame"
data[at + 5:at + 9] = (16000).to_bytes(2, "big") + (32000).to_bytes(2, "big")
open(sys.argv[2], "wb").write(data)
EOF
measure "tapdisc picture, a 2 KB progressive JPEG claiming 32000 x 16000, --size 640x480 (refused)" jpeg/out.bmp 1 \
    "$tapdisc" picture --size 640x480 "$work/jpeg/claims.jpg" "$work/jpeg/out.bmp"

product "$work/bigsize" 'picture_size = [8192, 8192]'
measure "tapdisc build, picture_size = [8192, 8192], twice the pixel limit (refused)" bigsize/out 1 \
    "$tapdisc" build "$work/bigsize/disc.toml"

# A 700 MB tapstart.txt of one line: the check reads the first 1 MB.
mkdir -p "$work/params"
head -c 700000000 /dev/zero | tr '\0' 'a' >"$work/params/tapstart.txt"
measure "tapdisc check, a 700 MB tapstart.txt of one line (refused: it runs past the 1 MB read)" params/none 1 \
    "$tapdisc" check "$work/params"
rm -rf "$work/params"

# 200,000 empty files under long paths in an image of a few MB: the paths
# are counted before they are kept.
python3 - "$work/many/src" <<'EOF'
import os, sys
root = sys.argv[1]
deep = os.path.join(root, *(["d" * 60] * 6))
for folder in range(200):
    here = os.path.join(deep, "f%03d" % folder)
    os.makedirs(here)
    for i in range(1000):
        open(os.path.join(here, "e%04d" % i), "w").close()
EOF
xorriso -as mkisofs -quiet -J -joliet-long -input-charset UTF-8 -V MANY -o "$work/many/many.iso" "$work/many/src" 2>/dev/null
rm -rf "$work/many/src"
measure "tapdisc extract, $(( $(stat -c %s "$work/many/many.iso") / 1000000 )) MB image of 200,000 empty files under long paths (refused)" \
    many/out 1 "$tapdisc" extract "$work/many/many.iso" "$work/many/out"
rm -rf "$work/many"

echo "Taken $(date -u '+%Y-%m-%d %H:%M UTC') at commit $(git rev-parse --short HEAD), the release build, on $(nproc) logical processors (load average $(cut -d' ' -f1-3 /proc/loadavg))."
echo
echo "| what | figure | check | goal | result |"
echo "| --- | --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
