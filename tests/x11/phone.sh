# Driving the real phone window with xdotool; sourced by the scripts that
# need it. Needs `fail` (message) and `running` (pid) from scratch.sh.

# Where each command label sits on the face, its middle, from the window's
# top-left corner.
declare -A phone_label=(
  [open]="56 280" [next]="103 307" [prev]="56 308" [play]="112 281"
  [print]="80 421" [help]="79 397" [exit]="130 445"
)

# The id of the visible window called "Notenlotse" of process $1.
phone_window() {
  local id
  id=$(timeout 60 xdotool search --sync --onlyvisible --pid "$1" --name '^Notenlotse$' | head -n1) ||
    fail "kein Fenster von Prozess $1"
  echo "$id"
}

# A visible window of process $1 other than $2 (a dialog, a box), or nothing.
phone_other_window() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -vx "$2" | head -n1 || true
}

# Waits up to 120 s for a window of process $1 other than $2 and prints it:
# under the sanitizers, with the next stage building beside the tests, the
# preparation dialog takes far longer to show than on an idle machine.
phone_wait_other() {
  local i w
  for i in $(seq 1 1200); do
    w=$(phone_other_window "$1" "$2")
    [ -n "$w" ] && { echo "$w"; return; }
    running "$1" || fail "Prozess $1 ist beendet, statt ein weiteres Fenster zu zeigen"
    sleep 0.1
  done
  fail "kein weiteres Fenster von Prozess $1"
}

# Waits up to 30 s until process $1 shows no window but $2.
phone_wait_alone() {
  local i
  for i in $(seq 1 300); do
    [ -z "$(phone_other_window "$1" "$2")" ] && return
    sleep 0.1
  done
  fail "ein Fenster von Prozess $1 bleibt offen"
}

# Presses Enter in window $3 of process $1 until it shows no window but $2.
# On a busy machine the key may come before the window takes the focus, or
# a completion list of the file dialog may take it: then it is pressed again.
phone_enter_until_alone() {
  local i j
  for i in $(seq 1 10); do
    xdotool windowfocus --sync "$3" key Return 2>/dev/null || true
    for j in $(seq 1 30); do
      [ -z "$(phone_other_window "$1" "$2")" ] && return
      sleep 0.1
    done
  done
  fail "ein Fenster von Prozess $1 bleibt offen"
}

# Presses the label $3 (a key of phone_label) of window $2 of process $1.
phone_press() {
  local x y dx dy
  eval "$(xdotool getwindowgeometry --shell "$2")"
  x=$X y=$Y
  read -r dx dy <<<"${phone_label[$3]}"
  # The click only once the pointer is there: on a loaded machine a move
  # can still be on its way when the button goes down. A pointer already
  # there is not moved: "mousemove --sync" would wait for a motion that
  # never comes (some 15 s, then it gives up).
  local at
  at=$(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')
  if [ "$at" = "$((x + dx)) $((y + dy)) " ]; then
    xdotool click 1
  else
    xdotool mousemove --sync $((x + dx)) $((y + dy)) click 1
  fi
}

# "Öffne..." and the path $3 typed into the file dialog, then Enter.
phone_open() {
  local dialog
  phone_press "$1" "$2" open
  dialog=$(phone_wait_other "$1" "$2")
  # The name field has the focus; what it holds is replaced.
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 2 "$3"
  phone_enter_until_alone "$1" "$2" "$dialog"
}

# Closes a box or the help window of process $1 with Enter, if one shows
# within $3 seconds; prints "Kasten" when there was one.
phone_close_any() {
  local i w
  for i in $(seq 1 $(($3 * 10))); do
    w=$(phone_other_window "$1" "$2")
    if [ -n "$w" ]; then
      # A window that went away meanwhile (a popup) is looked for again.
      xdotool windowfocus --sync "$w" 2>/dev/null || continue
      phone_enter_until_alone "$1" "$2" "$w"
      echo Kasten
      return
    fi
    sleep 0.1
  done
}

# The casing menu's entry $3 of window $2 of process $1 (counted from 1; all
# are enabled once a file is open), chosen with the keyboard: Shift+F10,
# then Down $3 times and Return.
phone_menu() {
  local downs
  downs=$(printf 'Down %.0s' $(seq 1 "$3"))
  xdotool windowfocus --sync "$2" key shift+F10
  phone_wait_other "$1" "$2" >/dev/null
  # shellcheck disable=SC2086
  xdotool key $downs Return
}

# How many pixels of window $1 in the rectangle x y w h are near the colour
# "r g b" (text is drawn smoothed: its edges blend into the face).
pixels_near() {
  import -window "$1" -crop "${4}x${5}+${2}+${3}" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk -v r="$6" -v g="$7" -v b="$8" '{ d = ($1 - r) ^ 2 + ($2 - g) ^ 2 + ($3 - b) ^ 2; if (d < 80 ^ 2) n++ }
      END { print n + 0 }'
}
