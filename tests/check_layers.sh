#!/usr/bin/env bash
# Checks that includes point down only: the platform layer includes nothing
# of the programs, the two programs include nothing of each other, the
# rules (core/) nothing of the dialogs or resources (but the resources'
# headers: plain macros, numbers and texts, that the code shares with the
# resource script), and nothing that ships includes the tests:
#   tests/check_layers.sh SOURCE_DIR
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
exit $status
