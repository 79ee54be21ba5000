#!/usr/bin/env bash
# tapdisc walk on one disc, inside the Windows build's Wine run (ctest under
# scripts/test.sh or scripts/with-wine.sh):
#   tapdisc_walk_test.sh CASE WINDOWS_BUILD TAPDISC
# CASE: demo (the demo disc's image), waiting (an installer that waits for
# its user), starter (tapdisc new, its two-line builds, tapdisc build),
# unmarked (a product that holds no marker: the walk fails, and says why),
# message (no installer: the launcher's message), quiet (an installer that
# ends at once without writing the registry value), japanese (a Japanese
# product's disc, written in code page 932, walked with --code-page 932 in a
# prefix of that code page), wizard (a real NSIS wizard installer, left
# waiting, then pressed through its pages), package (a real MSI package,
# through the kit's package starter), finish (a Modern UI wizard whose
# finish page starts the product, writing another key than the description
# names), script (a .cmd installer, which Windows Vista to 11 do not
# elevate, printing on its console), native (a Linux program named
# setup.exe, never started), kinds (the real installers of each kind that
# tests/installers/make_installers.sh builds: the walk carries the check's
# foresight of each on Windows Vista to 11, and never passes one Windows
# will not elevate).
set -uo pipefail
# The walk at its own pace, with its screenshots, as the checks below
# expect, whatever the caller's environment says: scripts/run.sh sets these
# for a walk followed on $DISPLAY (the run's screen itself is the virtual
# one wine_env_up made for the tests, whatever the caller had set).
unset CDTOOLS_USE_DISPLAY CDTOOLS_WALK_PAUSE_MS
here=$(cd "$(dirname "$0")" && pwd)
case=$1
build=$(cd "$2" && pwd)
tapdisc=$3
if [ ! -x "$tapdisc" ]; then
    echo "no $tapdisc: build the host preset first (cmake --preset host && cmake --build build/host --target tapdisc)"
    exit 1
fi
out=$build/artifacts/walk-$case
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# The walk's report holds this text.
says() { grep -qF -- "$1" "$work/report" || fail "the report does not say: $1"; }
never_says() { ! grep -qF -- "$1" "$work/report" || fail "the report says: $1"; }
# A screenshot of the whole screen was made for this step.
shot() {
    local png=$out/$1.png size
    size=$(identify -format '%wx%h' "$png" 2>/dev/null) || { fail "no screenshot $png"; return; }
    [ "$size" = 1024x768 ] || fail "$png is $size, not the screen"
}
walk() {
    local expected=$1; shift
    "$tapdisc" walk --windows-build "$build" --out "$out" "$@" >"$work/report" 2>&1
    local status=$?
    cat "$work/report"
    [ "$status" -eq "$expected" ] || fail "tapdisc walk ended with $status, not $expected"
}
# A disc folder of the launcher and a parameter file for the walk tests'
# own key, with the starter's picture.
plain_disc() {
    local disc=$1 key=$2
    mkdir -p "$disc"
    "$tapdisc" new "$work/picture" >/dev/null || fail "tapdisc new failed"
    cp "$work/picture/splash.bmp" "$build/bin/Tapstart.exe" "$disc/"
    printf '%s\r\nProgramPath\r\nsetup.exe\r\nsplash.bmp\r\n25 240 155 290\r\n325 240 455 290\r\n175 240 305 290\r\n' \
        "$key" >"$disc/tapstart.txt"
}

# A C file of tapdisc new's starter built by the two lines it names, and
# nothing else.
build_by_its_lines() {
    local starter=$1 source=$2 lines line
    lines=$(sed -n 's/^ \*   \(i686-w64-mingw32-.*\)$/\1/p' "$starter/$source")
    [ "$(printf '%s\n' "$lines" | grep -c .)" = 2 ] || fail "$source does not name two build lines: $lines"
    while IFS= read -r line; do
        (cd "$starter" && bash -c "$line") || fail "$source: the build line failed: $line"
    done <<<"$lines"
}

