#!/usr/bin/env bash
# "Play" on a 1 GiB .mid file (the sample song, then a hole of zeros up to
# 1 GiB) in the real window on a fresh X server (Xvfb), against "Play" on the
# sample song itself in the same run: how long from the press until the
# window answers (a box, or the caption "Stop"), the process's peak resident
# memory, and the ratios. Each file is named on the command line, so its
# conversion has run before the press. Target: at most 2 on both.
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

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FEHLER: $*" >&2; cat "$work/out.log" >&2 2>/dev/null; exit 1; }
source "$root/tests/x11/phone.sh"

mkdir -p "$work/home"
# ALSA's null device: "Play" can start without a sound card.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/home/.asoundrc"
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

# Prints: seconds to open, seconds from the press to the answer, the answer,
# peak memory in kB.
measure() {
  local start converted pressed answered before answer=
  start=$(date +%s.%N)
  HOME="$work/home" "$app" "$1" >"$work/out.log" 2>&1 &
  pid=$!
  id=$(phone_window "$pid")
  play_area() { import -window "$id" -crop 21x14+102+274 -depth 8 rgb:- 2>/dev/null | md5sum; }
  # The conversion has run once the yellow "Play" shows.
  play_shown() {
    [ "$(import -window "$id" -crop 21x14+102+274 png:- 2>/dev/null |
      convert - -fuzz 20% -fill white -opaque yellow -fill black +opaque white -format '%[fx:mean>0]' info:)" = 1 ]
  }
  answered() {
    if [ -n "$(phone_other_window "$pid" "$id")" ]; then answer=Kasten
    elif [ "$(play_area)" != "$before" ]; then answer=Stop
    else return 1; fi
  }
  wait_for play_shown
  converted=$(date +%s.%N)
  before=$(play_area)
  phone_press "$pid" "$id" play
  pressed=$(date +%s.%N)
  wait_for answered
  answered=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$converted" 'BEGIN { print b - a }')" \
    "$(awk -v a="$pressed" -v b="$answered" 'BEGIN { print b - a }')" "$answer" \
    "$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

read -r open0 play0 answer0 peak0 < <(measure "$work/lied.mid")
read -r open1 play1 answer1 peak1 < <(measure "$work/gross.mid")
awk -v o0="$open0" -v p0="$play0" -v a0="$answer0" -v m0="$peak0" \
    -v o1="$open1" -v p1="$play1" -v a1="$answer1" -v m1="$peak1" 'BEGIN {
  printf "%-12s %12s %22s %16s\n", "Datei", "Öffnen s", "\"Play\" bis Antwort s", "Speicher MB"
  printf "%-12s %12.2f %15.2f (%s) %16d\n", "Lied", o0, p0, a0, m0 / 1024
  printf "%-12s %12.2f %15.2f (%s) %16d\n", "1 GiB", o1, p1, a1, m1 / 1024
  printf "Verhältnis 1 GiB zu Lied: \"Play\" %.2f, Speicher %.2f\n", p1 / p0, m1 / m0 }'
