#!/usr/bin/env bash
# The benchmark command (not part of the tests): builds what it measures,
# runs every benchmark and prints one table, which it also writes, with the
# machine it ran on, to build/bench/benchmarks.md:
#   scripts/bench.sh [RUNS]
# Each figure is the median of RUNS runs (at least 15, the default); each
# ratio is the median of three repeats, given with their spread.
# - start-up under Wine (Tapstart.exe, Kestrix.exe), each against its floor,
#   a C program drawing the same window and doing nothing else, in the same
#   run, alternating; the floors also against a minimal C dialog, for
#   context: tests/bench/startup_bench.cpp;
# - the splash picture loader and the parameter file reader on the host:
#   tests/bench/splash_load_bench.cpp, tests/bench/parameter_line_bench.cpp;
# - tapdisc picture's conversion against pngquant's (and ImageMagick's) on the
#   same pictures, judged by PSNR, SSIM, butteraugli and contour bands: 37
#   photographs and artworks from five Debian wallpaper packages, which this
#   script installs, the demo splash, a title and a setup window drawn here
#   and ten the benchmark draws (skin, skies, a dark vignette, a studio
#   backdrop, out-of-focus lights, gradients): tests/bench/picture_bench.cpp,
#   which also measures picture_size's reduction against a Lanczos
#   reference; and the release tapdisc picture's time and peak memory on
#   hostile pictures and at its limits;
# - the shipped files' sizes and imported DLLs.
# The Wine prefix and screen are private (under build/bench/wine) and ended
# afterwards, so the command can run while the tests run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-15}
if ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 15 ]; then
    echo "usage: scripts/bench.sh [RUNS]   (RUNS at least 15)" >&2
    exit 2
fi

bash scripts/setup.sh
# The picture benchmark's yardstick and pictures, for the benchmark only.
bench_pkgs=(pngquant butteraugli mate-backgrounds lomiri-wallpapers lomiri-wallpapers-16.04 lomiri-wallpapers-20.04
    ukui-wallpapers)
missing=()
for p in "${bench_pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${missing[*]}; run as root: apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
out=build/bench
mkdir -p "$out"
rows=$out/rows.tsv details=$out/details.txt
: >"$rows"
: >"$details"

step() { printf '\n=== %s\n' "$*" >&2; }
# Keeps the ROW lines of a benchmark's output for the table, the rest as detail.
collect() {
    local line
    while IFS= read -r line; do
        line=${line%$'\r'}
        case "$line" in
            ROW$'\t'*) printf '%s\n' "${line#ROW$'\t'}" >>"$rows" ;;
            *) printf '%s\n' "$line" >>"$details" ;;
        esac
        printf '%s\n' "$line" >&2
    done
}

step "build"
cmake --preset host >/dev/null
cmake --build build/host -j "$jobs" --target splash_load_bench parameter_line_bench picture_bench >/dev/null
cmake --preset windows >/dev/null
cmake --build build/windows -j "$jobs" --target Kestrix Tapstart cpuinf32 startup_bench startup_baseline \
    kestrix_floor tapstart_floor >/dev/null

step "start-up under Wine ($runs runs)"
scripts/with-wine.sh "$out" bash -c 'wine "$1" "$2" </dev/null 2>/dev/null' bench \
    build/windows/bin/startup_bench.exe "$runs" | collect

step "splash picture loader (host, $runs runs)"
build/host/bin/splash_load_bench "$runs" | collect
step "parameter file reader (host, $runs runs)"
build/host/bin/parameter_line_bench "$runs" | collect

step "picture conversion against pngquant (host, $runs runs)"
mkdir -p "$out/picture"
python3 demo/disc.py splash demo/disc.toml "$out/picture/demo-splash.bmp"
pictures=("demo splash=$out/picture/demo-splash.bmp")
for name in Aqua Blinds Dune FreshFlower Garden GreenMeadow LadyBird RainDrops Storm TwoWings Wood YellowFlower; do
    pictures+=("$name (photograph)=/usr/share/backgrounds/mate/nature/$name.jpg")
done
pictures+=("Elephants (painting)=/usr/share/backgrounds/mate/abstract/Elephants.jpg"
    "GreenTraditional (artwork)=/usr/share/backgrounds/mate/desktop/GreenTraditional.jpg"
    "Float-into-MATE (artwork)=/usr/share/backgrounds/mate/desktop/Float-into-MATE.png")
for name in Cold Warm Radioactive Dark; do
    pictures+=("Ubuntu-Mate-$name (artwork)=/usr/share/backgrounds/mate/desktop/Ubuntu-Mate-$name-no-logo.png")
done
pictures+=("lomiri-default-background (artwork)=/usr/share/backgrounds/lomiri-default-background.png")
for name in Bridge_by_Sander_Klootwijk Dragonfly_by_Bolly Picture_0B_by_freespace Wine_by_Jakkub_Mede \
    sunset_by_Aitzol_Berasategi friends_by_Aitzol_Berasategi life_by_Aitzol_Berasategi Kleiber_by_Lukas_Baubkus \
    the-mouse rhythm firstgeneration; do
    pictures+=("${name%%_by_*} (photograph)=/usr/share/backgrounds/$name.jpg")