# The starter of tapdisc new in "$work/NAME Product" (named by $product),
# its product built by its own lines, for a disc with an installer of its own.
starter_product() {
    product="$work/$1 Product"
    "$tapdisc" new "$product" >/dev/null || fail "tapdisc new failed"
    build_by_its_lines "$product" product.c
}
# An NSIS installer from installers/SCRIPT (with the DEFINES given) that
# installs the starter's product, as $product/wizard/setup.exe.
nsis_installer() {
    local script=$1
    shift
    makensis -V2 "$@" -DPRODUCT_FILE="$product/install/Example.exe" -DOUTFILE="$product/wizard/setup.exe" \
        "$here/installers/$script" || fail "makensis failed"
}
# The starter's disc built ($1 names it in the failure), as its description
# says.
build_starter_disc() {
    "$tapdisc" build "$product/disc.toml" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "tapdisc build refused $1"; }
}
# The starter's description given the walk tests' key KEY (below
# .DEFAULT\Software\Walk Test), the installer folder INSTALLER, any further
# sed EXPRESSIONs and this build's programs; then its disc built (WHAT names
# it).
#   describe_starter_disc KEY INSTALLER WHAT [EXPRESSION...]
describe_starter_disc() {
    local key=$1 installer=$2 what=$3
    shift 3
    sed -i -e "s|^registry_key = .*|registry_key = '.DEFAULT\\\\Software\\\\Walk Test\\\\$key'|" \
        -e "s|^installer = .*|installer = \"$installer\"|" "$@" "$product/disc.toml"
    echo "programs = '$build/bin'" >>"$product/disc.toml"
    build_starter_disc "$what"
}
# The walk's usual end: the splash, the product holding its marker MARKER,
# the launcher's silent end, the walk complete and nothing failed.
says_walked_to_the_end() {
    says 'it showed the splash picture'
    says "the product runs and holds its marker \"$1\""
    says 'the launcher: it ended silently'
    says 'is complete, each step as foreseen'
    never_says FAILED
}

case $case in
demo)
    walk 0 "$build/tapstart-demo.iso"
    says "it started the installer D:\\setup.exe"
    says 'the installer wrote the registry value'
    says 'it showed the splash picture'
    says 'the product runs and holds its marker "DemoApp"'
    says 'the launcher: it ended silently'
    says 'is complete, each step as foreseen'
    # Without the demo's own steps nothing answers its installer's last box.
    says 'the installer has not ended as the walk goes on: its window "Demo Setup" ("The demo installer ran'
    says 'but the installer had not ended when the walk went on'
    for step in 2-installer 3-splash 4-product 5-running; do shot "disc-$step"; done
    [ -s "$out/walk.txt" ] || fail "no walk.txt in $out"
    ;;
waiting)
    disc=$work/disc
    plain_disc "$disc" '.DEFAULT\Software\Walk Test\Waiting'
    cp "$build/bin/waiting_setup.exe" "$disc/setup.exe"
    log=$work/starts.log
    export CDTOOLS_STANDIN_LOG="Z:${log//\//\\}"
    walk 3 --install-wait 4 "$disc"
    says "it started the installer D:\\setup.exe"
    says 'the installer still runs after 4 s'
    says 'nothing in it is pressed'
    says 'the installer'"'"'s window "Waiting Setup", a message box: "Install the walk test'"'"'s product?"'
    says 'step 3: the next start: not walked'
    says 'is INCOMPLETE: each step walked went as foreseen, but not every step could be walked: the installer still runs'
    says "what to do: give line 3 the installer's silent switch"
    says '--press-defaults'
    shot disc-2-installer
    # It was started once and its question never answered.
    [ "$(grep -c 'setup.exe' "$log" 2>/dev/null)" = 1 ] || fail "the installer was not started exactly once: $(cat "$log" 2>/dev/null)"
    ! grep -q answered "$log" 2>/dev/null || fail "something pressed in the installer: $(grep answered "$log")"
    ;;
starter)
    starter="$work/My Product"
    "$tapdisc" new "$starter" >/dev/null || fail "tapdisc new failed"
    for source in setup.c product.c; do build_by_its_lines "$starter" "$source"; done
    echo "programs = '$build/bin'" >>"$starter/disc.toml"
    # As a build script builds it: the starter has no warning.
    "$tapdisc" build --strict "$starter/disc.toml" || fail "tapdisc build --strict refused the starter"
    image=$starter/out/example-product.iso
    walk 0 "$image"
    says "it started the installer D:\\install\\setup.exe"
    says 'wrote the registry value within'
    says 'C:\Program Files\Example Product\Example.exe'
    says 'step 6: closing the product'"'"'s window drops its marker ...'
    says_walked_to_the_end Example
    for step in 2-installer 3-splash 4-product 5-running; do shot "disc-$step"; done
    ;;
