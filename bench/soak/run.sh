#!/usr/bin/env bash
# Memory of the real program over many cycles of open (through the real file
# dialog, path typed), two steps, "Play" and its stop, and "Print", on a fresh
# X server (Xvfb). After a warm-up of 20 cycles, prints what the process
# holds (resident, proportional and anonymous memory, the last being the
# heap and the other private allocations) every 50 cycles and the growth
# over all of them. Target: under 1 MB of growth over 300 cycles.
# Usage: bench/soak/run.sh BUILD_DIR [CYCLES]
set -euo pipefail
build=${1:?Aufruf: bench/soak/run.sh BUILD_DIR [CYCLES]}
cycles=${2:-300}
root=$(cd "$(dirname "$0")/../.." && pwd)
app=$(realpath "$build/src/notenlotse")
[ -x "$app" ] || { echo "erst bauen: $app fehlt" >&2; exit 1; }
if [ -z "${DISPLAY_FOR_SOAK:-}" ]; then
  export DISPLAY_FOR_SOAK=1 QT_QPA_PLATFORM=xcb
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$cycles"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }
source "$root/tests/x11/phone.sh"

mkdir -p "$work/home" "$work/run" "$work/cwd"
chmod 700 "$work/run"
# ALSA's null device: "Play" plays without a sound card.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/home/.asoundrc"
cp "$root/assets/beispiel.mid" "$work/Lied.mid"
# A fresh home; no printer, so that no job leaves the machine: "Print" ends
# in its box each time.
(cd "$work/cwd" && exec env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" CUPS_SERVER=/nonexistent/cups.sock \
  "$app" >"$work/out.log" 2>&1) &
pid=$!
id=$(phone_window "$pid")

cycle() {
  phone_open "$pid" "$id" "$work/Lied.mid"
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

for _ in $(seq 1 20); do cycle; done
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
  "(je Zyklus $(((anon - anon0) * 1000 / cycles)) B anonym)"
