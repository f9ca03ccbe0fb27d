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
check "missing stderr" "$(cat "$tmp/err")" "File not found."

# A truncated copy: the entries made so far, then the error.
head -c 60 "$sample" >"$tmp/kurz.mid"
"$tool" "$tmp/kurz.mid" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "truncated exit code" "$rc" 1
check "truncated entries" "$(sed -n '7,$p' "$tmp/out" | tr '\n' '|')" "C  2(1/4)|D  2(1/4)|E  2(1/4)|"
check "truncated stderr" "$(cat "$tmp/err")" "Read beyond end of file."

# A name that is not UTF-8 is passed through byte for byte.
raw=$(printf '%s/roh-\xe4.mid' "$tmp"); cp "$sample" "$raw"
"$tool" "$raw" | sed -n 5p >"$tmp/line"; printf 'Datei:%s\n' "$raw" >"$tmp/want"
cmp -s "$tmp/line" "$tmp/want" || { echo "FAIL raw name not passed through"; fail=1; }

# Wrong usage: German text, exit 2.
"$tool" >"$tmp/out" 2>"$tmp/err"; rc=$?
check "usage exit code" "$rc" 2
grep -q "^Aufruf: notenlotse-convert" "$tmp/err" || { echo "FAIL usage text"; fail=1; }
"$tool" a b >/dev/null 2>&1; check "two files exit code" "$?" 2

[ $fail -eq 0 ] && echo "convert tool: all checks passed"
exit $fail
