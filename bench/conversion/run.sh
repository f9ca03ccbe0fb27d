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

best() {  # "WALL CPU": the best wall and the best CPU time (user + system) in ms of $runs runs of "$@"
  python3 - "$runs" "$@" <<'PY'
import os, subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
wall = cpu = float("inf")
for _ in range(runs):
    start = time.perf_counter()
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = min(wall, time.perf_counter() - start)
    cpu = min(cpu, usage.ru_utime + usage.ru_stime)
print(f"{wall * 1000:.0f} {cpu * 1000:.0f}")
PY
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
cat "$worst" "$dense" >/dev/null   # warm the page cache for all runs
read -r w_cat c_cat < <(best cat "$worst")
read -r w_worst c_worst < <(best "$tool" "$worst")
/usr/bin/time -f %M -o "$rss" "$tool" "$worst" >/dev/null 2>&1
peak_kib=$(tail -n 1 "$rss")
read -r w_loop c_loop < <(best "$loop" "$dense")
read -r w_dense c_dense < <(best "$tool" "$dense")
# On a busy machine the wall times mostly measure waiting for a core; the
# CPU times show the work done.
echo "files: ${mib} MiB each, best of $runs; wall time, then CPU time (user + system)"
echo "worst case: cat ${w_cat} ms / ${c_cat} ms, notenlotse-convert ${w_worst} ms / ${c_worst} ms (peak RSS ${peak_kib} KiB)"
echo "            ratio wall $(ratio "$w_worst" "$w_cat"), CPU $(ratio "$c_worst" "$c_cat")"
echo "dense:      byte loop ${w_loop} ms / ${c_loop} ms, notenlotse-convert ${w_dense} ms / ${c_dense} ms"
echo "            ratio wall $(ratio "$w_dense" "$w_loop"), CPU $(ratio "$c_dense" "$c_loop")"
