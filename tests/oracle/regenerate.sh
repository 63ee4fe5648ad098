#!/bin/sh
# Rebuilds golden values with Free Pascal (fpc). For each name given (default: every folder
# here holding <name>/<name>.pas), compiles the program and writes what it prints to
# <name>/<name>.tsv. Tests read the committed .tsv files and never need fpc.
set -e
cd "$(dirname "$0")"
if [ $# -eq 0 ]; then
    for dir in */; do
        name=${dir%/}
        [ -f "$name/$name.pas" ] && set -- "$@" "$name"
    done
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for name in "$@"; do
    fpc -FE"$tmp" -FU"$tmp" -O1 "$name/$name.pas" >/dev/null
    "$tmp/$name" > "$name/$name.tsv"
done
