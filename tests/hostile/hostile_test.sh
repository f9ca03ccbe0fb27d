#!/usr/bin/env bash
# Hostile cases, one row each, against the real tools and the window:
# a tiny song that asks for a huge amount of memory, outputs that are no
# regular files, a full disk, the source as its own output, a huge file,
# names that are not UTF-8, signals in the middle of a write, names at the
# file system's limit, empty names and "--"; files that unpack into far
# more than they are. Every row says its peak memory.
#   hostile_test.sh PREPARE WINDOW_HELPER NOTENLOTSE FSYNC_SIGNAL_LIB SONG.mid
set -u
prepare=$1 window=$2 program=$3 raiselib=$4 song=$5
tmp=$(mktemp -d); trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=$tmp/no-user-data
# A preloaded library must not upset a sanitizer's runtime.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0
failed=0

# Each row is a function that prepares folder $d, runs what it tests and
# sets: rc (the exit status), out (its output), want_rc, want_msg (part of
# the output; empty: none required), after (a command that must succeed
# afterwards), skip (a reason not to run).
root() { [ "$(id -u)" = 0 ]; }
leftovers() { ls -A "$1" | grep -c '^\.nl-'; }
run() { out=$("$@" 2>&1); rc=$?; }

# 1: 45 bytes whose gap between two notes is 2^28 ticks of rest.
row_tiny_song_small_memory() {
  # A sanitizer's shadow memory alone is beyond any such limit.
  if [ -n "$sanitized" ]; then skip="Adressraum unter einem Sanitizer nicht messbar"; return; fi
  printf '4d546864000000060000000100014d54726b0000001700903c4001803c40ffffff7f903e4001803e4000ff2f00' |
    xxd -r -p >"$d/klein.mid"
  run prlimit --as=$((256 << 20)) -- "$prepare" "$d/klein.mid" "$d/aus.mid"
  want_rc=0 want_msg= after='[ -s "$d/aus.mid" ]'
}
# 2: no output but a regular file is replaced; a link is neither followed
# nor replaced.
row_output_link_to_file() {
  printf alt >"$d/echt.mid"; ln -s echt.mid "$d/aus.mid"
  run "$prepare" "$song" "$d/aus.mid"
  want_rc=1 want_msg="symbolischer Verweis" after='[ -L "$d/aus.mid" ] && [ "$(cat "$d/echt.mid")" = alt ]'
}
row_output_dangling_link() {
  ln -s nirgends.mid "$d/aus.mid"
  run "$prepare" "$song" "$d/aus.mid"
  want_rc=1 want_msg="symbolischer Verweis" after='[ -L "$d/aus.mid" ] && [ ! -e "$d/nirgends.mid" ]'
}
row_output_fifo() {
  mkfifo "$d/aus.mid"
  run timeout 10 "$prepare" "$song" "$d/aus.mid"
  want_rc=1 want_msg="FIFO" after='[ -p "$d/aus.mid" ]'
}
row_output_device() {
  root || { skip="mknod nur als root"; return; }
  mknod "$d/null" c 1 3
  run "$prepare" "$song" "$d/null"
  want_rc=1 want_msg="Gerätedatei" after='[ -c "$d/null" ]'
}
row_pdf_over_link() {
  printf alt >"$d/echt.pdf"; ln -s echt.pdf "$d/lied.pdf"
  run "$window" pdf "$song" "$d/lied.pdf"
  want_rc=0 want_msg="box: Die PDF-Datei „$d/lied.pdf“ kann nicht gespeichert werden: Dort ist ein symbolischer Verweis"
  after='[ -L "$d/lied.pdf" ] && [ "$(cat "$d/echt.pdf")" = alt ]'
}
row_dialog_output_link() {
  printf alt >"$d/echt.mid"; ln -s echt.mid "$d/aus.mid"
  run "$window" prepare "$song" "$d/aus.mid"
  want_rc=0 want_msg="symbolischer Verweis" after='[ -L "$d/aus.mid" ] && [ "$(cat "$d/echt.mid")" = alt ]'
}
# 3: a full disk keeps the old file and says so (a small tmpfs in a mount
# namespace of its own).
full_disk() {  # NAME COMMAND...: NAME holds "alt" in the full folder $d/voll
  root && unshare -m true 2>/dev/null || { skip="tmpfs nur als root"; return 1; }
  mkdir "$d/voll"
  out=$(unshare -m sh -c '
    dir=$0 name=$1; shift
    mount -t tmpfs -o size=256k tmpfs "$dir" || exit 99
    printf alt >"$dir/$name"
    dd if=/dev/zero of="$dir/füller" bs=4k 2>/dev/null
    "$@" 2>&1; echo "rc=$?"
    echo "files: $(ls -A "$dir" | tr "\n" " ")"
    echo "old: $(cat "$dir/$name")"' "$d/voll" "$@")
  rc=0
}
row_full_disk_prepare() {
  full_disk aus.mid "$prepare" "$song" "$d/voll/aus.mid" || return
  want_rc=0 want_msg="„$d/voll/aus.mid“: Der Datenträger ist voll."
  after='grep -qx "rc=1" <<<"$out" && ! grep -q "\.nl-" <<<"$out" && grep -qx "old: alt" <<<"$out"'
}
row_full_disk_pdf() {
  full_disk lied.pdf "$window" pdf "$song" "$d/voll/lied.pdf" || return
  want_rc=0 want_msg="box: Die PDF-Datei „$d/voll/lied.pdf“ kann nicht gespeichert werden"
  after='! grep -q "\.nl-" <<<"$out" && grep -qx "old: alt" <<<"$out"'
}
# 4: the dialog never saves over its own source.
row_dialog_source_as_output() {
  cp "$song" "$d/lied.mid"
  run "$window" prepare "$d/lied.mid" "$d/./lied.mid"
  want_rc=0 want_msg="box: „$d/./lied.mid“: Die Ausgabe würde die Eingabedatei überschreiben"
  after='cmp -s "$song" "$d/lied.mid"'
}
# 5: beyond 16 MiB the window refuses before reading; below, the scan's own
# way (a file without 0x90 reads beyond its end).
row_window_huge_file() {
  truncate -s 4G "$d/riesig.mid"
  run timeout 20 "$window" open "$d/riesig.mid"
  want_rc=0 want_msg="box: Die Datei „$d/riesig.mid“ ist mit 4096 MB zu groß für eine MIDI-Datei" after=true
}
row_window_just_below_the_cap() {
  truncate -s 16M "$d/gross.mid"
  run timeout 60 "$window" open "$d/gross.mid"
  want_rc=0 want_msg="box: Read beyond end of file." after=true
}
# 6: files within the caps that unpack into much more than they are. Each
# row's peak memory stays within ten times its input above what the program
# takes for a small song, and never past 256 MB.
# Rows that are there for their memory bound: under a sanitizer, whose
# shadow memory makes any peak meaningless, they would only take minutes.
measured() { [ -z "$sanitized" ] || { skip="Speicher unter einem Sanitizer nicht messbar"; return 1; }; }
bound() {  # FILE BASE_MB
  local mb=$(($(stat -c %s "$1") * 10 / 1048576 + $2))
  max_mb=$((mb < 256 ? mb : 256))
}
smf() {  # FILE: a MIDI file of the tracks python3 writes to `tracks` (a list of bytes)
  python3 -c 'import struct, sys
tracks = []
exec(sys.argv[2])
head = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), 96)
open(sys.argv[1], "wb").write(head + b"".join(b"MTrk" + struct.pack(">I", len(t)) + t for t in tracks))' "$@"
}
# A note on each of the 16 channels of each of 65,535 tracks: a million
# voices in 5 MB. No song has more than 4096 voices: the file is turned
# down as it is read, before the choice of the tune weighs a gigabyte of
# them. The window keeps what its scan made of it and asks nothing.
million_voices() {
  smf "$1" 'tracks = [bytes([0, 0x90, 60, 64] + [b for c in range(1, 16) for b in (0, 0x90 | c, 60, 64)] + [1, 0x80, 60, 0])] * 65535'
}
row_window_million_voices() {
  measured || return
  million_voices "$d/stimmen.mid"
  run timeout 120 "$window" ask "$d/stimmen.mid"
  want_rc=0 want_msg="chosen: $d/stimmen.mid" after='! grep -q "^question: " <<<"$out"'
  bound "$d/stimmen.mid" 40
}
row_reader_million_voices() {
  measured || return
  million_voices "$d/stimmen.mid"
  run timeout 120 "$prepare" --stimmen "$d/stimmen.mid"
  want_rc=1 want_msg="Die Datei hat mehr als 4096 Stimmen (Spur und Kanal mit Noten); so viele hat kein Lied." after=true
  bound "$d/stimmen.mid" 20
}
# A track of 15 MB of lyric and text events beside a note on each channel.
lyrics_song() {
  smf "$1" 'notes = bytes(b for c in range(16) for b in (0, 0x90 | c, 60 + c, 64)) + bytes(b for c in range(16) for b in (96 if c == 0 else 0, 0x80 | c, 60 + c, 0))
n = (15 << 20) // 10
tracks = [notes + (bytes([1, 0xFF, 5, 1, 0x61]) + bytes([1, 0xFF, 1, 1, 0x61])) * n]'
}
row_window_lyrics() {
  measured || return
  lyrics_song "$d/text.mid"
  run timeout 120 "$window" ask "$d/text.mid"
  want_rc=0 want_msg="question: „text.mid“ hat 15 Stimmen" after=true
  bound "$d/text.mid" 40
}
row_reader_lyrics() {
  measured || return
  lyrics_song "$d/text.mid"
  run timeout 120 "$prepare" --stimme 1 "$d/text.mid" "$d/aus.mid"
  want_rc=0 want_msg= after='[ -s "$d/aus.mid" ]'
  bound "$d/text.mid" 20
}
# One track of 15 MB of notes, each struck again right after it ends.
dense_song() {
  smf "$1" 'tracks = [bytes([0, 0x90, 60, 64]) + bytes([1, 60, 0, 0, 60, 64]) * ((15 << 20) // 6) + bytes([1, 60, 0])]'
}
row_window_dense_track() {
  measured || return
  dense_song "$d/dicht.mid"
  run timeout 120 "$window" ask "$d/dicht.mid"
  want_rc=0 want_msg="Noten und Pausen; das Handy nimmt 49" after=true
  bound "$d/dicht.mid" 40
}
row_reader_dense_track() {
  measured || return
  dense_song "$d/dicht.mid"
  run timeout 120 "$prepare" "$d/dicht.mid" "$d/aus.mid"
  want_rc=0 want_msg= after='[ -s "$d/aus.mid" ]'
  bound "$d/dicht.mid" 20
}
# Pictures of a single colour: a few kilobytes for millions of pixels.
png() {  # FILE WIDTH HEIGHT: black, a palette of one colour
  python3 -c 'import struct, sys, zlib
w, h = int(sys.argv[2]), int(sys.argv[3])
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
z = zlib.compressobj(9)
data = b"".join(z.compress(bytes(w + 1)) for _ in range(h)) + z.flush()
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)) +
                              chunk(b"PLTE", bytes(3)) + chunk(b"IDAT", data) + chunk(b"IEND", b""))' "$@"
}
row_mask_wide_picture() {
  measured || return
  png "$d/breit.png" 5600 700
  run "$tools/notenlotse-mask" "$d/breit.png" "$d/breit.msk"
  want_rc=0 want_msg="1 Rechtecke" after='[ -s "$d/breit.msk" ]'
  bound "$d/breit.png" 40
}
row_mask_picture_too_large() {
  png "$d/riesig.png" 16000 16000
  run "$tools/notenlotse-mask" "$d/riesig.png" "$d/riesig.msk"
  want_rc=1 want_msg="„$d/riesig.png“ ist mit 16.000 × 16.000 Bildpunkten zu groß für eine Maske"
  after='[ ! -e "$d/riesig.msk" ]'
  bound "$d/riesig.png" 40
}
# A gigabyte without a note-on after its header, sparse: read in blocks.
row_convert_no_note_on() {
  printf 'MThd\0\0\0\6\0\0\0\1\0\140' >"$d/leer.mid"
  truncate -s 1G "$d/leer.mid"
  run timeout 60 "$tools/notenlotse-convert" "$d/leer.mid"
  # The file is never held, whatever its size: a buffer's worth.
  want_rc=1 want_msg="leer.mid: Read beyond end of file." after=true max_mb=10
}
# 8: names that are not UTF-8, everywhere a name is taken.
row_non_utf8_tool() {
  cp "$song" "$d/caf"$'\xe9'".mid"
  run "$prepare" -- "$d/caf"$'\xe9'".mid" "$d/"$'\xfe'".mid"
  want_rc=0 want_msg= after='[ -s "$d/"$'"'"'\xfe'"'"'.mid ]'
}
row_non_utf8_argument() {
  cp "$song" "$d/caf"$'\xe9'".mid"
  run "$window" open "$d/caf"$'\xe9'".mid"
  want_rc=0 want_msg="chosen: $d/caf"$'\xe9'".mid" after='! grep -q "^box:" <<<"$out" && ! grep -q "entries: 0" <<<"$out"'
}
row_non_utf8_drop() {
  cp "$song" "$d/caf"$'\xe9'".mid"
  run "$window" drop "$d/caf"$'\xe9'".mid"
  want_rc=0 want_msg="chosen: $d/caf"$'\xe9'".mid" after='! grep -q "^box:" <<<"$out" && ! grep -q "entries: 0" <<<"$out"'
}
# The file dialogs show such a name with U+FFFD for the odd byte and give
# it back so; what they give is found on disk again.
row_non_utf8_dialog_open() {
  cp "$song" "$d/caf"$'\xe9'".mid"
  run "$window" prepare "$d/caf"$'\xe9'".mid" "$d/aus.mid"
  want_rc=0 want_msg="chosen: $d/aus.mid" after='! grep -q "^box:" <<<"$out" && [ -s "$d/aus.mid" ]'
}
row_non_utf8_dialog_save_folder() {
  mkdir "$d/"$'\xfe'
  run "$window" pdf "$song" "$d/"$'\xfe'"/lied.pdf"
  want_rc=0 want_msg= after='! grep -q "^box:" <<<"$out" && [ -s "$d/"$'"'"'\xfe'"'"'/lied.pdf ]'
}
# 9: a signal in the middle of a write leaves no temporary file; the tool
# dies of the signal.
signal_during_write() {
  printf alt >"$d/aus.mid"
  HOSTILE_SIGNAL=$1 LD_PRELOAD=$raiselib "$prepare" "$song" "$d/aus.mid" >/dev/null 2>&1; rc=$?
  out=; want_rc=$((128 + $1)) want_msg= after='[ "$(leftovers "$d")" = 0 ] && [ "$(cat "$d/aus.mid")" = alt ]'
}
row_sigterm_while_writing() { signal_during_write 15; }
row_sigint_while_writing() { signal_during_write 2; }
row_sighup_while_writing() { signal_during_write 1; }
# The window's private runtime folder goes with it, whatever ends it.
signal_to_window() {
  mkdir -m 700 "$d/run"
  XDG_RUNTIME_DIR=$d/run "$program" "$song" >/dev/null 2>&1 &
  pid=$! waited=0
  until [ -n "$(ls -A "$d/run")" ] || [ $waited -ge 300 ]; do sleep 0.1; waited=$((waited + 1)); done
  kill -"$1" $pid; wait $pid; rc=$?
  out=; want_rc=$((128 + $1)) want_msg= after='[ -z "$(ls -A "$d/run")" ] && [ $waited -lt 300 ]'
}
row_window_sigterm() { signal_to_window 15; }
row_window_sigint() { signal_to_window 2; }
row_window_sighup() { signal_to_window 1; }
row_window_sigquit() {
  local core; core=$(ulimit -Sc); ulimit -Sc 0
  signal_to_window 3
  ulimit -Sc "$core"
}
# Past `ulimit -f` the window's write fails and says so; nothing is left.
row_window_file_size_limit() {
  out=$(ulimit -Sc 0; ulimit -Sf 1; exec "$window" pdf "$song" "$d/lied.pdf" 2>&1); rc=$?
  want_rc=0 want_msg="box: Die PDF-Datei „$d/lied.pdf“ kann nicht gespeichert werden: Die Datei würde größer, als erlaubt ist."
  after='[ "$(leftovers "$d")" = 0 ] && [ ! -e "$d/lied.pdf" ]'
}
# A signal that dumps core, or a file grown past `ulimit -f`, in the middle
# of a write leaves no temporary file either; an ignored SIGXFSZ makes the
# write fail instead, and the tool says why.
row_sigquit_while_writing() {
  # No core file in the test's folder.
  local core; core=$(ulimit -Sc); ulimit -Sc 0
  signal_during_write 3
  ulimit -Sc "$core"
}
row_sigxfsz_while_writing() {
  printf alt >"$d/aus.mid"
  (ulimit -Sc 0; ulimit -Sf 0; exec "$prepare" "$song" "$d/aus.mid") >/dev/null 2>&1; rc=$?
  out=; want_rc=$((128 + 25)) want_msg= after='[ "$(leftovers "$d")" = 0 ] && [ "$(cat "$d/aus.mid")" = alt ]'
}
row_file_size_limit_with_sigxfsz_ignored() {
  printf alt >"$d/aus.mid"
  out=$(trap '' XFSZ; ulimit -Sf 0; exec "$prepare" "$song" "$d/aus.mid" 2>&1); rc=$?
  want_rc=1 want_msg="„$d/aus.mid“: Die Datei würde größer, als erlaubt ist."
  after='[ "$(leftovers "$d")" = 0 ] && [ "$(cat "$d/aus.mid")" = alt ]'
}
# After "--" a name like one of Qt's options is a file: with the song
# before it, the window has two files and says so instead of starting.
row_window_double_dash_qt_option() {
  cp "$song" "$d/-reverse"
  out=$(cd "$d" && timeout 60 "$program" "$song" -- -reverse 2>&1); rc=$?
  want_rc=2 want_msg="Es kann nur eine Datei auf einmal geöffnet werden" after=true
}
# Root replacing someone else's private file leaves it theirs.
row_root_keeps_the_owner() {
  root || { skip="Besitzer wechseln nur als root"; return; }
  printf alt >"$d/aus.mid"; chown 65534:65533 "$d/aus.mid"; chmod 600 "$d/aus.mid"
  run "$prepare" "$song" "$d/aus.mid"
  want_rc=0 want_msg= after='[ "$(stat -c %u:%g:%a "$d/aus.mid")" = 65534:65533:600 ] && [ "$(head -c 4 "$d/aus.mid")" = MThd ]'
}
# Names up to 255 bytes: the temporary name is short enough beside them.
row_name_at_the_limit() {
  long=$(printf 'x%.0s' $(seq 251)).mid
  run "$prepare" "$song" "$d/$long"
  want_rc=0 want_msg= after='[ -s "$d/$long" ] && [ "$(leftovers "$d")" = 0 ]'
}
row_empty_output_name() {
  run "$prepare" "$song" ""
  want_rc=1 want_msg="Es ist kein Dateiname angegeben." after=true
}
# Names like options after "--", and a picture named like one of Qt's.
row_mask_double_dash() {
  cp "$(dirname "$program")/bsp.bmp" "$d/--help"
  (cd "$d" && "$tools/notenlotse-mask" -- --help -reverse.msk >/dev/null 2>&1); rc=$?; out=
  cp "$d/--help" "$d/-reverse"
  (cd "$d" && "$tools/notenlotse-mask" -reverse -r2.msk >/dev/null 2>&1) || rc=99
  want_rc=0 want_msg= after='[ -s "$d/-reverse.msk" ] && [ -s "$d/-r2.msk" ]'
}
row_double_dash() {
  cp "$song" "$d/--ab"
  (cd "$d" && "$prepare" -- --ab -x.mid >/dev/null 2>&1); rc=$?; out=
  want_rc=0 want_msg= after='[ -s "$d/-x.mid" ]'
}

