#!/usr/bin/env bash
# Every C, C++ and resource source is named in a target's list: each
# folder's CMakeLists.txt names its files (cmake/helpers.cmake), nothing is
# picked by a pattern, so a file named nowhere would be built nowhere
# without a word. A name counts where it stands outside a comment in a
# CMakeLists.txt, relative to that file's folder or after
# ${CMAKE_CURRENT_SOURCE_DIR}/, ${PROJECT_SOURCE_DIR}/ or ${CMAKE_SOURCE_DIR}/;
# whether it is built for Windows, the host or both is the lists' business.
# tests/check_sources.sh SOURCE_DIR
set -euo pipefail
cd "$1"
export LC_ALL=C

# Sources that are not ours to build, with why.
not_built=(
    # The starter's own programs: `tapdisc new` writes them for the author
    # to build (embedded as files, launcher/CMakeLists.txt).
    launcher/authoring/starter/files/
)

listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
while IFS= read -r cmake_file; do
    folder=$(dirname "$cmake_file")
    # Comments out; then every word (split at blanks, parentheses, quotes
    # and list separators) that names a source.
    sed -E 's/(^|[[:space:]])#.*//' "$cmake_file" | tr -s ' \t()";' '\n' |
        { grep -E '\.(c|cpp|rc)$' || true; } | while IFS= read -r word; do
        case $word in
            '${CMAKE_CURRENT_SOURCE_DIR}/'*) echo "$folder/${word#*\}/}" ;;
            '${PROJECT_SOURCE_DIR}/'* | '${CMAKE_SOURCE_DIR}/'*) echo "${word#*\}/}" ;;
            *'${'*) ;;  # made in the build folder
            *) echo "$folder/$word" ;;
        esac
    done
done < <(find . -name CMakeLists.txt -not -path './build*' | sed 's|^\./||') |
    xargs -r -d '\n' realpath -m --relative-to=. -- | sort -u > "$listed"

status=0
while IFS= read -r source; do
    for skip in "${not_built[@]}"; do
        [[ $source == "$skip"* ]] && continue 2
    done
    # The CMakeLists.txt nearest above it is where its name belongs.
    home=$(dirname "$source")
    while [ ! -e "$home/CMakeLists.txt" ] && [ "$home" != . ]; do home=$(dirname "$home"); done
    echo "$source is in no target's list: name it in $home/CMakeLists.txt"
    status=1
done < <(find platform inspector launcher demo tests -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.rc' \) |
             sort | comm -23 - "$listed")
exit $status
