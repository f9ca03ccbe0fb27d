#!/usr/bin/env bash
# Memory of the real program over many cycles of open (through the real file
# dialog, path typed), two steps, "Play" and its stop, "Print", and the
# casing menu's features: the preview started and stopped, the key sequence
# copied, the PDF saved (through the real save dialog) and the preparation
# dialog opened on the file and closed, on a fresh X server (Xvfb). After a
# warm-up of 20 cycles, prints what the process holds (resident,
# proportional and anonymous memory, the last being the heap and the other
# private allocations) every 50 cycles and the growth over all of them, in
# all and per cycle. Target: under 1 MB of growth over 300 cycles.
# Usage: bench/soak/run.sh BUILD_DIR [CYCLES [WARM-UP]]
set -euo pipefail
build=${1:?Aufruf: bench/soak/run.sh BUILD_DIR [CYCLES [WARM-UP]]}
cycles=${2:-300}
warmup=${3:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
app=$(realpath "$build/src/notenlotse")
[ -x "$app" ] || { echo "erst bauen: $app fehlt" >&2; exit 1; }
if [ -z "${DISPLAY_FOR_SOAK:-}" ]; then
  export DISPLAY_FOR_SOAK=1 QT_QPA_PLATFORM=xcb
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$cycles" "$warmup"
fi

source "$root/tests/x11/scratch.sh"
source "$root/tests/x11/phone.sh"
quiet_home
mkdir -p "$work/cwd"
cp "$root/assets/beispiel.mid" "$work/Lied.mid"
# A fresh home; no printer, so that no job leaves the machine: "Print" ends
# in its box each time.
(cd "$work/cwd" && exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" CUPS_SERVER=/nonexistent/cups.sock \
  "$app" >"$work/out.log" 2>&1) &
pid=$!
pids+=("$pid")
id=$(phone_window "$pid")

# The path $3 typed into the file dialog that opens; prints the dialog.
type_into_dialog() {
  local dialog
  dialog=$(phone_wait_other "$1" "$2")
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 2 "$3"
  echo "$dialog"
}
# Presses $3 in window $2 until it is gone; under load a key may come
# before the window takes the focus, or a completion list may take it.
key_until_gone() {
  local i j
  for i in $(seq 1 10); do
    xdotool windowfocus --sync "$2" key "$3" 2>/dev/null || true
    for j in $(seq 1 30); do
      xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -qx "$2" || return 0
      sleep 0.1
    done
  done
  fail "Fenster $2 bleibt offen"
}

cycle() {
  local dialog w i
  phone_open "$pid" "$id" "$work/Lied.mid"
  # The preview on and off, the keys copied.
  phone_menu "$pid" "$id" 3
  phone_menu "$pid" "$id" 3
  phone_menu "$pid" "$id" 4
  # The PDF, saved anew (no question about an old one).
  rm -f "$work/Lied.pdf"
  phone_menu "$pid" "$id" 5
  dialog=$(type_into_dialog "$pid" "$id" "$work/Lied.pdf")
  phone_enter_until_alone "$pid" "$id" "$dialog"
  # The preparation dialog on the file, then closed.
  phone_menu "$pid" "$id" 2
  dialog=$(type_into_dialog "$pid" "$id" "$work/Lied.mid")
  key_until_gone "$pid" "$dialog" Return
  w=$(phone_wait_other "$pid" "$id")
  key_until_gone "$pid" "$w" Escape
  phone_wait_alone "$pid" "$id"
  phone_press "$pid" "$id" next
  phone_press "$pid" "$id" next
  phone_press "$pid" "$id" play
  # Without an audio output "Play" has its box; otherwise the second press stops.
  [ -n "$(phone_close_any "$pid" "$id" 1)" ] || phone_press "$pid" "$id" play
  phone_press "$pid" "$id" print
  phone_close_any "$pid" "$id" 3 >/dev/null
}
# Rss, Pss and Anonymous in kB.
memory() {
  sleep 1
  awk '/^(Rss|Pss|Anonymous):/ { v[$1] = $2 } END { print v["Rss:"], v["Pss:"], v["Anonymous:"] }' \
    "/proc/$pid/smaps_rollup"
}

for _ in $(seq 1 "$warmup"); do cycle; done
read -r rss0 pss0 anon0 < <(memory)
printf '%8s %10s %10s %10s\n' Zyklen "RSS kB" "PSS kB" "anonym kB"
printf '%8d %10d %10d %10d\n' 0 "$rss0" "$pss0" "$anon0"
for ((i = 1; i <= cycles; i++)); do
  cycle
  if ((i % 50 == 0 || i == cycles)); then
    read -r rss pss anon < <(memory)
    printf '%8d %10d %10d %10d\n' "$i" "$rss" "$pss" "$anon"
  fi
done
echo "Anstieg über $cycles Zyklen: RSS $((rss - rss0)) kB, PSS $((pss - pss0)) kB, anonym $((anon - anon0)) kB" \
  "(je Zyklus $(((rss - rss0) * 1000 / cycles)) B RSS, $(((anon - anon0) * 1000 / cycles)) B anonym)"
# Target: under 1 MB (1024 kB) over all cycles.
if ((anon - anon0 >= 1024 || rss - rss0 >= 1024)); then echo "Ziel verfehlt: 1 MB oder mehr"; exit 1; fi
