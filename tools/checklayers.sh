#!/usr/bin/env bash
# The layers the libraries of src enforce, said once more by their includes: a folder may
# include only from itself and from the folders below it. Beside the build, so that the
# offending line is named. Usage: tools/checklayers.sh [src folder]
set -uo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
features="masters enrollment printing statistics housekeeping"
allowed() { # folder -> the folders it may include from
    case "$1" in
    startup) echo "startup" ;;
    records) echo "records" ;;
    platform) echo "platform records" ;;
    deskapi) echo "deskapi platform records" ;;
    housekeeping) echo "housekeeping deskapi platform records startup" ;;
    masters | enrollment | printing | statistics) echo "$1 deskapi platform records" ;;
    desk) echo "desk $features deskapi platform records startup" ;;
    *) echo "" ;;
    esac
}
status=0
for dir in "$src"/*/; do
    folder="$(basename "$dir")"
    ok=" $(allowed "$folder") "
    while IFS=: read -r file line text; do
        target="$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$text")"
        if [[ "$ok" != *" $target "* ]]; then
            echo "${file#"$src"/}:$line: $folder may not include from $target: $text"
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include "[^"/]+/' "$dir" --include='*.cpp' --include='*.h')
done
exit $status
