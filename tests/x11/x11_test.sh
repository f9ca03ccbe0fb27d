#!/usr/bin/env bash
# The real program on a real X server (run under xvfb-run, no window manager):
#   x11_test.sh NOTENLOTSE CLICK_TARGET MASK_TOOL FACE_BMP SONG_MID FACE_MSK
# FACE_MSK is the built-in face's outline as the build made it.
set -euo pipefail
app=$1 target=$2 mask_tool=$3 face=$4 song=$5 face_msk=$6

# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"
# shellcheck source=phone.sh
source "$(dirname "$0")/phone.sh"

# A folder with the program in it, as installed: skin files go beside it.
install_to() {
  mkdir -p "$1"
  cp "$app" "$1/notenlotse"
}

started_pid=
start() { # folder, working folder
  (cd "$2" && exec "$1/notenlotse" >"$work/out.log" 2>&1) &
  started_pid=$!
  pids+=("$started_pid")
}

# The id of the visible window called "Notenlotse" of process $1.
window_of() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --pid "$1" --name '^Notenlotse$' | head -n1) ||
    fail "kein Fenster von Prozess $1"
  echo "$id"
}

geometry() { # id -> "X Y W H"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# A visible window of process $1 other than $2 (the menu, a box), or nothing.
other_window() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx "$2" | head -n1 || true
}

# Waits up to 20 s until window $1 of process $2 is no longer visible.
wait_gone() {
  local i
  for i in $(seq 1 200); do
    xdotool search --onlyvisible --pid "$2" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
}

# Waits up to 20 s until window $1 stands at "X Y".
wait_at() {
  local i x y
  for i in $(seq 1 200); do
    read -r x y _ _ < <(geometry "$1")
    [ "$x $y" = "$2" ] && return
    sleep 0.1
  done
}

# Waits up to 20 s until at least one pixel of window $1 in the rectangle
# x y w h is near the colour "r g b": the window has drawn it.
wait_pixels() {
  local i
  for i in $(seq 1 200); do
    [ "$(pixels_near "$@")" -gt 0 ] && return
    sleep 0.1
  done
}

exit_code=
wait_exit() { # pid: sets exit_code, failing after 10 s
  local i
  for i in $(seq 1 100); do
    if ! kill -0 "$1" 2>/dev/null; then
      exit_code=0
      wait "$1" || exit_code=$?
      return
    fi
    sleep 0.1
  done
  fail "Prozess $1 läuft noch"
}

