#!/usr/bin/env bash
# notenlotse-prepare end to end on files written by the Debian tools people
# make MIDI files with: each prepared file must convert, through the
# window's own scan, into exactly the melody's notes and rests.
set -u
prepare=$1 convert=$2 files=$3
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0
check() { if [ "$2" != "$3" ]; then printf 'FAIL %s:\n  expected [%s]\n  got      [%s]\n' "$1" "$3" "$2"; fail=1; fi; }
contains() { case "$2" in *"$3"*) ;; *) printf 'FAIL %s: [%s] lacks [%s]\n' "$1" "$2" "$3"; fail=1 ;; esac; }
entries() { "$convert" "$1" 2>/dev/null | tail -n +7 | tr '\n' '|'; }

csvmidi "$files/laufend.csv" "$tmp/laufend.mid" || { echo "csvmidi failed"; exit 1; }
abc2midi "$files/zweistimmig.abc" -o "$tmp/zwei.mid" >/dev/null || { echo "abc2midi failed"; exit 1; }
/usr/bin/python3 "$files/band.py" "$tmp/band.mid" || { echo "mido failed"; exit 1; }
/usr/bin/python3 "$files/band.py" "$tmp/drums.mid" drums || exit 1

# Running status, note-offs as note-ons of velocity 0: the scan alone finds
# nothing, and the converter says where to turn.
check "running status raw" "$(entries "$tmp/laufend.mid")" ""
err=$("$convert" "$tmp/laufend.mid" 2>&1 >/dev/null); rc=$?
check "raw exit code unchanged" "$rc" 0
contains "raw hint" "$err" "notenlotse-prepare EINGABE AUSGABE"
"$prepare" "$tmp/laufend.mid" "$tmp/laufend-handy.mid" 2>"$tmp/err"; rc=$?
check "running status exit" "$rc" 0
check "running status prepared" "$(entries "$tmp/laufend-handy.mid")" \
  "C  2(1/4)|D  2(1/4)|E  2(1/8)|p  2(1/8)|F  2(1/2)|G  2(1/1)|"
contains "report gap" "$(cat "$tmp/err")" "Kurze Lücken der Note davor zugeschlagen: 1"
err=$("$convert" "$tmp/laufend-handy.mid" 2>&1 >/dev/null)
check "no hint for a prepared file" "$err" ""
# Its own output again: said so, and nothing written.
"$prepare" "$tmp/laufend-handy.mid" "$tmp/laufend-handy-handy.mid" 2>"$tmp/err"; rc=$?
check "prepared again exit" "$rc" 0
check "prepared again said" "$(cat "$tmp/err")" "„$tmp/laufend-handy.mid“ ist schon für das Handy vorbereitet; nichts geschrieben."
[ -e "$tmp/laufend-handy-handy.mid" ] && { echo "FAIL a prepared file was written again"; fail=1; }

# Two voices from abc2midi, the tune an octave above the phone, ending on a
# (spread) chord.
"$prepare" "$tmp/zwei.mid" "$tmp/zwei-handy.mid" 2>"$tmp/err"; rc=$?
check "two voices exit" "$rc" 0
check "two voices prepared" "$(entries "$tmp/zwei-handy.mid")" \
  "C  3(1/4)|D  3(1/4)|E  3(1/4)|F  3(1/4)|G  3(1/2)|E  3(1/2)|G  3(1/1)|"
contains "report transposition" "$(cat "$tmp/err")" "Transponiert: um 1 Oktave nach unten"
contains "report chord" "$(cat "$tmp/err")" "Akkorde: 2 Töne unter dem obersten weggelassen"
# The accompaniment on request: an octave up, its lowest note moved once more.
"$prepare" --stimme 2 "$tmp/zwei.mid" "$tmp/begleitung.mid" 2>/dev/null
check "second voice" "$(entries "$tmp/begleitung.mid")" \
  "C  2(1/4)|G  2(1/4)|C  2(1/4)|G  2(1/4)|C  2(1/2)|G  1(1/2)|C  2(1/1)|"

# A band from mido: the voice list, 60 notes in two sections.
out=$("$prepare" --stimmen "$tmp/band.mid"); rc=$?
check "voices exit" "$rc" 0
check "voices" "$out" "1  Spur 2 „Melodie“, Kanal 1, Rechteck-Lead: 60 Noten, C6–C7
2  Spur 3 „Bass“, Kanal 2, E-Bass gezupft: 30 Noten, C2–Fis2
3  Spur 4 „Schlagzeug“, Kanal 10: 120 Noten, C2–Fis2, Schlagzeug (keine Melodie)
Vorschlag: Stimme 1"
scale="C  2(1/8)|D  2(1/8)|E  2(1/8)|F  2(1/8)|G  2(1/8)|A  2(1/8)|H  2(1/8)|C  3(1/8)|"
"$prepare" "$tmp/band.mid" "$tmp/band-1.mid" 2>"$tmp/err"
check "first section" "$(entries "$tmp/band-1.mid")" "$scale$scale$scale$scale$scale${scale}C  2(1/8)|"
contains "next section" "$(cat "$tmp/err")" "Der nächste Abschnitt beginnt bei Note 50."
"$prepare" --ab 50 "$tmp/band.mid" "$tmp/band-2.mid" 2>/dev/null
check "second section" "$(entries "$tmp/band-2.mid")" \
  "D  2(1/8)|E  2(1/8)|F  2(1/8)|G  2(1/8)|A  2(1/8)|H  2(1/8)|C  3(1/8)|C  2(1/8)|D  2(1/8)|E  2(1/8)|F  2(1/8)|"

