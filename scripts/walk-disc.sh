#!/usr/bin/env bash
# Walks a disc under Wine: its files go into drive D: of a private Wine
# prefix (a CD-ROM drive), the launcher is started from D:\ as AutoRun
# starts it, and the Windows build's disc_walk says what each start did and
# whether the authoring check foresaw it:
#
#   scripts/walk-disc.sh [--demo] [--install-wait SECONDS] [--press-defaults] [--pages N]
#                        [--locale LOCALE] WINDOWS_BUILD DISC OUT
#
# DISC is a disc folder or an ISO image (read as Windows reads it: its Joliet
# tree, Rock Ridge ignored). The screenshots (PNG) and the walk's report, walk.txt, go to
# OUT (tapdisc walk gives a private folder of its own here and copies them into
# its --out folder afterwards; CDTOOLS_WALK_OUT_SHOWN then names that folder in
# the report). Inside a run of scripts/wine-env.sh (scripts/test.sh, scripts/run.sh,
# scripts/with-wine.sh) it walks in that run's prefix; otherwise it makes the
# prefix and a virtual screen of WINDOWS_BUILD for the walk and ends both.
# With --locale (a C library locale such as ja_JP, whose ANSI code page the
# prefix then has: 932) it always walks in a prefix and on a screen of its
# own, under WINDOWS_BUILD/wine-LOCALE, and ends both.
# Inside a run on the user's display (scripts/run.sh; CDTOOLS_USE_DISPLAY is
# set there) it walks slowly on it, without screenshots. Exit status: 0 every step walked as foreseen, 1 a step not as
# foreseen, 2 the walk could not be made (or the disc was refused: a program
# on it that Windows would not start), 3 each step walked as foreseen but
# not every step walked, 4 every step walked as foreseen under Wine, but the
# check foretells that Windows Vista to 11 will not run the installer elevated.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

walk_args=()
locale=
while [ $# -gt 0 ]; do
    case "$1" in
        --steps)
            [ -f "$2" ] || { echo "walk-disc: no steps file $2" >&2; exit 2; }
            steps=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
            # Wine's Z: is the root of this machine.
            walk_args+=(--steps "Z:${steps//\//\\}")
            shift 2 ;;
        --install-wait|--pages) walk_args+=("$1" "$2"); shift 2 ;;
        --press-defaults) walk_args+=(--press-defaults); shift ;;
        --locale) locale=$2; shift 2 ;;
        *) break ;;
    esac
