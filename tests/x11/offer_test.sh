#!/usr/bin/env bash
# The question after opening, in the real program on a real X server (run
# under xvfb-run): a multi-track file, a file with running status and a
# melody above the phone's keys bring it; "Melodie vorbereiten…", the
# dialog's default button and the proposed name lead to the phone showing
# the tune's first note. A clean file brings no question.
#   offer_test.sh NOTENLOTSE CONVERT_TOOL
set -euo pipefail
app=$(realpath "$1") convert=$(realpath "$2")

# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"
fail() {
  echo "FEHLER: $*" >&2
  tell_state
  import -window root "$work/screen.png" 2>/dev/null && cp "$work/screen.png" "${TMPDIR:-/tmp}/notenlotse-offer-failed.png" &&
    echo "Bildschirm: ${TMPDIR:-/tmp}/notenlotse-offer-failed.png" >&2
  exit 1
}
# shellcheck source=phone.sh
source "$(dirname "$0")/phone.sh"

mkdir -p "$work/home" "$work/run" "$work/lieder"
chmod 700 "$work/run"
python3 - "$work/lieder" <<'PY'
import struct, sys
folder = sys.argv[1]
def vlq(v):
    out = [v & 0x7F]
    while v > 0x7F:
        v >>= 7
        out.insert(0, 0x80 | (v & 0x7F))
    return bytes(out)
def track(events):
    body = events + b'\x00\xff\x2f\x00'
    return b'MTrk' + struct.pack('>I', len(body)) + body
def song(fmt, tracks):
    return b'MThd' + struct.pack('>IHHH', 6, fmt, len(tracks), 96) + b''.join(track(t) for t in tracks)
def line(keys, channel=0, length=96, gap=48):
    ev = b''
    for i, k in enumerate(keys):
        ev += vlq(0 if i == 0 else gap) + bytes([0x90 | channel, k, 100]) + vlq(length) + bytes([0x80 | channel, k, 64])
    return ev
def running(keys):
    # As abc2midi writes: one status byte, note-offs as note-ons of velocity 0.
    ev = b'\x00\x90'
    for i, k in enumerate(keys):
        ev += (b'\x00' if i else b'') + bytes([k, 100]) + vlq(96) + bytes([k, 0])
    return ev
tempo = b'\x00\xff\x51\x03\x07\xa1\x20'
def melody(notes, channel):
    # (key, length) one after the other, no rests.
    return b''.join(line([k], channel, l, 0) for k, l in notes)
# Four bars of a children's song over a bass in half notes.
tune = list(zip([72, 74, 76, 77, 79, 79, 81, 81, 81, 81, 79, 81, 81, 81, 81, 79],
                [48, 48, 48, 48, 96, 96, 48, 48, 48, 48, 192, 48, 48, 48, 48, 192]))
files = {
    'mehrspurig.mid': song(1, [tempo, line([48, 43, 45, 41] * 2, 0, 192, 0), melody(tune, 1)]),
    'laufend.mid': song(0, [running([62, 64, 66, 67, 69, 67, 66, 64])]),
    'hoch.mid': song(0, [line([86, 88, 89, 91, 93, 91, 89, 88])]),
    'sauber.mid': song(0, [line([60, 62, 64, 65, 67])]),
}
for name, data in files.items():
    open(f'{folder}/{name}', 'wb').write(data)
PY

HOME=$work/home XDG_RUNTIME_DIR=$work/run "$app" >"$work/out.log" 2>&1 &
pids+=("$!")
pid=$!
id=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$pid" --name '^Notenlotse$' | head -n1) ||
  fail "das Programm startet nicht"

visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$1"; }
# Waits up to 30 s until window $1 is gone from the screen.
wait_gone() {
  local i
  for i in $(seq 1 300); do visible "$1" || return 0; sleep 0.1; done
  return 1
}
# Presses Return in window $1 until it is gone: the first press may only take a completion.
enter_until_gone() {
  local i
  for i in $(seq 1 10); do
    xdotool windowfocus --sync "$1" key Return 2>/dev/null || true
    for _ in $(seq 1 30); do visible "$1" || return 0; sleep 0.1; done
  done
  fail "das Fenster $(xdotool getwindowname "$1" 2>/dev/null) bleibt offen"
}
# The display line of phone window $2 (default: the one under test) as a
# picture, as the screen shows it.
display() {
  local X Y WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "${2:-$id}")"
  import -window root -crop "97x24+$((X + 31))+$((Y + 221))" +repage "$1"
}
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }

