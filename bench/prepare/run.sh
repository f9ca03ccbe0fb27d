#!/usr/bin/env bash
# Prepares a 200 KB and a 2 MB multi-track file (running status, chords,
# drums, a long tune) and compares, in the same run, with `midicsv FILE`
# (the anchor: reading every event of the file once), `cat FILE` and
# notenlotse-convert on the same file. Prints the best processor time of
# R rounds of L runs each, per run, and the ratios; preparing should take
# no longer than midicsv.
# Usage: bench/prepare/run.sh [BUILD_DIR] [ROUNDS] [LOOPS]
set -euo pipefail
build=${1:-build/default}
rounds=${2:-5}
loops=${3:-50}
prepare=$build/src/tools/notenlotse-prepare
convert=$build/src/tools/notenlotse-convert
for t in "$prepare" "$convert"; do [ -x "$t" ] || { echo "erst bauen: $t fehlt" >&2; exit 1; }; done
# In a RAM folder where there is one: the output is synced before it is
# renamed into place, and a disk's sync time is the disk's, not preparing's.
ram=/dev/shm; [ -d "$ram" ] && [ -w "$ram" ] || ram=${TMPDIR:-/tmp}
dir=$(mktemp -d "$ram/notenlotse-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
command -v midicsv >/dev/null || { echo "midicsv fehlt (Paket midicsv)" >&2; exit 1; }

make_file() {  # $1: path, $2: scale of the note counts (1: about 200 KB)
/usr/bin/python3 - "$1" "$2" <<'PY'
import random, struct, sys
random.seed(1)

def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)

def track(events):  # events: (tick, bytes), written with running status
    events.sort(key=lambda e: e[0])
    out, at, status = bytearray(), 0, None
    for tick, data in events:
        out += vlq(tick - at)
        at = tick
        if data[0] < 0xF0 and data[0] == status:
            out += data[1:]
        else:
            out += data
            status = data[0] if data[0] < 0xF0 else None
    out += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(out)) + out

def notes(channel, keys, length, count, chord=1):
    ev = [(0, bytes([0xC0 | channel, random.randrange(128)]))]
    for i in range(count):
        t = i * length
        for c in range(chord):
            k = keys[i % len(keys)] + 4 * c
            ev.append((t, bytes([0x90 | channel, k, 90])))
            ev.append((t + length * 9 // 10, bytes([0x90 | channel, k, 0])))
    return ev

k = int(sys.argv[2])
tracks = [track([(0, b"\xff\x51\x03\x07\xa1\x20")])]
tracks.append(track(notes(0, [72, 74, 76, 77, 79, 81, 83, 84], 240, 9000 * k)))
tracks.append(track(notes(1, [48, 50, 52, 53], 480, 4500 * k, chord=3)))
tracks.append(track(notes(2, [36, 43], 960, 2200 * k)))
tracks.append(track(notes(9, [36, 38, 42], 240, 9000 * k)))
head = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), 480)
with open(sys.argv[1], "wb") as f:
    f.write(head + b"".join(tracks))
PY
}

best() {  # best processor time (user + system) in microseconds per run: $loops runs of "$@", $rounds times
  # Processor time, not the wall clock: on a machine shared with other
  # work the wall clock measures the others as much as the program.
  local b=999999999999 t
  for _ in $(seq "$rounds"); do
    t=$( { TIMEFORMAT='%3U %3S'; time (for _ in $(seq "$loops"); do "$@" >/dev/null 2>&1 || true; done); } 2>&1 )
    t=$(awk -v t="$t" -v n="$loops" 'BEGIN { split(t, a, " "); printf "%d", (a[1] + a[2]) * 1e6 / n }')
    [ "$t" -lt "$b" ] && b=$t
  done
  echo "$b"
}

measure() {  # $1: file, $2: loops
  local file=$1 loops=$2
  cat "$file" >/dev/null
  t_cat=$(best cat "$file")
  t_csv=$(best midicsv "$file")
  t_conv=$(best "$convert" "$file")
  # The file's "tune" is one scale over and over, which the choice rightly
  # takes for a figure: the voice is given, and the choice still weighs all.
  t_prep=$(best "$prepare" --stimme 1 "$file" "$dir/out.mid")
  /usr/bin/time -o "$dir/rss" -f %M "$prepare" --stimme 1 "$file" "$dir/out.mid" 2>/dev/null
  echo "file: $(stat -c %s "$file") bytes, 5 tracks; best of $rounds rounds of $loops runs"
  echo "  cat:                 ${t_cat} µs"
  echo "  midicsv:             ${t_csv} µs"
  echo "  notenlotse-convert:  ${t_conv} µs"
  echo "  notenlotse-prepare:  ${t_prep} µs (peak RSS $(cat "$dir/rss") KiB)"
  awk -v p="$t_prep" -v c="$t_cat" -v v="$t_conv" -v m="$t_csv" \
    'BEGIN { printf "  prepare/midicsv: %.2f   prepare/cat: %.2f   prepare/convert: %.2f\n", p / m, p / c, p / v }'
}
make_file "$dir/band.mid" 1
make_file "$dir/band-2mb.mid" 10
measure "$dir/band.mid" "$loops"
measure "$dir/band-2mb.mid" $(( (loops + 9) / 10 ))
