#!/usr/bin/env bash
# Checks that includes point down only: the platform layer includes nothing
# of the programs, the two programs include nothing of each other, the
# rules (core/) nothing of the dialogs or resources (but the resources'
# headers: plain macros, numbers and texts, that the code shares with the
# resource script), nothing that ships includes the tests, and the launcher
# ships nothing of its authoring kit. Within the kit (launcher/authoring/)
# the commands stand on top; below them the design page, then the disc
# builder and the walk, then
# the check, then the picture work and Windows' name rules (paths/), each on
# the launcher's core; the host tools' file layer (files/) stands on nothing
# of the kit:
# tests/check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0

# Prints the quoted includes of the files under FOLDER that name one of the
# folders matched by PATTERN (an extended regular expression).
forbidden() {
    local folder=$1 pattern=$2
    grep -rnE --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)/" "$folder" || true
}

# check WHAT FOLDER PATTERN [ALLOWED]: includes matching the extended
# regular expression ALLOWED are let through.
check() {
    local what=$1 found
    found=$(forbidden "$2" "$3")
    if [ -n "${4:-}" ]; then found=$(grep -vE "$4" <<<"$found" || true); fi
    if [ -n "$found" ]; then
        echo "$what:"
        echo "$found"
        status=1
    fi
}

check "platform includes a program's header" platform 'inspector|launcher|tests'
check "the inspector includes the launcher's or the tests' headers" inspector 'launcher|tests'
check "the launcher includes the inspector's or the tests' headers" launcher 'inspector|tests'
for program in inspector launcher; do
    [ -d "$program/core" ] || continue
    check "$program's rules include its dialogs or resources" "$program/core" "$program/(ui|res)" \
        "include[[:space:]]+\"$program/res/[a-z_]+\.h\""
done
for part in core ui res; do
    [ -d "launcher/$part" ] || continue
    check "the launcher's $part includes its authoring kit" "launcher/$part" "launcher/authoring"
done
kit=launcher/authoring
kit_check() {
    local what=$1 folder=$2 pattern=$3 found
    [ -d "$folder" ] || return 0
    found=$(forbidden "$folder" "$pattern" || true)
    if [ -n "$found" ]; then
        echo "$what:"
        echo "$found"
        status=1
    fi
}
kit_check "the picture work includes the check, the disc, the walk, the starter, the design page or the commands" \
    "$kit/picture" "$kit/(check|disc|walk|starter|design|commands)"
kit_check "the check includes the disc, the walk, the starter, the design page or the commands" \
    "$kit/check" "$kit/(disc|walk|starter|design|commands)"
kit_check "the disc builder includes the walk, the starter, the design page or the commands" "$kit/disc" \
    "$kit/(walk|starter|design|commands)"
kit_check "the walk includes the disc, the starter, the design page or the commands" "$kit/walk" \
    "$kit/(disc|starter|design|commands)"
kit_check "the design page includes the walk or the commands" "$kit/design" "$kit/(walk|commands)"
kit_check "the walk's desktop driving includes the check, the disc, the picture work, the starter or the commands" \
    "$kit/walk/desktop" "$kit/(check|disc|paths|picture|starter|commands)"
kit_check "the name rules include the rest of the kit" "$kit/paths" "$kit/(check|disc|walk|starter|picture|commands)"
kit_check "the file layer includes the rest of the kit" "$kit/files" "$kit/(check|disc|walk|starter|picture|paths|commands)"
kit_check "the starter includes the check, the disc, the walk, the picture work or the commands" \
    "$kit/starter" "$kit/(check|disc|walk|picture|commands)"
exit $status