done
for name in umang_by_Abhishek_Mudgal.jpg Fossa_by_Jasper_Roks.jpg Infinite-Sea_by_Aury88.jpg fluent-color.png calla.png \
    goldfish.png; do
    base=${name%.*}
    pictures+=("${base%%_by_*} (artwork)=/usr/share/backgrounds/$name")
done
# A title with a logo and small text on a gradient, and a setup program's
# window: flat colours, hard edges, anti-aliased text.
/usr/bin/convert -size 640x480 gradient:'#0f2547-#2d6a9f' \( -size 640x480 radial-gradient:'#ffffff30-#00000000' \) \
    -compose over -composite -fill '#f2b134' -draw 'circle 150,170 150,90' \
    -fill '#ffffff' -draw 'roundrectangle 250,110 560,230 18,18' \
    -font DejaVu-Sans-Bold -pointsize 58 -fill '#0f2547' -annotate +268+195 'Tapstart' \
    -font DejaVu-Sans -pointsize 30 -fill white -annotate +60+320 'Install the product' \
    -pointsize 20 -fill '#d8e4f0' -annotate +60+360 'Read me first  ·  Browse the disc  ·  Exit' \
    -pointsize 13 -fill '#a8bcd0' -annotate +60+440 'Version 4.2, 2027. All rights reserved.' "PNG24:$out/picture/logo.png"
/usr/bin/convert -size 640x480 xc:'#f0f0f0' -fill '#2b579a' -draw 'rectangle 0,0 639,30' \
    -font DejaVu-Sans -pointsize 14 -fill white -annotate +10+20 'Setup - Product 4.2' \
    -fill '#ffffff' -stroke '#adadad' -draw 'rectangle 20,50 619,400' -stroke none \
    -fill '#1e1e1e' -pointsize 18 -annotate +40+85 'Choose the components to install' \
    -pointsize 13 -fill '#333333' -annotate +60+125 'Program files (42 MB)' -annotate +60+155 'Documentation (8 MB)' \
    -annotate +60+185 'Sample projects (120 MB)' \
    -fill white -stroke '#555555' -draw 'rectangle 40,113 52,125' -draw 'rectangle 40,143 52,155' \
    -draw 'rectangle 40,173 52,185' -stroke none -fill '#2b579a' -draw 'rectangle 43,116 49,122' \
    -draw 'rectangle 43,146 49,152' -fill '#e6e6e6' -stroke '#adadad' -draw 'rectangle 40,220 600,244' -stroke none \
    -fill '#06b025' -draw 'rectangle 41,221 380,243' \( -size 560x80 gradient:'#ffffff-#dde6f3' \) -geometry +40+290 -composite \
    -fill '#e1e1e1' -stroke '#adadad' -draw 'roundrectangle 400,430 500,460 3,3' -draw 'roundrectangle 515,430 615,460 3,3' \
    -stroke none -fill black -annotate +428+450 '< Back' -annotate +540+450 'Next >' "PNG24:$out/picture/window.png"
pictures+=("title with logo and text (drawn)=$out/picture/logo.png" "setup window (screenshot-like)=$out/picture/window.png")
build/host/bin/picture_bench "$runs" "$out/picture" "${pictures[@]}" | collect

step "picture conversion at its limits (release tapdisc)"
cmake --preset release >/dev/null
cmake --build build/release -j "$jobs" --target tapdisc >/dev/null
limits=$out/picture-limits
rm -rf "$limits"
mkdir -p "$limits"
python3 - "$limits" <<'PY'
import os, struct, sys, zlib
out = sys.argv[1]
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
def png(name, w, h, idat):
    open(os.path.join(out, name), "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                                             + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
rows = zlib.compress(os.urandom(70000), 0)[:65000]
png("claims-8192x8192.png", 8192, 8192, rows)
png("claims-8192x4096.png", 8192, 4096, rows)
def rle(name, w, h, runs):
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(runs), 2835, 2835, 0, 0)
    off = 14 + 40 + 1024
    open(os.path.join(out, name), "wb").write(struct.pack("<2sIHHI", b"BM", off + len(runs), 0, 0, off) + header + bytes(1024) + runs)
