#!/bin/sh
# man-page.sh PROGRAM OUTPUT.gz [RELATED...]
# A German manual page made from the program's --help and --version: the
# "Aufruf:" lines give the synopsis, the first sentence after them the
# one-line description, the rest the description; RELATED go under
# "SIEHE AUCH". Written gzipped, as the package installs it.
set -eu
program=$1
out=$2
shift 2
name=$(basename "$program")
help=$("$program" --help)
version=$("$program" --version | awk 'NR == 1 { print $NF }')
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
printf '%s\n' "$help" |
  awk -v name="$name" -v version="$version" -v related="$*" -f "$(dirname "$0")/man-page.awk" |
  gzip -9n >"$tmp"
chmod 644 "$tmp"
mv "$tmp" "$out"
trap - EXIT