# A gap of 2^28 ticks between two notes prepares in a few MB: no rest is
# made before it is known to fit.
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(open(sys.argv[1]).read()))' \
  "$files/lange-pause.hex" >"$tmp/pause.mid"
# (AddressSanitizer reserves terabytes of address space up front: no limit there.)
limit=262144; grep -q __asan_init "$prepare" && limit=unlimited
(ulimit -v "$limit"; "$prepare" "$tmp/pause.mid" "$tmp/pause-handy.mid" 2>"$tmp/err"); rc=$?
check "long gap exit" "$rc" 0
check "long gap prepared" "$(entries "$tmp/pause-handy.mid")" "C  2(1/4)|"
contains "long gap next" "$(cat "$tmp/err")" "Der Abschnitt endet am Ende einer Phrase; der nächste Abschnitt beginnt bei Note 2."

# A tune passed between two instruments: offered and suggested as one
# melody, taken as "--stimme 1+2", and the next section keeps to it.
/usr/bin/python3 "$files/band.py" "$tmp/wechsel.mid" wechsel || exit 1
out=$("$prepare" --stimmen "$tmp/wechsel.mid"); rc=$?
check "turns exit" "$rc" 0
check "turns listed" "$(echo "$out" | tail -n 2)" "4  Stimmen 1+2 im Wechsel: 32 Noten, C5–C6
Vorschlag: Stimme 1+2"
tune="C  2(1/8)|D  2(1/8)|E  2(1/8)|F  2(1/8)|G  2(1/8)|A  2(1/8)|H  2(1/8)|C  3(1/8)|"
"$prepare" "$tmp/wechsel.mid" "$tmp/wechsel-1.mid" 2>"$tmp/err"
check "turns prepared" "$(entries "$tmp/wechsel-1.mid")" "$tune$tune$tune$tune"
contains "turns reason" "$(cat "$tmp/err")" "Gewählt: Stimmen 1+2 im Wechsel (Spur 1 „Flöte“"
"$prepare" --stimme 1+2 "$tmp/wechsel.mid" "$tmp/wechsel-2.mid" 2>"$tmp/err"
cmp -s "$tmp/wechsel-1.mid" "$tmp/wechsel-2.mid" || { echo "FAIL --stimme 1+2 differs from the suggestion"; fail=1; }
"$prepare" --stimme 2 "$tmp/wechsel.mid" "$tmp/wechsel-3.mid" 2>/dev/null
check "one of them alone" "$(entries "$tmp/wechsel-3.mid" | cut -d'|' -f1-5)" "G  2(1/8)|A  2(1/8)|H  2(1/8)|C  3(1/8)|p  3(1/2)"

# Accompaniment alone: no voice is suggested, and the list says why; without
# a voice nothing is written, with one the user's choice is prepared.
/usr/bin/python3 "$files/band.py" "$tmp/begleitung.mid" begleitung || exit 1
out=$("$prepare" --stimmen "$tmp/begleitung.mid"); rc=$?
check "no tune exit" "$rc" 0
contains "no tune said" "$(echo "$out" | tail -n 1)" \
  "Kein Vorschlag: keine Stimme klingt nach einer Melodie (alle Stimmen klingen nach Begleitung: Stimme "
contains "no tune names the chords" "$out" "Stimme 2 spielt Akkorde"
"$prepare" "$tmp/begleitung.mid" "$tmp/begleitung-handy.mid" 2>"$tmp/err"; rc=$?
check "no tune, no voice: exit" "$rc" 1
contains "no tune, no voice: message" "$(cat "$tmp/err")" "Keine Stimme klingt nach einer Melodie"
[ -e "$tmp/begleitung-handy.mid" ] && { echo "FAIL a file was written without a tune"; fail=1; }
"$prepare" --stimme 1 "$tmp/begleitung.mid" "$tmp/begleitung-handy.mid" 2>"$tmp/err"; rc=$?
check "no tune, voice by hand: exit" "$rc" 0
contains "no tune, voice by hand: report" "$(cat "$tmp/err")" "von Hand gewählt"

# Failures: a German message naming the file and the cause, exit 1, and
# nothing at AUSGABE.
head -c 100 "$tmp/band.mid" >"$tmp/kurz.mid"
printf 'MThd\0\0\0\6\0\1\0\1\xe7\x28MTrk\0\0\0\4\0\xff\x2f\0' >"$tmp/smpte.mid"
printf 'MThd\0\0\0\6\0\1\0\1\0\0MTrk\0\0\0\4\0\xff\x2f\0' >"$tmp/null.mid"
while IFS='|' read -r name input message; do
  rm -f "$tmp/aus.mid"
  err=$("$prepare" "$input" "$tmp/aus.mid" 2>&1); rc=$?
  check "$name exit" "$rc" 1
  contains "$name message" "$err" "„$input“: $message"
  [ -e "$tmp/aus.mid" ] && { echo "FAIL $name: AUSGABE written"; fail=1; }
