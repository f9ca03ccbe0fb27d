#!/usr/bin/env bash
# Processor time of the idle window, from /proc/PID/stat over 10 s, in the
# real program on a fresh X server (Xvfb) with ALSA's null device as the
# sound output (a sink that never blocks: whatever keeps an audio stream
# open spins on it). Measured first on the fresh window with a file open
# (the anchor), then again after a "Play" and its stop and a preview
# ("Notenliste anhören") and its stop. Target: the second no more than the
# anchor plus 1 % of a core.
# Usage: bench/idle/run.sh BUILD_DIR [PROGRAM]
set -euo pipefail
build=${1:?Aufruf: bench/idle/run.sh BUILD_DIR [PROGRAM]}
root=$(cd "$(dirname "$0")/../.." && pwd)
app=$(realpath "${2:-$build/src/notenlotse}")
[ -x "$app" ] || { echo "erst bauen: $app fehlt" >&2; exit 1; }
if [ -z "${DISPLAY_FOR_IDLE:-}" ]; then
  export DISPLAY_FOR_IDLE=1 QT_QPA_PLATFORM=xcb
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$app"
fi

source "$root/tests/x11/scratch.sh"
source "$root/tests/x11/phone.sh"
quiet_home
cp "$root/assets/beispiel.mid" "$work/Lied.mid"
env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "$app" "$work/Lied.mid" >"$work/out.log" 2>&1 &
pid=$!
pids+=("$pid")
id=$(phone_window "$pid")

# Per cent of one core over 10 s: user and system time, fields 14 and 15.
busy() {
  local t0 t1 hz
  hz=$(getconf CLK_TCK)
  sleep 1
  t0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  sleep 10
  t1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  echo "scale=1; ($t1 - $t0) * 100 / ($hz * 10)" | bc
}
threads() { ls "/proc/$pid/task" | wc -l; }

anchor=$(busy)
echo "frisch geöffnet:          $anchor % eines Kerns, $(threads) Threads"
phone_press "$pid" "$id" play
sleep 2
playing=$(threads)
phone_press "$pid" "$id" play
phone_menu "$pid" "$id" 3
sleep 2
previewing=$(threads)
phone_menu "$pid" "$id" 3
[ -z "$(phone_other_window "$pid" "$id")" ] || fail "ein Kasten ist offen: $(cat "$work/out.log")"
echo "Threads beim Abspielen:   $playing, beim Vorhören: $previewing"
after=$(busy)
echo "nach Play und Vorhören:   $after % eines Kerns, $(threads) Threads"
if [ "$(echo "$after > $anchor + 1" | bc)" = 1 ]; then echo "Ziel verfehlt"; exit 1; fi