rle("runs-8192x8192.bmp", 8192, 8192, b"\xff\x01" * 500 + b"\x00\x01")
rle("runs-8192x4096.bmp", 8192, 4096, b"\xff\x01" * 500 + b"\x00\x01")
PY
mkfifo "$limits/fifo.png"
# The largest picture converted: 8192 x 4096, a gradient with noise (many colours).
/usr/bin/convert -size 8192x4096 gradient:'#204080-#f0c060' -attenuate 0.3 +noise Uniform -depth 8 "PNG24:$limits/largest.png"
/usr/bin/convert "$limits/largest.png" -quality 90 "$limits/largest.jpg"
# The most colours: random noise of that size, millions of distinct colours.
/usr/bin/convert -size 8192x4096 xc: +noise Random -depth 8 "PNG24:$limits/noise.png"
# One row: the case, its goal, the most memory it may take (KB), the exit
# status it must give, and tapdisc picture's arguments before OUT.
limit_row() {
    local what=$1 goal=$2 most=$3 want=$4
    shift 4
    local status seconds kb why verdict=missed
    /usr/bin/time -o "$limits/time" -f '%x %e %M' build/release/bin/tapdisc picture "$@" "$limits/out.bmp" \
        >/dev/null 2>"$limits/why" || true
    read -r status seconds kb < <(tail -1 "$limits/time")
    why=$(sed 's/^tapdisc picture: //' "$limits/why" | head -1 | cut -c1-120)
    [ "$status" = "$want" ] && [ "$kb" -le "$most" ] && verdict=met
    printf 'tapdisc picture, %s\texit %s, %s s, %s MB peak%s\t-\t-\t%s\t%s\n' "$what" "$status" "$seconds" \
        "$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')" "${why:+: $why}" "$goal" "$verdict" >>"$rows"
}
limit_row "/dev/zero (refused)" "refused, <= 16 MB" 16384 1 /dev/zero
limit_row "a FIFO no one writes to (refused)" "refused, <= 16 MB" 16384 1 "$limits/fifo.png"
limit_row "a 65 KB PNG of 8192 x 8192 (refused)" "refused, <= 16 MB" 16384 1 "$limits/claims-8192x8192.png"
limit_row "a 65 KB PNG of 8192 x 4096 (refused)" "refused, <= 16 MB" 16384 1 "$limits/claims-8192x4096.png"
limit_row "a 1 KB run-length BMP of 8192 x 8192 (refused)" "refused, <= 16 MB" 16384 1 "$limits/runs-8192x8192.bmp"
limit_row "a 1 KB run-length BMP of 8192 x 4096 (refused)" "refused, <= 16 MB" 16384 1 "$limits/runs-8192x4096.bmp"
limit_row "the largest picture read, a PNG of 8192 x 4096 with noise ($(($(stat -c %s "$limits/largest.png") >> 20)) MB)" \
    "converted, <= 16 bytes a pixel (512 MB)" 524288 0 "$limits/largest.png"
limit_row "the same as a JPEG ($(($(stat -c %s "$limits/largest.jpg") >> 10)) KB)" \
    "converted, <= 16 bytes a pixel (512 MB)" 524288 0 "$limits/largest.jpg"
limit_row "random noise of 8192 x 4096 ($(($(stat -c %s "$limits/noise.png") >> 20)) MB)" \
    "converted, <= 16 bytes a pixel and the file (612 MB)" 626688 0 "$limits/noise.png"
limit_row "that JPEG at --size 640x480 (decoded at a quarter)" "converted, <= 64 MB" 65536 0 \
    --size 640x480 "$limits/largest.jpg"

step "shipped files"
for pair in Tapstart.exe:96 Kestrix.exe:128 cpuinf32.dll:32; do
    name=${pair%%:*} goal=${pair##*:}
    file=build/windows/bin/$name
    if [ ! -f "$file" ]; then
        printf '%s size as shipped\tnot built\t-\t-\t<= %s KiB\tmissed\n' "$name" "$goal" >>"$rows"
        continue
    fi
    bytes=$(stat -c %s "$file")
    verdict=missed
    [ "$bytes" -le $((goal * 1024)) ] && verdict=met
    printf '%s size as shipped\t%s bytes (%s KiB)\t-\t-\t<= %s KiB\t%s\n' "$name" "$bytes" \
        "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1024 }')" "$goal" "$verdict" >>"$rows"
    dlls=$(i686-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')
    verdict=missed
    tests/check_pe.sh "$file" >>"$details" 2>&1 && verdict=met
    printf '%s imports\t%s\t-\t-\tKnownDLLs only (msvcrt aside), none of XP'"'"'s missing calls (tests/check_pe.sh)\t%s\n' \
        "$name" "${dlls% }" "$verdict" >>"$rows"
done

table=$out/benchmarks.md
{
    echo "# Benchmark figures"
    echo
    echo "Taken $(date -u '+%Y-%m-%d %H:%M UTC') at commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . 2>/dev/null || echo ' (with local changes)'), $runs runs each."
    echo
    echo "Machine: $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1), $(nproc) logical processors," \
        "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory;" \
        "$(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r); $(wine --version 2>/dev/null || echo 'no Wine')," \
        "Xvfb at 24 bits, unmanaged windows; load average at the end $(cut -d' ' -f1-3 /proc/loadavg)."
    echo
    echo "| what | figure | baseline | ratio | goal | result |"
    echo "| --- | --- | --- | --- | --- | --- |"
    awk -F'\t' '{ printf "| %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6 }' "$rows"
    echo
    echo "Details:"
    echo
    echo '```'
    cat "$details"
    echo '```'
} >"$table"

echo
sed -n '/^| what/,/^$/p' "$table"
echo "written to $table"