unmarked)
    # The stand-in installer records a product that never holds a marker.
    disc=$work/disc
    plain_disc "$disc" '.DEFAULT\Software\Walk Test\Unmarked'
    cp "$build/bin/installer_standin.exe" "$disc/setup.exe"
    printf '[Product]\r\nKey=.DEFAULT\\Software\\Walk Test\\Unmarked\r\nValue=ProgramPath\r\nPath=C:\\windows\\notepad.exe\r\n' \
        >"$disc/setup.ini"
    walk 1 "$disc"
    says 'it showed the splash picture'
    says 'FAILED: the product notepad.exe runs but holds no marker "notepad"'
    says 'step 5: a start while the product runs ends silently: not walked'
    shot disc-4-product
    ;;
message)
    # No installer on the disc: the launcher's own message, foreseen.
    disc=$work/disc
    plain_disc "$disc" '.DEFAULT\Software\Walk Test\Message'
    walk 3 "$disc"
    says 'the authoring check foresees: installer-not-found'
    says 'it showed the message "File not found. Please make sure the CD is inserted in the CD-ROM drive."'
    says 'is INCOMPLETE: each step walked went as foreseen, but not every step could be walked: the disc installed nothing'
    says 'what to do: the launcher starts no installer from this disc'
    shot disc-2-message
    ;;
quiet)
    # An installer that ends at once and writes nothing: seen to start all
    # the same, and the walk fails on what it did not write.
    disc=$work/disc
    plain_disc "$disc" '.DEFAULT\Software\Walk Test\Quiet'
    cp "$build/bin/installer_standin.exe" "$disc/setup.exe"
    walk 1 "$disc"
    says "it started the installer D:\\setup.exe"
    says 'FAILED: the installer ended without writing HKEY_USERS\.DEFAULT\Software\Walk Test\Quiet, value ProgramPath'
    never_says 'it ended silently'
    shot disc-2-installer
    ;;
wizard)
    # A real NSIS wizard (administrator rights asked for, licence, folder and
    # progress pages) installs the starter's product; the disc is the
    # starter's description with the wizard as its installer.
    command -v makensis >/dev/null || { echo "no makensis: scripts/setup.sh installs nsis"; exit 1; }
    starter_product Wizard
    mkdir -p "$product/wizard"
    nsis_installer wizard.nsi
    describe_starter_disc Wizard wizard "the wizard's disc"
    image=$product/out/example-product.iso

    # Left alone, it waits on its first page: incomplete, and the report
    # says what to do.
    walk 3 --install-wait 5 "$image"
    says 'the installer'"'"'s window "Walk Test Product Setup: License Agreement"'
    says 'is INCOMPLETE'
    says 'or walk it again with --press-defaults'
    shot disc-2-installer

    # Pressed through: each page's title, the button pressed and a
    # screenshot, then the rest of the walk.
    walk 0 --press-defaults "$image"
    says 'page 1: "Walk Test Product Setup: License Agreement"; pressing its default button "I Agree"'
    says 'page 2: "Walk Test Product Setup: Installation Folder"; pressing its default button "Install"'
    says 'page 3: "Walk Test Product Setup: Completed"; pressing its default button "Close"'
    says 'wrote the registry value within'
    says 'C:\Program Files\Walk Test Product\Example.exe'
    says 'the installer ended after 3 pages'
    says_walked_to_the_end Example
    for step in 2-page-1 2-page-2 2-page-3 3-splash 4-product 5-running; do shot "disc-$step"; done

    # A page limit that runs out is told as such, and so is the time.
    walk 3 --press-defaults --pages 2 "$image"
    says 'another page, "Walk Test Product Setup: Completed", after 2 pages'
    says 'not every step could be walked: the page limit (2) ran out'
    says 'what to do: the installer shows more pages than --pages allows'

    # A licence page whose button stays disabled until its box is ticked
    # needs its user: the walk waits on it, never presses Cancel, and says so.
    nsis_installer wizard.nsi -DCHECKBOX
    build_starter_disc "the wizard's disc"
    walk 3 --press-defaults --install-wait 8 "$image"
    says 'the time ran out on the page "Walk Test Product Setup: License Agreement", which shows no button to press'
    says 'what to do: this page needs its user'
    never_says 'pressing its default button "Cancel"'

    # One that starts the product as it ends: closed before the next start,
    # which then shows the splash.
    nsis_installer wizard.nsi -DRUN_PRODUCT
    build_starter_disc "the wizard's disc"
    walk 0 --press-defaults "$image"
    says 'the installer started the product Example.exe itself: closed, as its user would, before the next start'
    says 'it showed the splash picture'
    says 'is complete, each step as foreseen'
    ;;
