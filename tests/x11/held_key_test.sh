#!/usr/bin/env bash
# A held arrow key on a real X server (run under xvfb-run, no window manager):
# the server repeats the key far faster than the steps' pace, and stepping must
# end with the release.
#   held_key_test.sh NOTENLOTSE WATCH_REGION SONG_MID [STEPS [WATCH_AFTER_SECONDS]]
# The key is held until STEPS steps have reached the screen (three seconds at
# the pace), not for a set time. Prints the figures; fails when the steps
# while held come far off the pace or a step comes after the release.
set -euo pipefail
app=$1 watch=$2 song=$3 steps=${4:-15} watch_after=${5:-2}

# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"
# shellcheck source=phone.sh
source "$(dirname "$0")/phone.sh"

now_ms() { date +%s%3N; }

cp "$song" "$work/lied.mid"
(cd "$work" && exec "$app" lied.mid >"$work/out.log" 2>&1) &
pid=$!
pids+=("$pid")
id=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^Notenlotse$' | head -n1) ||
  fail "kein Fenster"
xdotool windowfocus --sync "$id"
# The song is open once the first note's key is red.
for _ in $(seq 1 200); do
  [ "$(pixels_near "$id" 20 330 120 105 255 0 0)" -gt 0 ] && break
  sleep 0.1
done

# The display line and the bar below it change with every step. The watch
# ends $watch_after s after its input does, which comes with the release.
ms() { awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }'; }
after_ms=$(ms "$watch_after")
mkfifo "$work/release" "$work/lines"
"$watch" "$id" 31 221 97 24 "$after_ms" <"$work/release" >"$work/lines" 2>"$work/watch.log" &
watch_pid=$!
pids+=("$watch_pid")
# Its input first, then its lines: each side's open waits for the other.
exec {release}>"$work/release"
exec {lines}<"$work/lines"
# Takes the watch's next line into $work/changes as it comes, waiting at
# most $1 ms for it; fails when none comes in that time.
next_line() {
  local wait=$(($1 > 0 ? $1 : 0))
  IFS= read -r -t "$((wait / 1000)).$(printf %03d $((wait % 1000)))" -u "$lines" line || return 1
  echo "$line" >>"$work/changes"
}
: >"$work/changes"
until [ "${line:-}" = bereit ]; do next_line 20000 || fail "watch_region: kein erstes Bild"; done
# At the pace a step takes 200 ms; a machine too busy for a third of the
# pace fails on the limit.
pace=200
limit=$((steps * pace * 3))
down=$(now_ms)
xdotool keydown Right
seen=0
while [ "$seen" -lt "$steps" ] && next_line $((limit - ($(now_ms) - down))); do
  [[ $line =~ ^[0-9] ]] && seen=$((seen + 1))
done
xdotool keyup Right
up=$(now_ms)
exec {release}>&-
held_ms=$((up - down))
# The rest, up to the watch's end.
cat <&"$lines" >>"$work/changes"
wait "$watch_pid" || fail "watch_region: $(cat "$work/watch.log")"

# A step that was due within the pause of the release may still come, and a
# step reaches the screen a little after it is taken.
late=300
read -r while_held after last < <(awk -v d="$down" -v u="$up" -v late="$late" '
  $1 !~ /^[0-9]+$/ { next }
  $1 >= d && $1 <= u + late { h++ }
  $1 > u + late { a++ }
  $1 >= d { last = $1 - u }
  END { print h + 0, a + 0, last + 0 }' "$work/changes")
echo "gehalten ${held_ms} ms: $while_held Schritte; danach (ab ${late} ms nach dem Loslassen): $after Schritte;" \
  "der letzte Schritt ${last} ms nach dem Loslassen"

kill "$pid" 2>/dev/null || true

# The pace needs the processor: on a busy machine fewer steps come, never more.
want=$((held_ms / pace + 1))
[ "$while_held" -ge "$steps" ] || fail "nach ${limit} ms Halten erst $while_held Schritte, erwartet $steps"
[ "$while_held" -le $((want + 2)) ] || fail "beim Halten $while_held Schritte, erwartet etwa $want"
[ "$after" -eq 0 ] || fail "$after Schritte nach dem Loslassen"
echo "ok - Schritte im Takt, keiner nach dem Loslassen"
