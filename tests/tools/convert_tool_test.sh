#!/usr/bin/env bash
# The converter tool end to end: output, exit codes, messages.
set -u
tool=$1 sample=$2
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
fail=0
check() { if [ "$2" != "$3" ]; then echo "FAIL $1: expected [$3], got [$2]"; fail=1; fi; }

out=$("$tool" "$sample"); rc=$?
check "sample exit code" "$rc" 0
check "sample line count" "$(printf '%s\n' "$out" | wc -l)" 34
check "sample header" "$(printf '%s\n' "$out" | sed -n 1,3p | tr '\n' '|')" "------NOTENLOTSE------|----------------------|www.notenlotse.example/|"
check "sample path line" "$(printf '%s\n' "$out" | sed -n 5p)" "Datei:$sample"
check "sample entries" "$(printf '%s\n' "$out" | sed -n '7,12p' | tr '\n' '|')" "C  2(1/4)|D  2(1/4)|E  2(1/4)|F  2(1/4)|G  2(1/2)|G  2(1/2)|"
check "sample last entry" "$(printf '%s\n' "$out" | tail -n 1)" "C  2(1/2)"

# A missing file: the header on stdout, the box text on stderr, exit 1.
missing="$tmp/gibt es nicht.mid"
"$tool" "$missing" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "missing exit code" "$rc" 1
check "missing stdout lines" "$(wc -l <"$tmp/out")" 6
check "missing stderr" "$(cat "$tmp/err")" "notenlotse-convert: $missing: File not found."

# A truncated copy: the entries made so far, then the error.
head -c 60 "$sample" >"$tmp/kurz.mid"
"$tool" "$tmp/kurz.mid" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "truncated exit code" "$rc" 1
check "truncated entries" "$(sed -n '7,$p' "$tmp/out" | tr '\n' '|')" "C  2(1/4)|D  2(1/4)|E  2(1/4)|"
check "truncated stderr" "$(cat "$tmp/err")" "notenlotse-convert: $tmp/kurz.mid: Read beyond end of file."

# A name that is not UTF-8 is passed through byte for byte.
raw=$(printf '%s/roh-\xe4.mid' "$tmp"); cp "$sample" "$raw"
"$tool" "$raw" | sed -n 5p >"$tmp/line"; printf 'Datei:%s\n' "$raw" >"$tmp/want"
cmp -s "$tmp/line" "$tmp/want" || { echo "FAIL raw name not passed through"; fail=1; }

# --keys: one line per entry with the keys to press.
tab=$(printf '\t')
out=$("$tool" --keys "$sample"); rc=$?
check "keys exit code" "$rc" 0
check "keys line count" "$(printf '%s\n' "$out" | wc -l)" 28
check "keys first lines" "$(printf '%s\n' "$out" | sed -n 1,2p | tr '\n' '|')" "1${tab}C  2(1/4)${tab}# # 1|2${tab}D  2(1/4)${tab}2|"
check "keys pause line" "$(printf '%s\n' "$out" | sed -n 27p)" "27${tab}p  2(1/8)${tab}9"

# A nameless note of one digit ("? 5") cannot be shown: its line and all
# later ones carry the error, exit 3.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x1f' >"$tmp/namenlos.mid"
printf '\x00\x90\x3c\x64\x60\x80\x3c\x40\x00\x90\x05\x64\x60\x80\x05\x40\x00' >>"$tmp/namenlos.mid"
printf '\x90\x3e\x64\x60\x80\x3e\x40\x00\xff\x2f\x00' >>"$tmp/namenlos.mid"
"$tool" --keys "$tmp/namenlos.mid" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "nameless exit code" "$rc" 3
check "nameless lines" "$(tr '\n' '|' <"$tmp/out")" "1${tab}C  2(1/4)${tab}# # 1|2${tab}? 5(1/4)${tab}'(' is not a valid integer value.|3${tab}D  2(1/4)${tab}'(' is not a valid integer value.|"
check "nameless stderr" "$(cat "$tmp/err")" ""

# File errors as in the plain mode.
"$tool" --keys "$missing" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "keys missing exit code" "$rc" 1
check "keys missing stdout" "$(cat "$tmp/out")" ""
check "keys missing stderr" "$(cat "$tmp/err")" "notenlotse-convert: $missing: File not found."
"$tool" --keys "$tmp/kurz.mid" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "keys truncated exit code" "$rc" 1
check "keys truncated lines" "$(cut -f3 "$tmp/out" | tr '\n' '|')" "# # 1|2|3|"
check "keys truncated stderr" "$(cat "$tmp/err")" "notenlotse-convert: $tmp/kurz.mid: Read beyond end of file."

