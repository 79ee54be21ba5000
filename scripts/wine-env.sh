# Sourced by the test and run scripts: a private 32-bit Wine prefix under a
# build folder, on an Xvfb screen of its own. wine_env_up BUILD_DIR starts it,
# wine_env_down ends what it started (also from an EXIT trap).
#
# The prefix is copied from a template made once per build folder; the
# template holds the settings the tests rely on (unmanaged windows, no sound
# driver, drive D: as a CD-ROM drive backed by BUILD_DIR/wine/cdrom) and
# Wine's own fonts, which a fresh prefix lacks: without its "MS Sans Serif"
# and Marlett, dialogs fall back to a wider font (labels lose their second
# word) and captions show letters for their buttons.

# What .ready holds in a finished template. Raise it whenever the template's
# making changes, so templates made before are remade.
wine_env_template_version=2
wine_env_fonts=/usr/share/wine/fonts

wine_env_down() {
    if [ -n "${WINEPREFIX:-}" ] && [ -n "${CDTOOLS_WINE_READY:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    if [ -n "${CDTOOLS_XVFB_PID:-}" ]; then
        kill "$CDTOOLS_XVFB_PID" 2>/dev/null || true
        wait "$CDTOOLS_XVFB_PID" 2>/dev/null || true
        CDTOOLS_XVFB_PID=
    fi
    unset CDTOOLS_WINE_READY
}

# Starts Xvfb on a display number it picks itself; DEPTH defaults to 24.
wine_env_xvfb() {
    local depth=${CDTOOLS_SCREEN_DEPTH:-24} fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "1024x768x$depth" -nolisten tcp -noreset \
        3>"$fifo" >/dev/null 2>&1 &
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
        ln -sfn "$(cd "$build/wine/cdrom" && pwd)" "$WINEPREFIX/dosdevices/d:"
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
        cp "$wine_env_fonts"/*.fon "$wine_env_fonts"/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    ) || return 1
    [ -f "$template/system.reg" ] || { echo "wine-env: wineboot failed" >&2; return 1; }
    echo "$wine_env_template_version" >"$template/.ready"
}

wine_env_up() {
    local build
    build=$(mkdir -p "$1" && cd "$1" && pwd)
    export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset WINELOADER WINESERVER
    if [ -z "${CDTOOLS_USE_DISPLAY:-}" ]; then
        wine_env_xvfb || return 1
    fi
    wine_env_template "$build" || return 1
    export WINEPREFIX=$build/wine/prefix
    rm -rf "$WINEPREFIX"
    cp -a "$build/wine/template" "$WINEPREFIX"
    # A persistent server started first, and one program run, so that the
    # services Wine starts do not inherit ctest's output pipe.
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    export CDTOOLS_WINE_READY=1
}
