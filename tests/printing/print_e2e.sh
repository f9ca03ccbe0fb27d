#!/usr/bin/env bash
# "Print" in the real program against a real CUPS server: a private cupsd on
# loopback with a cups-pdf queue as its default, the program under Xvfb,
# driven with xdotool.
#
#   print_e2e.sh PROGRAM CONVERT_TOOL ERROR_BOX_TOOL SAMPLE.mid
#
# Checks: a press of "Print" gives one completed job titled with the first 31
# characters of the chosen path, as many pages as the list needs, and the
# list's text in the PDF the program handed over; a second press a second
# job; with no default printer the error box with its message; after "Exit"
# nothing of the program left in its runtime folder.
# Installs nothing: scripts/install-deps brings cups, cups-pdf, Xvfb, xdotool
# and poppler. Needs root (cupsd, and cups-pdf writes to root's ~/PDF).
set -euo pipefail

program=$1 convert=$2 error_box=$3 sample=$4
skip=77

for tool in cupsd lpadmin lpstat ipptool Xvfb xdotool import compare pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps" >&2; exit 1; }
done
[ -x /usr/lib/cups/backend/cups-pdf ] || { echo "missing printer-driver-cups-pdf" >&2; exit 1; }
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || { echo "missing $ppd" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root to run cupsd and the cups-pdf backend"
  exit $skip
fi
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

work=$(mktemp -d /tmp/notenlotse-e2e.XXXXXX)
chmod 755 "$work"  # the filters run as lp and must reach their folders
cupsd_pid='' xvfb_pid='' app_pid='' box_pids=''
pdf_out=/root/PDF
pdf_out_existed=0; [ -d "$pdf_out" ] && pdf_out_existed=1

cleanup() {
  local rc=$?
  set +e
  trap - EXIT INT TERM
  for pid in $box_pids $app_pid $xvfb_pid $cupsd_pid; do kill "$pid" 2>/dev/null; done
  for pid in $box_pids $app_pid $xvfb_pid $cupsd_pid; do wait "$pid" 2>/dev/null; done
  if [ -d "$pdf_out" ]; then
    # Only what this run's jobs wrote (their titles carry the folder's name).
    find "$pdf_out" -maxdepth 1 -name "*$(basename "$work")*" -delete
    [ $pdf_out_existed -eq 0 ] && rmdir "$pdf_out" 2>/dev/null
  fi
  if [ $rc -ne 0 ] && [ -f "$work/log/error_log" ]; then
    echo "--- cupsd log"; grep -E '^E |\[Job' "$work/log/error_log" | grep -vE 'envp|argv|PPD|ppd' | tail -40
  fi
  if [ -n "${NOTENLOTSE_E2E_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
  exit $rc
}
trap cleanup EXIT
trap 'exit 143' INT TERM

fail() {
  echo "FAIL: $*" >&2
  # What the screen showed, for a look afterwards.
  [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ] && import -window root "${TMPDIR:-/tmp}/notenlotse-e2e-failed.png" 2>/dev/null &&
    echo "screen: ${TMPDIR:-/tmp}/notenlotse-e2e-failed.png" >&2
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1 i; shift
  for ((i = 0; i < limit * 10; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# --- CUPS: own configuration, spool and logs; loopback on a free port.
mkdir -p "$work"/{etc,spool,cache,state,log,tmp,home}
chgrp lp "$work/tmp" && chmod 1770 "$work/tmp"
# A port nothing answers on.
port=''
for ((try = 0; try < 50; try++)); do
  candidate=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || fail "no free port"
cat >"$work/etc/cupsd.conf" <<EOF
LogLevel debug
Listen 127.0.0.1:$port
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$work/etc/cups-files.conf" <<EOF
ServerRoot $work/etc
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
EOF
cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
cupsd_pid=$!
# Clients (lpadmin, the program) see this server only, and no lpoptions of
# this machine or user.
export CUPS_SERVER=127.0.0.1:$port CUPS_SERVERROOT=$work/etc HOME=$work/home
scheduler_up() { lpstat -r 2>/dev/null | grep -q '^scheduler is running'; }
wait_for 20 scheduler_up || fail "cupsd did not start"
queue=NotenlotsePDF
lpadmin -p $queue -E -v cups-pdf:/ -P "$ppd" 2>/dev/null
lpadmin -d $queue
[ "$(lpstat -d)" = "system default destination: $queue" ] || fail "no default queue: $(lpstat -d)"

# Job id, state, name and sheets of every completed job, one per line.
completed_jobs() {
  ipptool -c "ipp://127.0.0.1:$port/" /usr/share/cups/ipptool/get-completed-jobs.test | tail -n +2
}
jobs_done() { [ "$(completed_jobs | wc -l)" -ge "$1" ]; }

# --- The program under Xvfb.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A path longer than 31 characters whose first 31 are this run's own.
mkdir -p "$work/lieder"
song="$work/lieder/beispiel.mid"
cp "$sample" "$song"
title=${song:0:31}

# A runtime folder of its own, to see what the program leaves there.
mkdir -m 700 "$work/run"
XDG_RUNTIME_DIR=$work/run "$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=''
find_window() { window=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Notenlotse$' 2>/dev/null | head -1); [ -n "$window" ]; }
wait_for 20 find_window || fail "the window did not appear"

# Presses a label at its middle (window coordinates).
press() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
visible_windows() { xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | wc -l; }
# windows NAME -eq|-ge COUNT, looked at anew at every call (for wait_for)
windows() { [ "$(visible_windows "$1")" "$2" "$3" ]; }

# "Öffne...", then the path typed into the file dialog: once it has the
# keyboard, into its name field, whatever that holds already.
press 56 280
wait_for 20 windows '^Öffnen$' -ge 1 || fail "no file dialog"
dialog=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Öffnen$' | head -1)
xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 5 "$song"
# The first Return may only take the completer's suggestion.
for ((try = 0; try < 3; try++)); do
  xdotool key Return
  wait_for 3 windows '^Öffnen$' -eq 0 && break
done
windows '^Öffnen$' -eq 0 || fail "the file dialog stayed open"
# The song is open once the key of its first note is lit red.
song_open() {
  [ "$(import -window "$window" -crop 120x105+20+330 -depth 8 txt:- 2>/dev/null |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '{ if (($1 - 255) ^ 2 + $2 ^ 2 + $3 ^ 2 < 80 ^ 2) n++ } END { print n + 0 }')" -gt 0 ]
}
wait_for 20 song_open || fail "the song did not open"

expected_text() { "$convert" "$song" | sed -e 's/  */ /g' -e 's/ *$//' | grep -v '^$'; }
printed_text() { pdftotext -layout -nopgbrk "$1" - | sed -e 's/  */ /g' -e 's/ *$//' | grep -v '^$'; }
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

# --- "Print", twice.
for n in 1 2; do
  press 80 421
  wait_for 60 jobs_done $n || fail "job $n did not complete: $(lpstat -W all -o)"
done
[ "$(completed_jobs | wc -l)" -eq 2 ] || fail "not two jobs: $(completed_jobs)"

# 55 lines at most, some 120 to an A4 or Letter page: one sheet each.
want_pages=1
while IFS=, read -r id state name _user sheets; do
  [ "$state" = completed ] || fail "job $id: $state"
  [ "$name" = "$title" ] || fail "job $id titled '$name', not '$title'"
  [ "$sheets" = "$want_pages" ] || fail "job $id: $sheets sheets"
  # What the program handed over, kept in the spool.
  spooled=$(printf '%s/spool/d%05d-001' "$work" "$id")
  [ -f "$spooled" ] || fail "no spooled document for job $id"
  [ "$(pages "$spooled")" = "$want_pages" ] || fail "job $id: $(pages "$spooled") pages"
  diff <(expected_text) <(printed_text "$spooled") || fail "job $id: the text differs from the note list"
  # What the PDF printer made of it.
  out=$(ls -t "$pdf_out"/*"$(basename "$work")"*job_"$id".pdf 2>/dev/null | head -1)
  [ -n "$out" ] || fail "cups-pdf wrote nothing for job $id"
  [ "$(pages "$out")" = "$want_pages" ] || fail "cups-pdf output of job $id: $(pages "$out") pages"
  pdfinfo "$out" | grep -qF "$title" || fail "cups-pdf output of job $id lacks the title"
done < <(completed_jobs)
echo "two jobs titled '$title', $want_pages page each, text as the note list"

differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# One look at window $1, kept in $2 (for wait_for): true once it is drawn,
# its text on it and the look before seeing the same.
drawn_as() {
  local next=${2%.png}-next.png
  import -window "$1" "$next" 2>/dev/null || return 1
  if [ -f "$2" ] && [ "$(differing "$2" "$next")" = 0 ] &&
    [ "$(convert "$next" -colorspace gray -threshold 25% -format '%[fx:minima]' info:)" = 0 ]; then
    rm -f "$next"
    return 0
  fi
  mv "$next" "$2"
  return 1
}
# Window $1 as a picture in $2 once it is drawn.
capture_drawn() {
  rm -f "$2"
  wait_for 20 drawn_as "$1" "$2"
}

# --- No default printer: the error box says so. Its picture is compared
# with the boxes the same box code shows on this display for the expected
# message and for one a character off.
lpadmin -x $queue
press 80 421
wait_for 20 windows '^Notenlotse$' -ge 2 || fail "no error box"
box=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Notenlotse$' | grep -v "^$window\$" | head -1)
capture_drawn "$box" "$work/box.png" || fail "the error box was never drawn"
"$error_box" "There is no default printer currently selected" &
box_pid=$!
box_pids=$box_pid
reference=''
find_reference() { reference=$(xdotool search --all --onlyvisible --pid "$box_pid" --name '^Notenlotse$' 2>/dev/null | head -1); [ -n "$reference" ]; }
wait_for 20 find_reference || fail "the reference box did not appear"
capture_drawn "$reference" "$work/reference.png" || fail "the reference box was never drawn"
"$error_box" "There is no default printer currently selected!" &
other_pid=$!
box_pids="$box_pid $other_pid"
other=''
find_other() { other=$(xdotool search --all --onlyvisible --pid "$other_pid" --name '^Notenlotse$' 2>/dev/null | head -1); [ -n "$other" ]; }
wait_for 20 find_other || fail "the second reference box did not appear"
capture_drawn "$other" "$work/other.png" || fail "the second reference box was never drawn"
kill $box_pids; wait $box_pids 2>/dev/null || true
box_pids=''
[ "$(differing "$work/box.png" "$work/reference.png")" = 0 ] ||
  fail "the box differs from one saying 'There is no default printer currently selected.' in $(differing "$work/box.png" "$work/reference.png") pixels"
[ "$(differing "$work/box.png" "$work/other.png")" != 0 ] || fail "the comparison can't tell texts apart"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 10 windows '^Notenlotse$' -eq 1 || fail "the box did not close"
echo "no default printer: the box says so"

# "Exit" ends the program.
press 130 445
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 20 ended || fail "the program did not end"
wait "$app_pid" || true
app_pid=''
# Printing keeps nothing: the program's private folder goes with it.
left=$(ls -A "$work/run")
[ -z "$left" ] || fail "left in the runtime folder after Print and Exit: $left"
echo "PASS"
