#!/usr/bin/env bash
# Builds a real installer of each kind a disc may carry, one folder each
# below OUT, for the tests of the check's elevation foresight and for walks:
#   nsis-admin, nsis-user      docs/installers.md's NSIS script, as written
#                              and with RequestExecutionLevel user (makensis)
#   c-require-administrator, c-highest-available, c-as-invoker
#                              the starter's setup.c (tapdisc new) with its
#                              manifest asking for each level
#   c-no-manifest-setup, c-no-manifest-other
#                              the same without a manifest, as setup.exe and
#                              as acme.exe
#   cmd-ascii, cmd-non-ascii   a setup.cmd, the second with "é" (code page
#                              1252 bytes) in its folder name
#   msi-per-machine, msi-per-user
#                              docs/installers.md's WiX source, as written and
#                              with InstallScope="perUser" (wixl)
# Each folder holds the installer, the product it installs, and key.txt:
# lines 1 to 3 of a tapstart.txt for it (key, value name, installer line;
# a package's line names msistart.exe, which the caller puts beside it).
# tests/installers/make_installers.sh SOURCE_DIR OUT
set -euo pipefail
src=$1 out=$2
docs=$src/docs/installers.md
starter=$src/launcher/authoring/starter/files
rm -rf "$out.new" && mkdir -p "$out.new"
work=$(mktemp -d)
trap 'rm -rf "$work" "$out.new"' EXIT

# The fenced block of docs/installers.md that begins ```LANG and holds TEXT.
block() {
    awk -v lang="$1" -v text="$2" '
        $0 == "```" lang { inside = 1; body = ""; next }
        inside && $0 == "```" { inside = 0; if (index(body, text)) { printf "%s", body; exit } next }
        inside { body = body $0 "\n" }' "$docs"
}

cc=i686-w64-mingw32-gcc
rc=i686-w64-mingw32-windres
# The starter's product, Example.exe, and its installer at each level.
$rc "$starter/product.rc" -O coff -o "$work/product.res"
$cc -Os -s -mwindows -o "$work/Example.exe" "$starter/product.c" "$work/product.res"
setup_key='.DEFAULT\Software\Example Maker\Example Product'
for level in requireAdministrator highestAvailable asInvoker; do
    name=$(sed 's/\([A-Z]\)/-\1/g' <<<"$level" | tr A-Z a-z)
    dir=$out.new/c-$name
    mkdir -p "$dir"
    sed "s/level=\"requireAdministrator\"/level=\"$level\"/" "$starter/setup.manifest" > "$work/setup.manifest"
    sed "s|\"setup.manifest\"|\"$work/setup.manifest\"|" "$starter/setup.rc" > "$work/setup.rc"
    $rc "$work/setup.rc" -O coff -o "$work/setup.res"
    $cc -Os -s -mwindows -o "$dir/setup.exe" "$starter/setup.c" "$work/setup.res" -ladvapi32
    cp "$work/Example.exe" "$dir/"
    printf '%s\r\nProgramPath\r\nsetup.exe\r\n' "$setup_key" > "$dir/key.txt"
done
$cc -Os -s -mwindows -o "$work/plain.exe" "$starter/setup.c" -ladvapi32
for kind in setup:setup.exe other:acme.exe; do
    dir=$out.new/c-no-manifest-${kind%%:*}
    mkdir -p "$dir"
    cp "$work/plain.exe" "$dir/${kind#*:}"
    cp "$work/Example.exe" "$dir/"
    printf '%s\r\nProgramPath\r\n%s\r\n' "$setup_key" "${kind#*:}" > "$dir/key.txt"
done

# Scripts: copy the product and write the value, as an installer would.
for kind in ascii non-ascii; do
    dir=$out.new/cmd-$kind
    mkdir -p "$dir"
    folder='C:\Example Product'
    [ "$kind" = non-ascii ] && folder=$'C:\\Example Produ\xe9'
    printf '@echo off\r\nmkdir "%s"\r\ncopy /y "%%~dp0Example.exe" "%s\\Example.exe"\r\nreg add "HKU\\%s" /v ProgramPath /d "%s\\Example.exe" /f\r\n' \
        "$folder" "$folder" "$setup_key" "$folder" > "$dir/setup.cmd"
    cp "$work/Example.exe" "$dir/"
    printf '%s\r\nProgramPath\r\nsetup.cmd\r\n' "$setup_key" > "$dir/key.txt"
done

# The docs' own NSIS script and WiX source, with the product they name.
acme_key='.DEFAULT\Software\Acme\Product'
cp "$work/Example.exe" "$work/Acme.exe"
block nsis 'OutFile' > "$work/setup.nsi"
grep -q 'RequestExecutionLevel admin' "$work/setup.nsi"
for level in admin user; do
    dir=$out.new/nsis-$level
    mkdir -p "$dir"
    sed "s/RequestExecutionLevel admin/RequestExecutionLevel $level/" "$work/setup.nsi" > "$work/nsis-$level.nsi"
    (cd "$work" && makensis -V1 "nsis-$level.nsi" >/dev/null)
    mv "$work/setup.exe" "$dir/setup.exe"
    cp "$work/Acme.exe" "$dir/"
    printf '%s\r\nProgramPath\r\nsetup.exe\r\n' "$acme_key" > "$dir/key.txt"
done
block xml '<Wix' > "$work/product.wxs"
grep -q 'InstallScope="perMachine"' "$work/product.wxs"
for scope in machine user; do
    dir=$out.new/msi-per-$scope
    mkdir -p "$dir"
    [ $scope = machine ] && Scope=perMachine || Scope=perUser
    sed "s/InstallScope=\"perMachine\"/InstallScope=\"$Scope\"/" "$work/product.wxs" > "$work/per-$scope.wxs"
    (cd "$work" && wixl -o "per-$scope.msi" "per-$scope.wxs" 2>/dev/null)
    mv "$work/per-$scope.msi" "$dir/product.msi"
    printf '%s\r\nProgramPath\r\nmsistart.exe product.msi\r\n' "$acme_key" > "$dir/key.txt"
done

rm -rf "$out" && mv "$out.new" "$out"
