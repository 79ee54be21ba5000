# Sourced by the test and run scripts: a private 32-bit Wine prefix under a
# build folder, on an Xvfb screen of its own. wine_env_up BUILD_DIR starts it,
# wine_env_down ends what it started (also from an EXIT trap).
#
#   wine_env_up BUILD_DIR [--depth N] [--on-display]
# The screen is the caller's choice, never the environment's: a 1024 x 768
# Xvfb screen of N bits (24 by default; 8 is a palette screen), or with
# --on-display the user's own $DISPLAY, for a walk to be followed there.
# Inside the run CDTOOLS_USE_DISPLAY is set when the run is on the user's
# display and unset otherwise, so what runs inside can tell.
#
# One run at a time per build folder: wine_env_up takes a lock on
# BUILD_DIR/wine/lock, since a second run would delete the first one's prefix
# under its wineserver. A second run waits for the first, for at most
# CDTOOLS_WINE_LOCK_TIMEOUT seconds (default 3600; 0 refuses at once).
# The servers started here do not hold the lock, so servers left behind by a
# run that was killed outright do not block the next run; that one ends any
# wineserver left on the prefix before it replaces the prefix.
#
# The prefix is copied from a template made once per build folder; the
# template holds the settings the tests rely on (unmanaged windows, no sound
# driver, drive D: as a CD-ROM drive backed by BUILD_DIR/wine/cdrom) and
# Wine's own fonts, which a fresh prefix lacks: without its "MS Sans Serif"
# and Marlett, dialogs fall back to a wider font (labels lose their second
# word) and captions show letters for their buttons.

# What .ready holds in a finished template. Raise it whenever the template's
# making changes, so templates made before are remade.
wine_env_template_version=3
wine_env_fonts=/usr/share/wine/fonts

# Set only in the shell that started them, never taken from the environment:
# a run that is refused must not end the servers of the run it waited for.
wine_env_server_prefix=
wine_env_lock_fd=

wine_env_down() {
    if [ -n "$wine_env_server_prefix" ]; then
        WINEPREFIX=$wine_env_server_prefix wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX=$wine_env_server_prefix wineserver -w >/dev/null 2>&1 || true
        wine_env_server_prefix=
    fi
    if [ -n "${CDTOOLS_XVFB_PID:-}" ]; then
        kill "$CDTOOLS_XVFB_PID" 2>/dev/null || true
        wait "$CDTOOLS_XVFB_PID" 2>/dev/null || true
        CDTOOLS_XVFB_PID=
    fi
    unset CDTOOLS_WINE_READY
    wine_env_unlock
}

# Takes BUILD_DIR's lock, waiting as CDTOOLS_WINE_LOCK_TIMEOUT says; the
# lock file names the run that holds it, for the message of the next one.
wine_env_lock() {
    local build=$1 lock=$1/wine/lock timeout=${CDTOOLS_WINE_LOCK_TIMEOUT:-3600} holder
    mkdir -p "$build/wine"
    exec {wine_env_lock_fd}>>"$lock"
    if ! flock -n "$wine_env_lock_fd"; then
        holder=$(cat "$lock" 2>/dev/null || true)
        if [ "$timeout" -le 0 ]; then
            echo "wine-env: $build is in use by another run (${holder:-unknown}); not starting a second one" >&2
            wine_env_unlock
            return 1
        fi
        echo "wine-env: $build is in use by another run (${holder:-unknown}); waiting up to ${timeout}s for it to end" >&2
        if ! flock -w "$timeout" "$wine_env_lock_fd"; then
            echo "wine-env: $build is still in use by another run after ${timeout}s; giving up" >&2
            wine_env_unlock
            return 1
        fi
    fi
    echo "pid $$, $(basename "$0"), since $(date '+%F %T')" >"$lock"
}

wine_env_unlock() {
    [ -n "$wine_env_lock_fd" ] || return 0
    flock -u "$wine_env_lock_fd" 2>/dev/null || true
    exec {wine_env_lock_fd}>&-
    wine_env_lock_fd=
}

# Starts Xvfb of this depth on a display number it picks itself.
wine_env_xvfb() {
    local depth=$1 fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "1024x768x$depth" -nolisten tcp -noreset \
        3>"$fifo" >/dev/null 2>&1 {wine_env_lock_fd}>&- &
    CDTOOLS_XVFB_PID=$!
    local display
    read -r -t 20 display <"$fifo" || display=
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "wine-env: Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$display"
}