package)
    # A real installer package (wixl) installs the starter's product through
    # its registry table; the kit puts its package starter on the disc as
    # line 3, which hands the package to the system's Windows Installer.
    command -v wixl >/dev/null || { echo "no wixl: scripts/setup.sh installs it"; exit 1; }
    starter_product Package
    cp "$here/installers/package.wxs" "$product/install/"
    (cd "$product/install" && wixl -o ../product.msi package.wxs) || fail "wixl failed"
    describe_starter_disc Package product.msi "the package's disc" -e '/^program = /d'
    grep -qF '"msistart.exe product.msi"' "$work/build.log" || fail "line 3 is not the package starter's: $(cat "$work/build.log")"
    walk 0 "$product/out/example-product.iso"
    says 'it started the installer D:\msistart.exe'
    says 'wrote the registry value within'
    says 'C:\Program Files\Walk Test Package\Example.exe'
    says_walked_to_the_end Example
    for step in 2-installer 3-splash 4-product 5-running; do shot "disc-$step"; done
    ;;
finish)
    # The finish page starts the product; the installer writes a key one
    # letter off the description's. The product's window is no page, and
    # the walk names the key written.
    command -v makensis >/dev/null || { echo "no makensis: scripts/setup.sh installs nsis"; exit 1; }
    starter_product Finish
    mkdir -p "$product/wizard"
    nsis_installer finish.nsi '-DKEY=.DEFAULT\Software\Walk Test\Finsih'
    describe_starter_disc Finish wizard "the disc"
    walk 1 --press-defaults "$product/out/example-product.iso"
    says 'pressing its default button "Finish"'
    says 'Example.exe, a program of its own (not one of its pages)'
    says 'FAILED: the installer ended, after'
    says 'HKEY_USERS\.DEFAULT\Software\Walk Test\Finsih, value ProgramPath = C:\Program Files\Walk Test Finish\Example.exe: did you mean that one?'
    never_says 'time ran out'
    ;;
script)
    # A script installer: under Wine it installs (Wine runs it elevated), on
    # Windows Vista to 11 it runs with the user's rights and cannot write
    # the value: complete under Wine only. What it prints has a file of its own.
    starter_product Script
    mkdir -p "$product/script"
    cp "$product/install/Example.exe" "$product/script/"
    printf '@echo off\r\necho installing the walk test script product\r\nmkdir "C:\\Walk Test Script"\r\ncopy /y "%%~dp0Example.exe" "C:\\Walk Test Script\\Example.exe"\r\nreg add "HKU\\.DEFAULT\\Software\\Walk Test\\Script" /v ProgramPath /d "C:\\Walk Test Script\\Example.exe" /f\r\n' \
        >"$product/script/setup.cmd"
    describe_starter_disc Script script "the disc" -e 's|^program = .*|program = "setup.cmd"|'
    # --strict refuses it, and a refused build leaves no image behind: built
    # again for the walk.
    ! "$tapdisc" build --strict "$product/disc.toml" >/dev/null 2>&1 || fail "tapdisc build --strict took the script installer"
    build_starter_disc "the disc"
    walk 4 "$product/out/example-product.iso"
    says 'the check foretells that on Windows Vista to 11 it will not run elevated'
    says 'is complete UNDER WINE ONLY'
    never_says 'installing the walk test script product'
    grep -qF 'installing the walk test script product' "$out/installer-console.txt" ||
        fail "the script's output is not in installer-console.txt"
    ;;
native)
    # A Linux program named setup.exe: Wine would run it here. Refused
    # before anything starts, and its file on the drive cannot be executed.
    disc=$work/disc
    plain_disc "$disc" '.DEFAULT\Software\Walk Test\Native'
    printf '#include <stdio.h>\nint main(void){FILE*f=fopen("%s","w");if(f)fclose(f);return 0;}\n' "$work/native-ran" |
        cc -x c - -o "$disc/setup.exe" || fail "cc failed"
    walk 2 "$disc"
    says 'REFUSED: the installer D:\setup.exe is not a Windows program of a kind Windows starts'
    says 'step 2: the first start, the product not installed: not walked'
    [ ! -e "$work/native-ran" ] || fail "the Linux program ran"
    ;;
