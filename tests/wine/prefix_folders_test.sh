#!/usr/bin/env bash
# Run inside the Wine environment (ctest under scripts/with-wine.sh): the
# user's shell folders of the prefix, where installers put shortcuts and the
# README has a caller save the inspector's report, lie inside the prefix, so
# nothing a test or a walk runs writes into the Unix home folder.
set -eu
prefix=$(realpath "$WINEPREFIX")
profile=$(wine cmd /c echo %USERPROFILE% </dev/null 2>/dev/null | tr -d '\r')
status=0
for folder in Desktop Documents Downloads Music Pictures Videos; do
    unix=$(winepath -u "$profile\\$folder" 2>/dev/null)
    resolved=$(realpath -m "$unix")
    case "$resolved/" in
        "$prefix"/*) ;;
        *) echo "$profile\\$folder is $resolved, outside the prefix $prefix"; status=1 ;;
    esac
done
exit $status