# A file that is no MIDI file, or gives no entry: output and exit code as
# always, and a hint at the preparation tool after the error.
printf 'Hallo, das ist Text und keine Melodie.\n' >"$tmp/text.mid"
"$tool" "$tmp/text.mid" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "text exit code" "$rc" 1
check "text stdout lines" "$(wc -l <"$tmp/out")" 6
check "text stderr first line" "$(head -n 1 "$tmp/err")" "notenlotse-convert: $tmp/text.mid: Read beyond end of file."
grep -q "^Hinweis: Die Datei beginnt nicht mit „MThd“" "$tmp/err" || { echo "FAIL text hint"; fail=1; }
grep -q "notenlotse-prepare EINGABE AUSGABE" "$tmp/err" || { echo "FAIL text hint names the tool"; fail=1; }
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x05\x00\x90\x00\xff\x2f' >"$tmp/leer.mid"
"$tool" "$tmp/leer.mid" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "empty list exit code" "$rc" 0
grep -q "^Hinweis: Die Notenliste hat keinen Eintrag." "$tmp/err" || { echo "FAIL empty list hint"; fail=1; }
"$tool" "$sample" 2>"$tmp/err" >/dev/null
check "no hint for a clean file" "$(cat "$tmp/err")" ""

# Output that can't be written is no success.
"$tool" "$sample" >/dev/full 2>"$tmp/err"; rc=$?
check "full disk exit code" "$rc" 1
grep -q "Ausgabe konnte nicht geschrieben werden" "$tmp/err" || { echo "FAIL full disk message"; fail=1; }

# Wrong usage: German text, exit 2.
"$tool" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "usage exit code" "$rc" 2
grep -q "^Aufruf: notenlotse-convert" "$tmp/err" || { echo "FAIL usage text"; fail=1; }
"$tool" a b >/dev/null 2>&1; check "two files exit code" "$?" 2
"$tool" --keys >/dev/null 2>&1; check "keys without file exit code" "$?" 2
"$tool" --keys a b >/dev/null 2>&1; check "keys two files exit code" "$?" 2
# Options and file names, run in the folder of the files: arguments | exit
# code | first line on stderr | lines on stdout. Only "--keys" is an option
# besides a lone --help or --version; "--" ends the options.
cp "$sample" "$tmp/-x"
cp "$sample" "$tmp/--keys"
usage="Aufruf: notenlotse-convert [--] DATEI"
while IFS='|' read -r args want_rc want_err want_lines; do
  read -ra argv <<<"$args"
  (cd "$tmp" && "$tool" "${argv[@]}") >"$tmp/out" 2>"$tmp/err"; rc=$?
  check "[$args] exit code" "$rc" "$want_rc"
  check "[$args] stderr" "$(head -n 1 "$tmp/err")" "$want_err"
  check "[$args] stdout lines" "$(wc -l <"$tmp/out")" "$want_lines"
done <<EOF
-x|2|$usage|0
-x kurz.mid|2|$usage|0
kurz.mid -x|2|$usage|0
--keys -x|2|$usage|0
--verbose kurz.mid|2|$usage|0
--help kurz.mid|2|$usage|0
--|2|$usage|0
-- kurz.mid kurz.mid|2|$usage|0
--version|0||5
-- -x|0||34
--keys -- -x|0||28
-- --keys|0||34
-- --help|1|notenlotse-convert: --help: File not found.|6
-|1|notenlotse-convert: -: File not found.|6
kurz.mid|1|notenlotse-convert: kurz.mid: Read beyond end of file.|9
--keys -- fehlt.mid|1|notenlotse-convert: fehlt.mid: File not found.|0
EOF

"$tool" --help >"$tmp/out"; rc=$?
check "help exit code" "$rc" 0
grep -q -- "--keys \[--\] DATEI" "$tmp/out" || { echo "FAIL help names --keys"; fail=1; }
grep -q -- "^-- beendet die Optionen" "$tmp/out" || { echo "FAIL help names --"; fail=1; }

[ $fail -eq 0 ] && echo "convert tool: all checks passed"
exit $fail
