#!/usr/bin/env bash
# Two files of the same size, each converted and measured against an anchor
# taken in the same run (best of N wall times, then the ratio):
# - worst case: one tick sum over bytes that are neither 0x80 nor 0x90,
#   against `cat FILE > /dev/null`;
# - dense: a note-on, then `80 3C 40 00` over and over (a note event every
#   four bytes), against notenlotse-bench-byte-loop, a plain loop that reads
#   the file through a 64 KiB buffer and decides for every byte whether it is
#   a note event or a tick.
# Usage: bench/conversion/run.sh [BUILD_DIR] [MIB] [RUNS]
set -euo pipefail
build=${1:-build/default}
mib=${2:-256}
runs=${3:-5}
tool=$build/src/tools/notenlotse-convert
loop=$build/bench/conversion/notenlotse-bench-byte-loop
for t in "$tool" "$loop"; do
  [ -x "$t" ] || { echo "erst bauen: $t fehlt" >&2; exit 1; }
done
worst=$(mktemp --tmpdir notenlotse-bench-XXXXXX.mid)
dense=$(mktemp --tmpdir notenlotse-bench-XXXXXX.mid)
rss=$(mktemp --tmpdir notenlotse-bench-XXXXXX.rss)
trap 'rm -f "$worst" "$dense" "$rss"' EXIT

python3 - "$worst" "$dense" "$mib" <<'PY'
import os, sys
worst, dense, mib = sys.argv[1], sys.argv[2], int(sys.argv[3])
head = b"MThd\0\0\0\6\0\0\0\1\0\x60" + b"\x90\x3c\x64"
chunk = 1 << 20
# Random bytes with 0x80 and 0x90 replaced: every byte joins the one tick sum.
table = bytes(b if b not in (0x80, 0x90) else 0x7F for b in range(256))
with open(worst, "wb") as f:
    f.write(head)
    for _ in range(mib):
        f.write(os.urandom(chunk).translate(table))
# Note-offs with zero rests: a pause name and a note event every four bytes,
# never an entry, so the scan reads the whole file.
with open(dense, "wb") as f:
    f.write(head)
    block = b"\x80\x3c\x40\x00" * (chunk // 4)
    for _ in range(mib):
        f.write(block)
PY

best() {  # best wall time in ms of running "$@" $runs times
  local b=999999999 s e t
  for _ in $(seq "$runs"); do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    t=$(( (e - s) / 1000000 )); [ "$t" -lt "$b" ] && b=$t
  done
  echo "$b"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
cat "$worst" "$dense" >/dev/null   # warm the page cache for all runs
t_cat=$(best sh -c 'cat "$1" > /dev/null' _ "$worst")
t_worst=$(best "$tool" "$worst")
/usr/bin/time -f %M -o "$rss" "$tool" "$worst" >/dev/null 2>&1
peak_kib=$(tail -n 1 "$rss")
t_loop=$(best "$loop" "$dense")
t_dense=$(best "$tool" "$dense")
echo "files: ${mib} MiB each, best of $runs"
echo "worst case: cat ${t_cat} ms, notenlotse-convert ${t_worst} ms (peak RSS ${peak_kib} KiB), ratio $(ratio "$t_worst" "$t_cat")"
echo "dense:      byte loop ${t_loop} ms, notenlotse-convert ${t_dense} ms, ratio $(ratio "$t_dense" "$t_loop")"
