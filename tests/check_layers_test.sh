#!/usr/bin/env bash
# The layer check against wrong includes planted in a copy of the sources,
# one at a time: each must fail it, naming the file; the copy as it is
# passes. Also a folder of sources that has no rule.
# tests/check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
check=$source_dir/tests/check_layers.sh

fresh() {
    rm -rf "$copy/tree"
    mkdir "$copy/tree"
    cp -r "$source_dir"/platform "$source_dir"/inspector "$source_dir"/launcher "$source_dir"/demo "$copy/tree"
}

fresh
bash "$check" "$copy/tree" || { echo "the unchanged sources fail the layer check"; exit 1; }

status=0
# FILE (made when missing) and the include planted in it.
plant() {
    local file=$1 include=$2 out
    fresh
    mkdir -p "$(dirname "$copy/tree/$file")"
    printf '#include "%s"\n' "$include" >> "$copy/tree/$file"
    if out=$(bash "$check" "$copy/tree"); then
        echo "not refused: $include in $file"
        status=1
    elif ! grep -q "$(dirname "$file")" <<<"$out"; then
        echo "refused, but without naming $file: $out"
        status=1
    fi
}
plant launcher/ui/main.cpp launcher/authoring/check/disc_check.h
plant platform/files/files.h demo/demo_product.h
plant demo/demo_product.h platform/files/files.h
plant inspector/core/processor_info.h demo/demo_product.h
plant platform/dialogs/dialog.h platform/files/files.h
plant inspector/ui/inspector_app.cpp launcher/core/startup.h
plant launcher/core/startup.cpp launcher/ui/splash_dialog.h
plant launcher/authoring/files/held_folder.h launcher/authoring/check/disc_check.h
plant launcher/authoring/check/disc_check.h tests/fakes/fake_files.h
plant launcher/newfolder/thing.cpp launcher/core/startup.h
exit $status
