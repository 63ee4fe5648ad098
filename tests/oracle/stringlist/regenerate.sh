#!/bin/sh
# Rebuilds the golden values with Free Pascal: ./regenerate.sh (needs fpc).
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fpc -FE"$tmp" -FU"$tmp" -O1 stringlist.pas >/dev/null
"$tmp/stringlist" > stringlist.tsv
