#!/usr/bin/env bash
# The sources check against files planted in a copy of the sources, one at a
# time: each unlisted one must fail it, naming the file; the copy as it is
# passes, and so does a planted file once its line is in a list.
# tests/check_sources_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
check=$source_dir/tests/check_sources.sh

# What the check reads: the CMake files and the sources.
mkdir "$copy/original"
(cd "$source_dir" && find CMakeLists.txt cmake platform inspector launcher demo tests -type f \
    \( -name CMakeLists.txt -o -name '*.cmake' -o -name '*.c' -o -name '*.cpp' -o -name '*.rc' \) -print0 |
    tar -c --null -T -) | tar -x -C "$copy/original"
fresh() {
    rm -rf "$copy/tree"
    cp -r "$copy/original" "$copy/tree"
}

fresh
bash "$check" "$copy/tree" || { echo "the unchanged sources fail the sources check"; exit 1; }

status=0
# FILE planted, then each LINE given appended to its CMAKE_FILE, in pairs.
refused() {
    local file=$1 out
    shift
    fresh
    printf 'int planted;\n' > "$copy/tree/$file"
    while [ $# -gt 0 ]; do
        printf '%s\n' "$2" >> "$copy/tree/$1"
        shift 2
    done
    if out=$(bash "$check" "$copy/tree"); then
        echo "not refused: $file"
        status=1
    elif ! grep -qF "$file" <<<"$out"; then
        echo "refused, but without naming $file: $out"
        status=1
    fi
}
# A reader named like the others, a Win32 adapter, a C file, a resource, a
# unit test, a Windows-side test: in no list.
refused launcher/authoring/picture/read/gif_read_libgif.cpp
refused platform/system/power_win32.cpp
refused launcher/msistart/msistart_log.c
refused inspector/res/extra.rc
refused tests/unit/new_rule_test.cpp
refused tests/wine/new_window_test.cpp
# Named only in a comment, or relative to another folder than its own.
refused launcher/core/new_rule.cpp launcher/CMakeLists.txt '# core/new_rule.cpp'
refused launcher/core/new_rule.cpp inspector/CMakeLists.txt 'set(elsewhere core/new_rule.cpp)'

# Listed, the way a reader is added: one line in the tool's list.
fresh
printf 'int planted;\n' > "$copy/tree/launcher/authoring/picture/read/gif_read_libgif.cpp"
sed -i 's|^\(  authoring/picture/read/png_read_libpng.cpp\)|\1\n  authoring/picture/read/gif_read_libgif.cpp|' \
    "$copy/tree/launcher/CMakeLists.txt"
grep -q gif_read_libgif "$copy/tree/launcher/CMakeLists.txt" || { echo "the reader's line was not planted"; exit 1; }
if ! out=$(bash "$check" "$copy/tree"); then
    echo "a listed reader is refused: $out"
    status=1
fi
exit $status