# A mask file with one rectangle, little-endian.
le32() { printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
one_rect_mask() { # file left top right bottom
  { le32 48; le32 32; le32 1; le32 1; le32 16
    le32 "$2"; le32 "$3"; le32 "$4"; le32 "$5"; le32 "$2"; le32 "$3"; le32 "$4"; le32 "$5"; } > "$1"
}

# Whether the window has an outline of its own.
outline_of() {
  if xwininfo -shape -id "$1" | grep -q 'No window shape defined'; then echo keiner; else echo vorhanden; fi
}

read -r screen_w screen_h < <(xdotool getdisplaygeometry)

echo "# plain window: size, no border, centred; skin files in the working folder are not used"
install_to "$work/plain"
mkdir -p "$work/cwd"
one_rect_mask "$work/cwd/skin.msk" 0 0 10 10
printf 'kein Bild' > "$work/cwd/skin.bmp"
start "$work/plain" "$work/cwd"
pid=$started_pid
id=$(window_of "$pid")
read -r x y w h < <(geometry "$id")
check "Größe" "160x473" "${w}x${h}"
check "mittig" "$(((screen_w - 160) / 2)) $(((screen_h - 473) / 2))" "$x $y"
hints=$(xprop -id "$id" _MOTIF_WM_HINTS)
# flags, functions, decorations: decorations 0 is "no border, no title bar".
check "ohne Rahmen" "0x0" "$(echo "$hints" | sed -E 's/.*= *//' | cut -d, -f3 | tr -d ' ')"
check "ohne Umriss" "keiner" "$(outline_of "$id")"
# Its frames go to the server in the requests, not through shared memory.
check "kein gemeinsamer Bildspeicher" "0" "$(grep -cE ' rw-s .*(/memfd:|/SYSV)' "/proc/$pid/maps" || true)"

echo "# dragging the picture moves the window; the right button opens the menu there instead"
# The menu opens on the press, at the pointer. It is looked for before the
# pointer moves on: a move and release inside it would choose an entry.
xdotool mousemove $((x + 150)) $((y + 100)) mousedown 3
menu=$(phone_wait_other "$pid" "$id")
[ -n "$menu" ] || fail "kein Menü nach dem Rechtsklick auf das Gehäuse"
read -r mx my _ _ < <(geometry "$menu")
check "Menü am Zeiger" "$((x + 150)) $((y + 100))" "$mx $my"
xdotool key Escape
phone_wait_alone "$pid" "$id"
check "Escape schließt das Menü" "" "$(other_window "$pid" "$id")"
xdotool mousemove $((x + 170)) $((y + 130)) mouseup 3
# Then a left drag by the same distance: the window ends where the left drag
# alone takes it, so the right drag moved it by nothing.
xdotool mousemove $((x + 150)) $((y + 100)) mousedown 1 mousemove $((x + 160)) $((y + 115)) \
  mousemove $((x + 170)) $((y + 130)) mouseup 1
wait_at "$id" "$((x + 20)) $((y + 30))"
read -r x2 y2 _ _ < <(geometry "$id")
check "Rechtsziehen bewegt nichts, Linksziehen bewegt" "$((x + 20)) $((y + 30))" "$x2 $y2"
x=$x2 y=$y2
check "kein Menü" "" "$(other_window "$pid" "$id")"

echo "# \"Exit\" with the right button ends the program"
xdotool mousemove $((x + 125)) $((y + 445)) click 3
wait_exit "$pid"
check "Ende mit Rechtsklick" "0" "$exit_code"

echo "# with the phone's outline: a click outside it reaches the window below"
"$target" >"$work/target.log" 2>&1 &
target_pid=$!
pids+=("$target_pid")
timeout 20 xdotool search --sync --onlyvisible --pid "$target_pid" --name '^Unterlage$' >/dev/null
install_to "$work/masked"
"$mask_tool" "$face" "$work/masked/skin.msk" >/dev/null
start "$work/masked" "$work/masked"
pid=$started_pid
id=$(window_of "$pid")
read -r x y _ _ < <(geometry "$id")
check "mit Umriss" "vorhanden" "$(outline_of "$id")"
# The casing beside the display is inside the outline; column 157 is the
# window's teal strip, outside it. The server routes each click as it comes,
# so once the second has reached the window below, the first has gone where
# it went.
xdotool mousemove $((x + 140)) $((y + 260)) click 1
xdotool mousemove $((x + 158)) $((y + 200)) click 1
for _ in $(seq 1 200); do
  grep -q '^press' "$work/target.log" && break
  sleep 0.1
done
check "Klick außerhalb des Umrisses" "press $((x + 158)) $((y + 200))" "$(grep '^press' "$work/target.log" | tr '\n' ';' | sed 's/;$//')"
read -r x2 y2 _ _ < <(geometry "$id")
check "Fenster bleibt" "$x $y" "$x2 $y2"
xdotool mousemove $((x + 125)) $((y + 445)) click 2
wait_exit "$pid"
check "Ende mit mittlerer Taste" "0" "$exit_code"

echo "# as installed, no skin file anywhere: the face's own outline from share/notenlotse/"
install_to "$work/usr/bin"
mkdir -p "$work/usr/share/notenlotse"
cp "$face_msk" "$work/usr/share/notenlotse/face.msk"
start "$work/usr/bin" "$work/cwd"
pid=$started_pid
id=$(window_of "$pid")
read -r x y _ _ < <(geometry "$id")
check "eigener Umriss" "vorhanden" "$(outline_of "$id")"
# On the screen: the phone's casing shows; at the white corners around it
# and at the strip beside it, what lies below (the full-screen window of the
# test before) shows through.
screen_near() { pixels_near root "$((x + $1))" "$((y + $2))" "$3" "$4" "$5" "$6" "$7"; }
screen_colour() { # x y, relative to the window -> "r g b"
  import -window root -crop "1x1+$((x + $1))+$((y + $2))" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# Drawn once "Öffne..." shows in yellow, in the window and so on the screen.
wait_pixels "$id" 38 273 36 14 255 255 0
[ "$(screen_near 38 273 36 14 255 255 0)" -gt 0 ] || fail "das Handy ist nicht zu sehen"
below=$(screen_colour -20 200)
[ "$below" != "255 255 255" ] || fail "die Unterlage ist weiß wie der Rand des Bildes"
check "Ecke oben links zeigt die Unterlage" "$below" "$(screen_colour 0 0)"
check "Ecke unten rechts zeigt die Unterlage" "$below" "$(screen_colour 152 470)"
check "neben dem Handy die Unterlage" "$below" "$(screen_colour 158 200)"
xdotool mousemove $((x + 125)) $((y + 445)) click 1
wait_exit "$pid"
check "Ende" "0" "$exit_code"

echo "# a file named on the command line is open once the window shows"
# Nothing red on the keypad and no "<" before a file is open.
start "$work/plain" "$work/cwd"
pid=$started_pid
id=$(window_of "$pid")
# The teal strip at the right edge shows once the face is drawn.
wait_pixels "$id" 157 200 2 10 0 128 128
check "ohne Datei kein roter Tastenname" "0" "$(pixels_near "$id" 20 330 120 105 255 0 0)"
check "ohne Datei kein <" "0" "$(pixels_near "$id" 47 294 19 28 255 255 0)"
read -r x y _ _ < <(geometry "$id")
xdotool mousemove $((x + 125)) $((y + 445)) click 1
wait_exit "$pid"
cp "$song" "$work/cwd/Lied vom Rand.mid"
(cd "$work/cwd" && exec "$work/plain/notenlotse" "Lied vom Rand.mid" >"$work/out.log" 2>&1) &
pid=$!
pids+=("$pid")
id=$(window_of "$pid")
wait_pixels "$id" 20 330 120 105 255 0 0
[ -z "$(other_window "$pid" "$id")" ] || fail "ein Fehlerkasten beim Öffnen von der Befehlszeile"
red=$(pixels_near "$id" 20 330 120 105 255 0 0)
[ "$red" -gt 0 ] || fail "keine Taste der ersten Note rot markiert"
echo "ok - die Taste der ersten Note ist rot ($red Bildpunkte)"
yellow=$(pixels_near "$id" 47 294 19 28 255 255 0)
[ "$yellow" -gt 0 ] || fail "\"<\" nicht sichtbar"
echo "ok - \"<\" ist sichtbar"
read -r x y _ _ < <(geometry "$id")
xdotool mousemove $((x + 125)) $((y + 445)) click 1
wait_exit "$pid"
check "Ende" "0" "$exit_code"

echo "# a missing file on the command line: the box of a chosen file"
(cd "$work/cwd" && exec "$work/plain/notenlotse" "fehlt.mid" >"$work/out.log" 2>&1) &
pid=$!
pids+=("$pid")
id=$(window_of "$pid")
box=$(phone_wait_other "$pid" "$id")
[ -n "$box" ] || fail "kein Fehlerkasten für eine fehlende Datei"
echo "ok - Fehlerkasten"
xdotool windowfocus --sync "$box" key Return
phone_wait_alone "$pid" "$id"
[ -z "$(other_window "$pid" "$id")" ] || fail "der Fehlerkasten bleibt"
read -r x y _ _ < <(geometry "$id")
xdotool mousemove $((x + 125)) $((y + 445)) click 1
wait_exit "$pid"
check "Ende" "0" "$exit_code"

echo "# a skin.bmp that is no picture: the error box first, then the phone"
install_to "$work/badskin"
printf 'Das ist kein Bild.\n' > "$work/badskin/skin.bmp"
start "$work/badskin" "$work/badskin"
pid=$started_pid
box=$(window_of "$pid")
read -r _ _ w h < <(geometry "$box")
[ "${w}x${h}" != "160x473" ] || fail "erst der Fehlerkasten, dann das Telefon"
echo "ok - Fehlerkasten mit dem Titel Notenlotse"
xdotool windowfocus --sync "$box" key Return
wait_gone "$box" "$pid"
id=$(window_of "$pid")
read -r x y w h < <(geometry "$id")
check "danach das Telefon" "160x473" "${w}x${h}"
xdotool mousemove $((x + 125)) $((y + 445)) click 1
wait_exit "$pid"
check "Ende" "0" "$exit_code"
echo "alle X11-Prüfungen bestanden"
