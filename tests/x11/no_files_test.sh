#!/usr/bin/env bash
# The real program under strace on a real X server (run under xvfb-run):
# opening a file through the real file dialog, stepping, "Play", "Print",
# the help window and "Exit" create, write, rename, link or remove no file
# outside the temporary and runtime folders, and an earlier history of Qt's
# file dialog in ~/.config/QtProject.conf is neither read nor changed.
#   no_files_test.sh NOTENLOTSE SONG_MID
set -euo pipefail
app=$(realpath "$1") song=$(realpath "$2")

# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"

fail() {
  echo "FEHLER: $*" >&2
  [ -f "$work/trace" ] && [ -n "${NOTENLOTSE_KEEP_TRACE:-}" ] && cp "$work/trace" "$NOTENLOTSE_KEEP_TRACE"
  exit 1
}
# shellcheck source=phone.sh
source "$(dirname "$0")/phone.sh"

# A fresh home with nothing but an earlier history of the file dialog; the
# program's own temporary and runtime folders beside it.
home=$work/home run=$work/run tmp=$work/tmp
mkdir -p "$home/.config" "$run" "$tmp" "$work/cwd" "$work/lieder" "$work/geheim"
chmod 700 "$run"
cp "$song" "$work/lieder/Lied.mid"
conf=$home/.config/QtProject.conf
cat >"$conf" <<CONF
[FileDialog]
history=file://$work/geheim
lastVisited=file://$work/geheim
CONF
touch -d '2020-01-02 03:04:05' "$conf"
# ALSA's null device, so that "Play" plays without a sound card.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$home/.asoundrc"
conf_before=$(sha256sum <"$conf")$(stat -c %Y "$conf")

# Every call that can make, change or remove a file, as far as it worked;
# changes of the working folder, since relative paths are taken from it.
# The leak checker of a sanitizer build can't run under strace.
(cd "$work/cwd" &&
  exec env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
    HOME="$home" XDG_RUNTIME_DIR="$run" TMPDIR="$tmp" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -y -e status=successful -o "$work/trace" \
    -e trace=chdir,fchdir,open,openat,creat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,mkdir,mkdirat,unlink,unlinkat,rmdir,truncate \
    "$app" >"$work/out.log" 2>&1) &
tracer=$!
pids+=("$tracer")
# The X server is this test's own: the one window called Notenlotse is
# the program's.
id=$(timeout 30 xdotool search --sync --onlyvisible --name '^Notenlotse$' | head -n1) || fail "das Programm startet nicht"
pid=$(xdotool getwindowpid "$id")

echo "# open through the file dialog, step, play, print, help, exit"
phone_open "$pid" "$id" "$work/lieder/Lied.mid"
# The second step waits for the pace by itself.
phone_press "$pid" "$id" next
phone_press "$pid" "$id" next
phone_press "$pid" "$id" play
played=$(phone_close_any "$pid" "$id" 2)
[ -z "$played" ] && phone_press "$pid" "$id" play
echo "ok - Play${played:+ (mit Fehlerkasten, keine Audioausgabe)}"
phone_press "$pid" "$id" print
printed=$(phone_close_any "$pid" "$id" 3)
echo "ok - Print${printed:+ (mit Fehlerkasten, kein Drucker)}"
phone_press "$pid" "$id" help
[ -n "$(phone_close_any "$pid" "$id" 5)" ] || fail "kein Hilfefenster"
echo "ok - Hilfe geöffnet und geschlossen"
phone_press "$pid" "$id" exit
for _ in $(seq 1 100); do
  kill -0 "$tracer" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$tracer" 2>/dev/null && fail "das Programm endet nicht"
wait "$tracer" || fail "Ende mit Fehler: $(cat "$work/out.log")"
echo "ok - Ende"

# What was touched where. Allowed: the temporary and runtime folders the
# program was given, /tmp itself outside this test's own folders (X and
# Qt's temporaries), and /dev (sound, terminals). Everything else, the
# home and the working folder above all, is not.
touched=$(python3 - "$work/trace" "$work/cwd" <<'PY'
import re, sys
trace, cwd = sys.argv[1], sys.argv[2]
writing = re.compile(r'O_(CREAT|WRONLY|RDWR|TRUNC)')
for line in open(trace):
    if 'resumed>' in line or 'chdir(' in line:
        print('unlesbar', line.strip())
        continue
    m = re.match(r'\d+\s+(\w+)\((.*)\)\s+=\s+(\S+)', line)
    if not m:
        continue
    call, args, result = m.groups()
    paths = re.findall(r'(?:<([^>]*)>, )?"([^"]*)"', args)
    if call in ('open', 'openat', 'creat'):
        if call != 'creat' and not writing.search(args):
            continue
        got = re.search(r'<(.*)>$', result)
        names = [got.group(1)] if got else [p for _, p in paths[:1]]
    else:
        names = [p if p.startswith('/') else (d or cwd) + '/' + p for d, p in paths]
        # A link leaves its source alone; only the new name is made.
        if 'link' in call:
            names = names[-1:]
    for n in names:
        print(call, n)
PY
)
python3 - "$work/trace" "$conf" <<'PY' || fail "$conf wurde geöffnet"
import sys
trace, conf = sys.argv[1], sys.argv[2]
sys.exit(1 if any(conf in line for line in open(trace)) else 0)
PY
echo "ok - $conf nicht gelesen"
bad=$(echo "$touched" | while read -r call path; do
  [ -n "$path" ] || continue
  case $path in
    "$tmp" | "$tmp"/* | "$run" | "$run"/* | /dev/*) ;;
    "$work" | "$work"/*) echo "$call $path" ;;
    /tmp/*) ;;
    *) echo "$call $path" ;;
  esac
done)
[ -z "$bad" ] || fail "Dateien außerhalb der temporären Ordner angelegt oder geändert:
$bad"
echo "ok - keine Datei außerhalb von \$TMPDIR, \$XDG_RUNTIME_DIR, /tmp und /dev"
check "QtProject.conf unverändert" "$conf_before" "$(sha256sum <"$conf")$(stat -c %Y "$conf")"
check "kein eigener Ordner im Laufzeitordner geblieben" "" "$(ls -A "$run" | grep -i notenlotse || true)"
check "Home unverändert" ".asoundrc .config .config/QtProject.conf" "$(cd "$home" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
echo "alle Prüfungen ohne geschriebene Dateien bestanden"