# "Öffne...", the path typed into the file dialog, Return until it is gone.
open_file() {
  local dialog
  phone_press "$pid" "$id" open
  dialog=$(phone_wait_other "$pid" "$id")
  [ "$(xdotool getwindowname "$dialog")" = "Öffnen" ] || fail "kein Dateidialog"
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 2 "$1"
  enter_until_gone "$dialog"
}

display "$work/start.png"
for name in mehrspurig laufend hoch; do
  open_file "$work/lieder/$name.mid"
  # The open's own box (a scan that fails) is closed; the question is
  # answered with its default button, "Melodie vorbereiten…".
  dialog=''
  for _ in 1 2 3; do
    w=$(phone_wait_other "$pid" "$id")
    if [ "$(xdotool getwindowname "$w")" = "Melodie vorbereiten" ]; then dialog=$w; break; fi
    enter_until_gone "$w"
  done
  [ -n "$dialog" ] || fail "$name.mid: keine Frage, die zur Vorbereitung führt"
  echo "ok - $name.mid: Frage, Vorbereitung geöffnet"
  # "Speichern und öffnen…", then the proposed name beside the file.
  xdotool windowfocus --sync "$dialog" key Return
  for _ in $(seq 1 300); do
    save=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Speichern unter$' 2>/dev/null | head -n1 || true)
    [ -n "$save" ] && break
    sleep 0.1
  done
  [ -n "$save" ] || fail "$name.mid: kein Speichern-Dialog"
  enter_until_gone "$save"
  wait_gone "$dialog" || fail "$name.mid: die Vorbereitung bleibt offen"
  phone_wait_alone "$pid" "$id"
  saved=$work/lieder/$name-handy.mid
  [ -f "$saved" ] || fail "$name.mid: nichts gespeichert"
  first=$("$convert" "$saved" | sed -n 7p)
  echo "ok - $name.mid: vorbereitet, erste Note $first"
  # The phone shows what opening the prepared file shows: its first note.
  HOME=$work/home XDG_RUNTIME_DIR=$work/run "$app" "$saved" >>"$work/out.log" 2>&1 &
  pids+=("$!")
  other=$(timeout 60 xdotool search --all --sync --onlyvisible --pid "$!" --name '^Notenlotse$' | head -n1) ||
    fail "kein Fenster des zweiten Programms"
  # Beside the first, so that both are seen whole.
  xdotool windowmove --sync "$other" 0 0
  display "$work/now.png"
  same "$work/now.png" "$work/start.png" && fail "$name.mid: die Anzeige zeigt noch den Anfang"
  for _ in $(seq 1 200); do
    display "$work/other.png" "$other"
    same "$work/now.png" "$work/other.png" && break
    sleep 0.1
  done
  same "$work/now.png" "$work/other.png" || fail "$name.mid: die Anzeige zeigt nicht die erste Note ($first)"
  xdotool windowclose "$other" 2>/dev/null || kill "${pids[-1]}"
  echo "ok - $name.mid: das Handy zeigt die erste Note"
done

# The first notes are the tune's, in the phone's octaves.
check_first() {
  local got
  got=$("$convert" "$work/lieder/$1-handy.mid" | sed -n 7p)
  [[ $got =~ $2 ]] || fail "$1: erste Note $got, erwartet $2"
}
check_first mehrspurig '^C  3\(1/8\)$'
check_first laufend '^D  [23]\(1/4\)$'
check_first hoch '^D  [123]\(1/4\)$'
echo "ok - erste Noten der Melodien"

# A clean file: no question. The next window to show is the help window.
open_file "$work/lieder/sauber.mid"
phone_press "$pid" "$id" help
w=$(phone_wait_other "$pid" "$id")
[ "$(xdotool getwindowname "$w")" = "Hilfe" ] || fail "sauber.mid: $(xdotool getwindowname "$w") statt der Hilfe"
phone_close_any "$pid" "$id" 5 >/dev/null
echo "ok - sauber.mid: keine Frage"
phone_press "$pid" "$id" exit
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "das Programm endet nicht"
echo "alle Prüfungen der Frage nach dem Öffnen bestanden"