kinds)
    kinds=${INSTALLER_KINDS:-}
    if [ -z "$kinds" ] || [ ! -d "$kinds" ]; then
        kinds=$work/kinds
        bash "$here/../../installers/make_installers.sh" "$here/../../.." "$kinds" || fail "make_installers.sh failed"
    fi
    "$tapdisc" new "$work/picture" >/dev/null || fail "tapdisc new failed"
    for dir in "$kinds"/*/; do
        kind=$(basename "$dir")
        disc=$work/disc-$kind
        mkdir -p "$disc"
        cp -R "$dir." "$disc/"
        rm -f "$disc/key.txt"
        cp "$work/picture/splash.bmp" "$build/bin/Tapstart.exe" "$disc/"
        [ ! -f "$disc/product.msi" ] || cp "$build/bin/msistart.exe" "$disc/"
        { cat "$dir/key.txt"; printf 'splash.bmp\r\n25 240 155 290\r\n325 240 455 290\r\n175 240 305 290\r\n'; } >"$disc/tapstart.txt"
        rm -rf "$out-$kind"
        "$tapdisc" walk --windows-build "$build" --out "$out-$kind" --press-defaults "$disc" >"$work/report" 2>&1
        status=$?
        echo "== $kind: status $status"
        cat "$work/report"
        case $kind in
        nsis-admin | c-require-administrator | c-no-manifest-setup | msi-per-machine)
            never_says 'will not run elevated'
            [ "$status" -ne 4 ] || fail "$kind: complete under Wine only, though Windows elevates it"
            ;;
        *)
            says 'the check foretells that on Windows Vista to 11 it will not run elevated'
            never_says 'is complete, each step as foreseen'
            [ "$status" -ne 0 ] || fail "$kind: status 0, though Windows Vista to 11 will not elevate it"
            ;;
        esac
    done
    ;;
japanese)
    # Names, key and texts in Japanese; "so" (0x83 0x5C in code page 932) in
    # the key ends in the byte of a backslash. The installer stand-in
    # records the product on the disc itself: the starter's product, its
    # marker its Japanese file name, as an author of such a product writes
    # it (UTF-8 source, code page 932 strings).
    jp=$work/jp
    product=サンプル製品 key='.DEFAULT\Software\ソフト工房\サンプル製品'
    mkdir -p "$jp/インストール" "$jp/製品"
    "$tapdisc" new "$work/picture" >/dev/null || fail "tapdisc new failed"
    cp "$work/picture/splash.bmp" "$jp/"
    cp "$build/bin/installer_standin.exe" "$jp/インストール/setup.exe"
    sed -i 's/^#define MARKER "Example"$/#define MARKER "サンプル"/' "$work/picture/product.c"
    grep -q 'MARKER "サンプル"' "$work/picture/product.c" || fail "the starter's product.c names no MARKER to change"
    (cd "$work/picture" && i686-w64-mingw32-windres product.rc -O coff -o product.res &&
        i686-w64-mingw32-gcc -Os -s -mwindows -finput-charset=UTF-8 -fexec-charset=CP932 \
            -o "$jp/製品/サンプル.exe" product.c product.res) || fail "the product did not build"
    printf '[Product]\r\nKey=%s\r\nValue=ProgramPath\r\nPath=D:\\製品\\サンプル.exe\r\n' "$key" |
        iconv -f UTF-8 -t CP932 >"$jp/インストール/setup.ini"
    cat >"$jp/disc.toml" <<TOML
code_page = 932
label = "SAMPLE_JP"
product = "$product"
registry_key = '$key'
value_name = "ProgramPath"
installer = "インストール"
program = "setup.exe"
picture = "splash.bmp"
start = [25, 240, 155, 290]
exit = [325, 240, 455, 290]
install = [175, 240, 305, 290]
extras = ["製品"]
programs = '$build/bin'
TOML
    "$tapdisc" build "$jp/disc.toml" || fail "tapdisc build refused the Japanese disc"
    # In a prefix of code page 932 (build/windows/wine-ja_JP), as a Japanese
    # Windows reads the disc.
    walk 0 --code-page 932 "$jp/out/sample-jp.iso"
    says "it started the installer D:\\インストール\\setup.exe"
    says 'the installer wrote the registry value'
    says_walked_to_the_end サンプル
    for step in 2-installer 3-splash 4-product 5-running; do shot "disc-$step"; done
    ;;
*)
    echo "unknown case $case"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "tapdisc walk, $case: as expected"
