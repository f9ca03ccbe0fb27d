#!/usr/bin/env bash
# A 1 GiB .mid file (the sample song, then a hole of zeros up to 1 GiB)
# named on the command line of the real window on a fresh X server (Xvfb),
# against the sample song itself in the same run: how long from the start
# until the window answers (the song's yellow "Play", or the box that refuses
# a file beyond the size cap), the process's peak resident memory, and the
# ratios. Target: the huge file gets its box, at most 2 times the song's
# time and memory.
# Usage: bench/playback/huge_file.sh BUILD_DIR
set -euo pipefail
build=${1:?Aufruf: bench/playback/huge_file.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/../.." && pwd)
app=$(realpath "$build/src/notenlotse")
[ -x "$app" ] || { echo "erst bauen: $app fehlt" >&2; exit 1; }
if [ -z "${DISPLAY_FOR_HUGE:-}" ]; then
  export DISPLAY_FOR_HUGE=1 QT_QPA_PLATFORM=xcb
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

source "$root/tests/x11/scratch.sh"
source "$root/tests/x11/phone.sh"
# What the program said goes with the failure.
fail() { echo "FEHLER: $*" >&2; cat "$work/out.log" >&2 2>/dev/null; exit 1; }
quiet_home
cp "$root/assets/beispiel.mid" "$work/lied.mid"
cp "$root/assets/beispiel.mid" "$work/gross.mid"
truncate -s 1G "$work/gross.mid"

# Waits up to five minutes for the command after it.
wait_for() {
  local end=$((SECONDS + 300))
  until "$@"; do
    ((SECONDS < end)) || fail "keine Antwort nach fünf Minuten"
    sleep 0.05
  done
}

# Prints: seconds until the window answers, the answer, peak memory in kB.
measure() {
  local start answered answer=
  start=$(date +%s.%N)
  HOME="$work/home" "$app" "$1" >"$work/out.log" 2>&1 &
  pid=$!
  id=$(phone_window "$pid")
  # The conversion has run once the yellow "Play" shows.
  play_shown() {
    [ "$(import -window "$id" -crop 21x14+102+274 png:- 2>/dev/null |
      convert - -fuzz 20% -fill white -opaque yellow -fill black +opaque white -format '%[fx:mean>0]' info:)" = 1 ]
  }
  answered() {
    if [ -n "$(phone_other_window "$pid" "$id")" ]; then answer=Kasten
    elif play_shown; then answer=Play
    else return 1; fi
  }
  wait_for answered
  answered=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$answered" 'BEGIN { print b - a }')" "$answer" \
    "$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

read -r open0 answer0 peak0 < <(measure "$work/lied.mid")
read -r open1 answer1 peak1 < <(measure "$work/gross.mid")
awk -v o0="$open0" -v a0="$answer0" -v m0="$peak0" -v o1="$open1" -v a1="$answer1" -v m1="$peak1" 'BEGIN {
  printf "%-12s %22s %16s\n", "Datei", "Start bis Antwort s", "Speicher MB"
  printf "%-12s %13.2f (%s) %16d\n", "Lied", o0, a0, m0 / 1024
  printf "%-12s %13.2f (%s) %16d\n", "1 GiB", o1, a1, m1 / 1024
  printf "Verhältnis 1 GiB zu Lied: Zeit %.2f, Speicher %.2f\n", o1 / o0, m1 / m0 }'
if [ "$answer0" != Play ] || [ "$answer1" != Kasten ] ||
  [ "$(awk -v o0="$open0" -v o1="$open1" -v m0="$peak0" -v m1="$peak1" 'BEGIN { print (o1 > 2 * o0 || m1 > 2 * m0) }')" = 1 ]; then
  echo "Ziel verfehlt"
  exit 1
fi