done <<EOF
missing|$tmp/fehlt.mid|Die Datei wurde nicht gefunden.
truncated|$tmp/kurz.mid|Spur 2 ist kürzer, als ihre Längenangabe sagt
drums only|$tmp/drums.mid|Die Datei enthält keine Noten außerhalb des Schlagzeugkanals 10.
smpte|$tmp/smpte.mid|Die MIDI-Datei misst die Zeit in SMPTE-Bildern
no time base|$tmp/null.mid|Die MIDI-Datei hat keine Zeitbasis
text|$files/band.py|Das ist keine MIDI-Datei
EOF
err=$("$prepare" "$tmp/band.mid" "$tmp/fehlt/aus.mid" 2>&1); rc=$?
check "unwritable exit" "$rc" 1
contains "unwritable message" "$err" "„$tmp/fehlt/aus.mid“: Der Ordner existiert nicht."
cp "$tmp/band.mid" "$tmp/selbst.mid"
"$prepare" "$tmp/selbst.mid" "$tmp/selbst.mid" 2>/dev/null; rc=$?
check "input as output exit" "$rc" 1
cmp -s "$tmp/band.mid" "$tmp/selbst.mid" || { echo "FAIL input overwritten"; fail=1; }
check "no leftovers" "$(ls "$tmp" | grep -c 'XXXX\|\.mid\.')" 0

# A song in verse and refrain: its sections listed, the refrain suggested
# and taken without options, another section by its number; the beginning
# with --ab 1 as before.
/usr/bin/python3 "$files/band.py" "$tmp/refrain.mid" refrain || exit 1
out=$("$prepare" --abschnitte "$tmp/refrain.mid"); rc=$?
check "sections exit" "$rc" 0
check "sections listed" "$out" "1  Anfang (Takt 1–16)
2  Refrain, 3× im Lied (Takt 5–8)
3  Teil 2 (Takt 17–20)
Vorschlag: Abschnitt 2"
refrain="G  3(1/8)|A  3(1/8)|G  3(1/4)|F  3(1/4)|E  3(1/4)|F  3(1/4)|G  3(1/4)|A  3(1/8)|G  3(1/8)|F  3(1/4)|E  3(1/4)|D  3(1/2)|"
"$prepare" "$tmp/refrain.mid" "$tmp/refrain-handy.mid" 2>"$tmp/err"
check "refrain by default" "$(entries "$tmp/refrain-handy.mid")" "$refrain"
contains "refrain reported" "$(cat "$tmp/err")" "Abschnitt: Refrain, 3× im Lied (Takt 5–8) – Note 11 bis 22 von 56"
"$prepare" --abschnitt 3 "$tmp/refrain.mid" "$tmp/refrain-3.mid" 2>"$tmp/err"
check "last part" "$(entries "$tmp/refrain-3.mid")" "$refrain"
contains "last part reported" "$(cat "$tmp/err")" "Abschnitt: Teil 2 (Takt 17–20) – Note 45 bis 56 von 56"
"$prepare" --ab 1 "$tmp/refrain.mid" "$tmp/refrain-1.mid" 2>"$tmp/err"
contains "beginning by note" "$(cat "$tmp/err")" "Abschnitt: Note 1 bis 44 von 56 (Takt 1–16)"
err=$("$prepare" --abschnitt 4 "$tmp/refrain.mid" "$tmp/refrain-4.mid" 2>&1); rc=$?
check "no such section exit" "$rc" 1
contains "no such section said" "$err" "Es gibt keinen Abschnitt 4; die Melodie hat 3."

# Wrong usage: German usage text, exit 2; --help on stdout, exit 0.
for args in "" "--stimme" "--stimme x $tmp/band.mid $tmp/a.mid" "--stimme 1+ $tmp/band.mid $tmp/a.mid" \
            "--stimme +2 $tmp/band.mid $tmp/a.mid" "--ab 0 $tmp/band.mid $tmp/a.mid" \
            "--ab 2 --abschnitt 1 $tmp/band.mid $tmp/a.mid" "--abschnitt 0 $tmp/band.mid $tmp/a.mid" \
            "--abschnitte $tmp/band.mid $tmp/a.mid" "--ab 2 --abschnitte $tmp/band.mid" \
            "--laut 1 $tmp/band.mid $tmp/a.mid" "$tmp/band.mid" "$tmp/band.mid $tmp/a.mid $tmp/b.mid"; do
  # shellcheck disable=SC2086
  err=$("$prepare" $args 2>&1 >/dev/null); rc=$?
  check "usage [$args] exit" "$rc" 2
  contains "usage [$args] text" "$err" "Aufruf: notenlotse-prepare"
done
out=$("$prepare" --help); rc=$?
check "help exit" "$rc" 0
contains "help text" "$out" "--stimmen EINGABE"

exit $fail