wine_env_template() {
    local build=$1 template=$1/wine/template
    [ "$(cat "$template/.ready" 2>/dev/null)" = "$wine_env_template_version" ] && return 0
    if ! ls "$wine_env_fonts"/sserife.fon "$wine_env_fonts"/marlett.ttf >/dev/null 2>&1; then
        echo "wine-env: Wine's fonts are missing from $wine_env_fonts (package fonts-wine); run scripts/setup.sh" >&2
        return 1
    fi
    rm -rf "$template"
    mkdir -p "$build/wine/cdrom"
    echo "wine-env: making the Wine template prefix (once per build folder)"
    (
        export WINEPREFIX=$template
        wineboot -i >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >/dev/null 2>&1
        wine reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f >/dev/null 2>&1
        wineserver -k >/dev/null 2>&1
        wineserver -w >/dev/null 2>&1
        # Wine links the user's Desktop, Documents, Downloads, ... to the Unix
        # home folder: a program run here (an author's installer making its
        # shortcut, a report saved to the Desktop) would write there. Real
        # folders keep everything a run writes inside the prefix.
        local link
        for link in "$WINEPREFIX"/drive_c/users/*/*; do
            if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
        done
        ln -sfn "$(cd "$build/wine/cdrom" && pwd)" "$WINEPREFIX/dosdevices/d:"
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
        cp "$wine_env_fonts"/*.fon "$wine_env_fonts"/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    ) {wine_env_lock_fd}>&- || return 1
    [ -f "$template/system.reg" ] || { echo "wine-env: wineboot failed" >&2; return 1; }
    echo "$wine_env_template_version" >"$template/.ready"
}

# Makes the Wine prefixes started afterwards take the ANSI code page of a C
# library locale (ja_JP gives 932): the locale is built into STATE/locale,
# and LOCPATH and LC_ALL name it for wineboot and every wine call.
wine_env_locale() {
    local state=$1 locale=$2
    if [ ! -d "$state/locale/$locale.UTF-8" ]; then
        mkdir -p "$state/locale"
        if ! localedef -i "$locale" -f UTF-8 "$state/locale/$locale.UTF-8" >/dev/null 2>&1; then
            echo "wine-env: localedef could not build the locale $locale (package locales; scripts/setup.sh installs it)" >&2
            return 1
        fi
    fi
    export LOCPATH=$state/locale
    # bash itself does not look in LOCPATH, and says so.
    { export LC_ALL=$locale.UTF-8; } 2>/dev/null
}

# True when this kernel runs 32-bit programs (Wine's loader among them) itself,
# not through user-mode emulation registered with binfmt_misc.
wine_env_native_i386() {
    local emulation=/proc/sys/fs/binfmt_misc/qemu-i386
    if [ -r "$emulation" ] && head -1 "$emulation" | grep -qx enabled; then
        return 1
    fi
    /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

# Wine knows a drive's kind (D: a CD-ROM drive) only once its device
# manager, winedevice.exe, has loaded the mount manager (mountmgr.sys). The
# session starts it after the first program has ended; under emulation that
# is minutes later, and there it now and then never loads it at all: waits
# for it a while, and says so when it does not come.
wine_env_wait_devices() {
    local waited=0 limit=${CDTOOLS_WINE_DEVICE_WAIT:-120} pid
    while :; do
        for pid in $(pgrep -f 'system32\\winedevice\.exe' 2>/dev/null); do
            if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
                grep -q 'mountmgr\.sys' "/proc/$pid/maps" 2>/dev/null; then
                return 0
            fi
        done
        if [ "$waited" -ge "$limit" ]; then
            echo "wine-env: Wine's mount manager is not running in $WINEPREFIX after ${limit}s: D: is no CD-ROM drive there, and the tests that need one will fail" >&2
            return 0
        fi
        sleep 5
        waited=$((waited + 5))
    done
}

wine_env_up() {
    local build depth=24 on_display=
    build=$(mkdir -p "$1" && cd "$1" && pwd)
    shift
    while [ $# -gt 0 ]; do
        case $1 in
            --depth) depth=$2; shift 2 ;;
            --on-display) on_display=1; shift ;;
            *) echo "wine-env: wine_env_up BUILD_DIR [--depth N] [--on-display], not $1" >&2; return 1 ;;
        esac
    done
    if [ -n "${CDTOOLS_WINE_READY:-}" ] && [ "${WINEPREFIX:-}" = "$build/wine/prefix" ]; then
        # The outer run holds the lock: waiting for it would never end.
        echo "wine-env: already inside the Wine environment of $build; run the command directly" >&2
        return 1
    fi
    unset CDTOOLS_WINE_READY
    wine_env_lock "$build" || return 1
    export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Under processor emulation a Wine program takes about a minute to start:
    # the waits of the Windows-side tests and of the walk are stretched
    # (desktop::Patience), unless the caller chose a factor.
    if ! wine_env_native_i386; then
        export CDTOOLS_WAIT_FACTOR=${CDTOOLS_WAIT_FACTOR:-20}
    fi
    unset WINELOADER WINESERVER
    if [ -n "$on_display" ]; then
        if [ -z "${DISPLAY:-}" ]; then
            echo "wine-env: --on-display, but DISPLAY is not set" >&2
            wine_env_unlock
            return 1
        fi
        export CDTOOLS_USE_DISPLAY=1
    else
        unset CDTOOLS_USE_DISPLAY
        wine_env_xvfb "$depth" || return 1
    fi
    # What a test tells the programs it starts (where to log, what to
    # expect), set by the test itself: never one taken from the caller.
    unset CDTOOLS_SPY_LOG CDTOOLS_SPY_PROGRAM CDTOOLS_STANDIN_LOG CDTOOLS_EXPECTED_DPI CDTOOLS_CPU_SCENARIO
    wine_env_template "$build" || return 1
    export WINEPREFIX=$build/wine/prefix
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    rm -rf "$WINEPREFIX"
    cp -a "$build/wine/template" "$WINEPREFIX"
    # A persistent server started first, and one program run, so that the
    # services Wine starts do not inherit ctest's output pipe (nor the lock).
    wine_env_server_prefix=$WINEPREFIX
    wineserver -p >/dev/null 2>&1 {wine_env_lock_fd}>&-
    wine cmd /c exit </dev/null >/dev/null 2>&1 {wine_env_lock_fd}>&- || true
    wine_env_wait_devices
    export CDTOOLS_WINE_READY=1
}
