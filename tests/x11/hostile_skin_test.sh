#!/usr/bin/env bash
# Skin files that are no plain files, or far too large, beside the real
# program: the window still comes up within a few seconds.
#   hostile_skin_test.sh NOTENLOTSE [SECONDS]
# Prints how long each start took to a visible window; SECONDS (default 10)
# is the most any may take.
set -euo pipefail
app=$1 limit=${2:-10}

# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"

# "keiner" without an outline, "leer" for one that leaves nothing visible.
outline_of() {
  local info
  info=$(xwininfo -shape -id "$1")
  if grep -q 'No window shape defined' <<<"$info"; then echo keiner
  elif grep -q 'Window shape extents: *0x0' <<<"$info"; then echo leer
  else echo vorhanden; fi
}

# A mask file of $2 rectangles: one-pixel ones in a checkerboard that leaves
# no two of them in one piece (more pieces than an X request holds), or
# overlapping rows of the phone that make one piece.
many_rect_mask() { # file count checkerboard|rows
  perl -e '
    my ($n, $kind) = @ARGV;
    binmode STDOUT;
    print pack("V9", 32 + 16 * $n, 32, 1, $n, 16 * $n, 0, 0, 160, 473);
    for my $i (0 .. $n - 1) {
      if ($kind eq "checkerboard") {
        my $y = int($i / 80) % 473;
        my $x = 2 * ($i % 80) + $y % 2;
        print pack("l<4", $x, $y, $x + 1, $y + 1);
      } else {
        print pack("l<4", 3 + $i % 7, $i % 465, 151 - $i % 5, $i % 465 + 1);
      }
    }' "$2" "$3" > "$1"
}

# Each case: a name, how to make the skin files in folder $1, the outline
# the window ends up with.
case_none() { :; }
case_fifo_mask() { mkfifo "$1/skin.msk"; }
case_random_mask() { ln -s /dev/urandom "$1/skin.msk"; }
case_million_rows() { many_rect_mask "$1/skin.msk" 1000000 rows; }
case_million_checkerboard() { many_rect_mask "$1/skin.msk" 1000000 checkerboard; }
case_fifo_picture() { mkfifo "$1/skin.bmp"; }
case_random_picture() { ln -s /dev/urandom "$1/skin.bmp"; ln -s /dev/zero "$1/skin.msk"; }
cases=(
  "keine Skin-Dateien (zum Vergleich)|case_none|keiner"
  "FIFO als skin.msk|case_fifo_mask|keiner"
  "Verweis auf /dev/urandom als skin.msk|case_random_mask|keiner"
  "1 000 000 Rechtecke in skin.msk, ein Stück|case_million_rows|vorhanden"
  "1 000 000 Rechtecke in skin.msk, Schachbrett|case_million_checkerboard|keiner"
  "FIFO als skin.bmp|case_fifo_picture|keiner"
  "Verweis auf /dev/urandom als skin.bmp, /dev/zero als skin.msk|case_random_picture|keiner"
)

failed=0
bad() { echo "FEHLER: $*" >&2; failed=1; }

n=0
for row in "${cases[@]}"; do
  IFS='|' read -r name make outline <<<"$row"
  n=$((n + 1))
  dir="$work/$n"
  mkdir -p "$dir"
  cp "$app" "$dir/notenlotse"
  "$make" "$dir"

  begin=$(date +%s%N)
  (cd "$dir" && exec "$dir/notenlotse" >"$work/out.log" 2>&1) &
  pid=$!
  pids+=("$pid")
  id= ms=0
  while [ -z "$id" ]; do
    id=$(xdotool search --onlyvisible --pid "$pid" --name '^Notenlotse$' 2>/dev/null | head -n1 || true)
    ms=$((($(date +%s%N) - begin) / 1000000))
    [ -n "$id" ] && break
    if [ "$ms" -gt $((limit * 1000)) ]; then bad "$name: nach $limit s noch kein Fenster"; break; fi
    if ! kill -0 "$pid" 2>/dev/null; then bad "$name: Programm beendet ohne Fenster: $(cat "$work/out.log")"; break; fi
    sleep 0.02
  done
  if [ -n "$id" ]; then
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "${WIDTH}x${HEIGHT}" != "160x473" ]; then
      bad "$name: Fenster ${WIDTH}x${HEIGHT}, kein Telefon"
    elif [ "$(outline_of "$id")" != "$outline" ]; then
      bad "$name: Umriss $(outline_of "$id"), erwartet $outline"
    else
      printf 'ok - %s: Fenster nach %d.%03d s\n' "$name" $((ms / 1000)) $((ms % 1000))
    fi
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
[ "$failed" = 0 ] || exit 1
echo "alle Prüfungen mit feindlichen Skin-Dateien bestanden"
