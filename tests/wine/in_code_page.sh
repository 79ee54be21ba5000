#!/usr/bin/env bash
# Runs one command inside a Wine prefix whose system code page is another
# than the default one, on a screen of its own: the prefix under STATE_DIR is
# made and every Wine program run with the C library's locale LOCALE (built
# into STATE_DIR/locale), which sets Wine's ANSI code page (ja_JP gives 932).
# The prefix's wineserver and the screen are ended afterwards; the run's own
# prefix and screen are left as they are.
#   in_code_page.sh STATE_DIR LOCALE COMMAND [ARGS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-env.sh"
state=$(mkdir -p "$1" && cd "$1" && pwd)
locale=$2
shift 2
if [ ! -d "$state/locale/$locale.UTF-8" ]; then
    mkdir -p "$state/locale"
    localedef -i "$locale" -f UTF-8 "$state/locale/$locale.UTF-8" >&2 || {
        echo "in_code_page: localedef could not build $locale (package locales; scripts/setup.sh installs it)" >&2
        exit 2
    }
fi
export LOCPATH=$state/locale
{ export LC_ALL=$locale.UTF-8; } 2>/dev/null  # bash itself does not look in LOCPATH
unset CDTOOLS_WINE_READY CDTOOLS_USE_DISPLAY CDTOOLS_XVFB_PID WINEPREFIX
trap wine_env_down EXIT
trap 'exit 130' INT TERM
wine_env_up "$state" >&2
"$@"