# Runs and judges row $1 in folder $d; its bound, if any, goes to $d.max.
check_row() {
  r=$1 rc= out= want_rc= want_msg= after=true skip= max_mb=
  "row_$r"
  if [ -n "$skip" ]; then echo "skip $r: $skip"; return 0; fi
  echo "$max_mb" >"$d.max"
  ok=1
  [ "$rc" = "$want_rc" ] || { echo "FAIL $r: exit status $rc, expected $want_rc"; ok=0; }
  if [ -n "$want_msg" ]; then
    grep -qF -- "$want_msg" <<<"$out" || { echo "FAIL $r: no [$want_msg] in: $out"; ok=0; }
  fi
  eval "$after" || { echo "FAIL $r: afterwards not [$after]; output: $out"; ok=0; }
  [ $ok = 1 ] && echo "ok   $r"
  [ $ok = 1 ]
}

# Each row runs in a shell of its own under time(1), whose peak is then the
# largest resident size of anything the row started. Under a sanitizer the
# peak is shadow memory: shown, not judged. GCC links a sanitizer's
# runtime as a library, clang into the program: both leave its entry point
# among the program's dynamic symbols.
sanitized=
nm -D "$prepare" | grep -qE ' __[at]san_init$' && sanitized=1
tools=$(dirname "$prepare")
export prepare window program raiselib song tmp tools sanitized
rows=$(declare -F | sed -n 's/^declare -f row_//p')
export -f $(declare -F | sed -n 's/^declare -f //p')
n=0
for r in $rows; do
  n=$((n + 1)); d=$tmp/$n; mkdir "$d"
  # What the row's shell says of its own (a job killed by a signal) only
  # when the row fails.
  verdict=$(/usr/bin/time -f %M -o "$d.peak" env d="$d" bash -c 'check_row "$0"' "$r" 2>"$d.err"); ok=$?
  [ $ok = 0 ] || verdict+=$'\n'$(cat "$d.err")
  peak=$(($(tail -n 1 "$d.peak") / 1024))
  max_mb=$(cat "$d.max" 2>/dev/null)
  # The peak column after the verdict's first line.
  sed "1s/\$/   [peak $peak MB${max_mb:+ of $max_mb}]/" <<<"$verdict"
  if [ -n "$max_mb" ] && [ -z "$sanitized" ] && [ "$peak" -gt "$max_mb" ]; then
    echo "FAIL $r: peak memory $peak MB, more than $max_mb MB"; ok=1
  fi
  [ $ok = 0 ] || failed=1
done
exit $failed