done
if [ $# -ne 3 ]; then
    echo "usage: scripts/walk-disc.sh [--steps FILE] [--install-wait SECONDS] [--press-defaults] [--pages N] [--locale LOCALE] WINDOWS_BUILD DISC OUT" >&2
    exit 2
fi
[ -d "$1" ] || { echo "walk-disc: no Windows build folder $1" >&2; exit 2; }
build=$(cd "$1" && pwd)
disc=$2
out=$3
for tool in wine Xvfb convert; do
    command -v "$tool" >/dev/null || { echo "walk-disc: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done

walker=$build/bin/disc_walk.exe
checker=$build/bin/tapcheck.exe
for program in "$walker" "$checker"; do
    if [ ! -f "$program" ]; then
        echo "walk-disc: the Windows build has no $(basename "$program") ($program);" \
             "build it: cmake --preset windows && cmake --build build/windows --target disc_walk" >&2
        exit 2
    fi
done
if [ -d "$disc" ]; then
    kind=folder
    # A link in a folder someone sent would point the walked programs at
    # this machine's own files once copied onto the drive; tapdisc build
    # never makes one, so the folder is refused before anything is copied.
    if ! links=$(find "$disc/" -mindepth 1 -type l -print); then
        echo "walk-disc: the disc folder $disc could not be read through (above); nothing walked" >&2
        exit 2
    fi
    if [ -n "$links" ]; then
        echo "walk-disc: the disc folder $disc holds links, which tapdisc build never makes; nothing walked:" >&2
        printf '  %s\n' "$links" >&2
        exit 2
    fi
elif [ -f "$disc" ]; then
    kind=image
    # The kit's own extraction: an image someone sent cannot write outside
    # the drive's folder. tapdisc walk names itself; otherwise the release
    # build's, else the host build's.
    tapdisc=${CDTOOLS_TAPDISC:-}
    for candidate in "$here/../build/release/bin/tapdisc" "$here/../build/host/bin/tapdisc"; do
        [ -n "$tapdisc" ] || [ ! -x "$candidate" ] || tapdisc=$candidate
    done
    if [ -z "$tapdisc" ] || [ ! -x "$tapdisc" ]; then
        echo "walk-disc: no tapdisc to read the image; build it: cmake --preset release && cmake --build build/release --target tapdisc" >&2
        exit 2
    fi
else
    echo "walk-disc: no disc folder or image $disc" >&2
    exit 2
fi
disc=$(cd "$(dirname "$disc")" && pwd)/$(basename "$disc")
mkdir -p "$out"
out=$(cd "$out" && pwd)
# Nothing in OUT is replaced: tapdisc walk removes its own earlier outputs
# before it runs this, and refuses others'.
taken=()
for name in "$out"/disc-*.png "$out"/disc-*.bmp "$out"/walk.txt "$out"/installer-console.txt; do
    if [ -e "$name" ] || [ -L "$name" ]; then taken+=("$name"); fi
done
if [ ${#taken[@]} -gt 0 ]; then
    echo "walk-disc: $out already holds ${taken[*]}; give the walk a folder without them" >&2
    exit 2
fi

. "$here/wine-env.sh"
own_env=
if [ -n "$locale" ]; then
    # Another code page than the run's: a prefix made in that locale, of our
    # own, whatever run this is inside.
    own_env=1
    trap wine_env_down EXIT
    trap 'exit 130' INT TERM
    unset CDTOOLS_WINE_READY CDTOOLS_XVFB_PID WINEPREFIX
    wine_env_locale "$build/wine-$locale" "$locale" || exit 2
    wine_env_up "$build/wine-$locale" >&2 || exit 2
elif [ -z "${CDTOOLS_WINE_READY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
    # Not inside a run: one of our own, ended with this script.
    own_env=1
    trap wine_env_down EXIT
    trap 'exit 130' INT TERM
    wine_env_up "$build" >&2 || exit 2
fi

# The drive holds the disc's files and is empty again afterwards, as the
# other tests find it.
cdrom=$(readlink -f "$WINEPREFIX/dosdevices/d:")
if [ ! -d "$cdrom" ]; then
    echo "walk-disc: drive D: of $WINEPREFIX is not a folder" >&2
    exit 2
fi
empty_cdrom() { find "$cdrom" -mindepth 1 -delete; }
trap 'empty_cdrom; [ -z "$own_env" ] || wine_env_down' EXIT
empty_cdrom
if [ "$kind" = folder ]; then
    cp -R "$disc/." "$cdrom/"
else
    # Rock Ridge ignored, as Windows ignores it: the Joliet names, or the
    # plain ISO 9660 ones on an image without Joliet.
    if ! "$tapdisc" extract "$disc" "$cdrom" >/dev/null; then
        echo "walk-disc: the image $disc could not be read (above); nothing walked" >&2
        exit 2
    fi
fi
# A disc's files are not this machine's programs: Wine starts a native
# program (a Linux one named setup.exe) whose file may be executed, and a
# CD holds no execute bits. Windows programs need none under Wine.
find "$cdrom" -mindepth 1 -type f -perm /111 -exec chmod a-x -- {} +

if [ -z "${CDTOOLS_USE_DISPLAY:-}" ]; then
    export CDTOOLS_ARTIFACTS=$out
else
    # On the user's own screen: slow enough to follow, no screenshots.
    unset CDTOOLS_ARTIFACTS
    export CDTOOLS_WALK_PAUSE_MS=${CDTOOLS_WALK_PAUSE_MS:-1500}
fi
export CDTOOLS_TAPCHECK=$checker

# The walk names each screenshot as it saves it, a BMP file: it becomes a
# PNG there and then, so the report names it at its step (in the folder it
# ends in).
shown=${CDTOOLS_WALK_OUT_SHOWN:-$out}
to_png() {
    local line name
    while IFS= read -r line; do
        line=${line%$'\r'}
        case $line in
            '  screenshot: '*.bmp)
                name=${line##*\\}
                name=${name%.bmp}
                if convert "$out/$name.bmp" -strip "$out/$name.png"; then
                    rm -f "$out/$name.bmp"
                    echo "  screenshot: $shown/$name.png"
                else
                    echo "  screenshot: $shown/$name.bmp (not made a PNG)"
                fi
                ;;
            *) printf '%s\n' "$line" ;;
        esac
    done
}
# The walker writes its report into a file of its own, followed here as it
# grows; what the disc's programs print on a console (a script installer's
# commands) reaches Wine's standard output, and goes to a file of its own.
report=$(mktemp "${TMPDIR:-/tmp}/walk-report.XXXXXX")
console=$out/installer-console.txt
set +e
wine "$walker" "${walk_args[@]}" --report "Z:${report//\//\\}" 'D:' </dev/null >"$console" 2>&1 &
walker_pid=$!
tail -n +1 -f --pid="$walker_pid" "$report" | to_png | tee "$out/walk.txt"
wait "$walker_pid"
status=$?
set -e
rm -f "$report"
# A walk that could not be made said why before any program of the disc
# ran: on its own standard error, which is in that file.
if [ "$status" -eq 2 ] && [ -s "$console" ]; then cat "$console" >&2; fi
if [ -s "$console" ]; then
    echo "what the disc's programs printed on a console: $shown/installer-console.txt" |
        tee -a "$out/walk.txt"
else
    rm -f "$console"
fi
exit $status
