#!/usr/bin/env bash
# Converts a 256 MiB worst-case file (one tick sum over bytes that are neither
# 0x80 nor 0x90) and compares the time with `cat FILE > /dev/null` on the same
# file in the same run. Prints both times (best of N) and the ratio.
# Usage: bench/conversion/run.sh [BUILD_DIR] [MIB] [RUNS]
set -euo pipefail
build=${1:-build/default}
mib=${2:-256}
runs=${3:-5}
tool=$build/src/tools/notenlotse-convert
[ -x "$tool" ] || { echo "erst bauen: $tool fehlt" >&2; exit 1; }
file=$(mktemp --tmpdir notenlotse-bench-XXXXXX.mid)
trap 'rm -f "$file"' EXIT

python3 - "$file" "$mib" <<'PY'
import os, sys
path, mib = sys.argv[1], int(sys.argv[2])
# Random bytes with 0x80 and 0x90 replaced: every byte joins the one tick sum.
table = bytes(b if b not in (0x80, 0x90) else 0x7F for b in range(256))
with open(path, "wb") as f:
    f.write(b"MThd\0\0\0\6\0\0\0\1\0\x60" + b"\x90\x3c\x64")
    chunk = 1 << 20
    for _ in range(mib):
        f.write(os.urandom(chunk).translate(table))
PY

best() {  # best wall time in ms of running "$@" $runs times
  local b=999999999 s e t
  for _ in $(seq "$runs"); do
    s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N)
    t=$(( (e - s) / 1000000 )); [ "$t" -lt "$b" ] && b=$t
  done
  echo "$b"
}
cat "$file" >/dev/null   # warm the page cache for both
t_cat=$(best sh -c 'cat "$1" > /dev/null' _ "$file")
t_conv=$(best "$tool" "$file")
peak_kib=$( { /usr/bin/time -f %M "$tool" "$file" >/dev/null; } 2>&1 | tail -n 1 )
echo "file: ${mib} MiB, best of $runs"
echo "cat:                ${t_cat} ms"
echo "notenlotse-convert: ${t_conv} ms (peak RSS ${peak_kib} KiB)"
awk -v a="$t_conv" -v b="$t_cat" 'BEGIN { printf "ratio: %.2f\n", (b > 0 ? a / b : 0) }'
