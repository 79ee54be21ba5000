#!/usr/bin/env bash
# Includes point down only, as an allow-list: every folder of sources names
# the folders its files may include from (besides their own folder), and
# anything else fails, as does a folder of sources that has no rule. The
# platform's sub-folders stand on its top headers and on each other as
# listed; the two programs stand on the platform and not on each other; each
# program's rules (core/) on nothing of its dialogs (ui/) but the resources'
# plain headers (res/); nothing that ships includes the tests or the demo;
# the launcher ships nothing of its authoring kit. Within the kit
# (launcher/authoring/) the commands stand on top; below them the design
# page, then the disc builder and the walk, then the check, then the picture
# work and Windows' name rules (paths/), each on the launcher's core; the
# host tools' file layer (files/) stands on nothing of the kit.
#
# A new folder gets its line below. An entry ending in /* stands for that
# folder and every folder below it.
# tests/check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
status=0

platform_all='platform platform/*'
kit=launcher/authoring
check_all="$kit/check $kit/check/*"
picture_all="$kit/picture $kit/picture/*"

declare -A allowed=(
    [platform]=''
    [platform/files]='platform'
    [platform/graphics]='platform'
    [platform/system]='platform platform/files'
    [platform/processes]='platform platform/files platform/system'
    [platform/app]='platform platform/files platform/system platform/dialogs'
    # The application object is handed to the dialogs (dialog_host.h).
    [platform/dialogs]='platform platform/processes platform/system'

    [inspector/res]=''
    [inspector/cpuinf32]='platform/system'
    [inspector/core]='inspector/res platform/files platform/processes platform/system'
    [inspector/ui]="inspector/core inspector/res $platform_all"

    [launcher/res]=''
    [launcher/msistart]=''
    [launcher/core]='platform/files platform/graphics platform/processes platform/system'
    [launcher/ui]="launcher/core launcher/res $platform_all"

    [$kit]='launcher/core'
    [$kit/files]='platform/files'
    [$kit/paths]='platform/files'
    [$kit/starter]='launcher/core'
    [$kit/starter/files]=''
    [$kit/picture]="$picture_all $kit/files launcher/core platform/files"
    [$kit/picture/read]="$picture_all $kit/files launcher/core platform/files"
    [$kit/picture/convert]="$picture_all $kit/files launcher/core platform/files"
    [$kit/check]="$kit $check_all $kit/paths $picture_all $kit/files launcher/core launcher/msistart platform/files platform/processes platform/system"
    [$kit/check/rooms]="$kit $check_all $kit/paths $picture_all $kit/files launcher/core launcher/msistart platform/files platform/processes platform/system"
    [$kit/check/report]="$kit $check_all $kit/paths $picture_all $kit/files launcher/core platform/files platform/processes platform/system"
    [$kit/check/target]="$kit $check_all $kit/paths $kit/files launcher/core platform/files platform/processes platform/system"
    [$kit/disc]="$kit $kit/disc $kit/disc/* $check_all $kit/paths $picture_all $kit/files launcher/core platform/files"
    [$kit/disc/folder]="$kit $kit/disc $kit/disc/* $kit/paths $kit/files platform/files"
    [$kit/disc/image]="$kit $kit/disc $kit/disc/* $kit/paths $kit/files platform/files"
    [$kit/walk]="$kit $kit/walk/* $check_all $kit/paths $kit/files launcher/core $platform_all"
    [$kit/walk/desktop]="$kit/walk $platform_all"
    [$kit/design]="$kit $check_all $kit/disc $kit/disc/* $kit/paths $picture_all $kit/starter $kit/files launcher/core platform/files"
    [$kit/commands]="$kit $kit/* launcher/core launcher/msistart $platform_all"

    [demo]=''
    [demo/product]="demo $platform_all"
    [demo/setup]="demo launcher/core $platform_all"
)

# Entries are words, never file names to expand.
set -f

# True when FOLDER is one of the entries in RULE.
permitted() {
    local folder=$1 entry
    for entry in $2; do
        if [[ $entry == */\* ]]; then
            [[ $folder == "${entry%/\*}"/* ]] && return 0
        elif [ "$folder" = "$entry" ]; then
            return 0
        fi
    done
    return 1
}

sources=(platform inspector launcher demo)
kinds=(--include='*.h' --include='*.cpp' --include='*.c' --include='*.rc')
while IFS= read -r folder; do
    if [ -z "${allowed[$folder]+set}" ]; then
        echo "$folder has no rule in tests/check_layers.sh (what may its files include?)"
        status=1
    fi
done < <(find "${sources[@]}" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc' \) -printf '%h\n' |
         sort -u)

while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    included=${rest#*\"}
    included=${included%%\"*}
    folder=${file%/*}
    # A name without a folder is beside the file.
    [[ $included == */* ]] || continue
    from=${included%/*}
    [ "$from" = "$folder" ] && continue
    [ -n "${allowed[$folder]+set}" ] || continue
    if ! permitted "$from" "${allowed[$folder]}"; then
        echo "$file:$line: includes $included, but $folder may include only from: ${allowed[$folder]:-(its own folder)}"
        status=1
    fi
done < <(grep -rnE "${kinds[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "${sources[@]}" | sort)
exit $status
