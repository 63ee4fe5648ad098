#!/bin/sh
# Rebuilds the record stream fixtures and the class library's reading of them with Free
# Pascal. Only this script needs fpc; the tests use the committed files.
set -eu
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fpc -O2 -FE"$out" writefixtures.pas >"$out/log" || { cat "$out/log"; exit 1; }
fpc -O2 -FE"$out" readback.pas >"$out/log" || { cat "$out/log"; exit 1; }
"$out/writefixtures"
"$out/readback" written.bin >written.fpc.txt
