#!/usr/bin/env bash
# The sanitizer build's launcher: a run whose only fault is LeakSanitizer's
# own tracer crash is run once more; everything else keeps its result.
set -u
launcher=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/rerun-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
failed=0

# A fake test program: prints $2 to stderr and exits with $3 on its first
# run, then passes; every run is counted in $1.
cat >"$dir/fake" <<'FAKE'
#!/usr/bin/env bash
count=$(( $(cat "$1" 2>/dev/null || echo 0) + 1 ))
echo "$count" >"$1"
if [ "$count" = 1 ]; then printf '%b' "$2" >&2; exit "$3"; fi
exit 0
FAKE
chmod +x "$dir/fake"

tracer='Tracer caught signal 11: addr=0x5d8 pc=0x7f1b440e80f0 sp=0x7f1b3c626d10\n==720==LeakSanitizer has encountered a fatal error.\n'
leak='==9==ERROR: LeakSanitizer: detected memory leaks\n'
asan='==9==ERROR: AddressSanitizer: heap-use-after-free\n'
ubsan='x.cpp:3:5: runtime error: signed integer overflow\n'

# name | stderr of the first run | its exit code | expected result | runs
cases=(
  "passes|ok\n|0|0|1"
  "tracer crash|$tracer|1|0|2"
  "tracer crash after a leak report|$leak$tracer|1|1|1"
  "tracer crash after an address error|$asan$tracer|1|1|1"
  "tracer crash after undefined behaviour|$ubsan$tracer|1|1|1"
  "leak report alone|$leak|23|23|1"
  "plain failure|expected 1, got 2\n|1|1|1"
  "fatal error without the tracer line|==720==LeakSanitizer has encountered a fatal error.\n|1|1|1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name stderr code want runs <<<"$c"
  rm -f "$dir/count"
  "$launcher" "$dir/fake" "$dir/count" "$stderr" "$code" >/dev/null 2>"$dir/err"
  got=$?
  ran=$(cat "$dir/count")
  if [ "$got" != "$want" ] || [ "$ran" != "$runs" ]; then
    echo "FAIL $name: exit $got after $ran runs, wanted $want after $runs"; failed=1
  fi
  # What the program said reaches the log either way.
  if [ "$code" != 0 ] && ! grep -qF "$(printf '%b' "$stderr" | head -1)" "$dir/err"; then
    echo "FAIL $name: the program's own output was lost"; failed=1
  fi
done

# A second tracer crash is not hidden.
cat >"$dir/always" <<'FAKE'
#!/usr/bin/env bash
printf 'Tracer caught signal 11: addr=0x0\n==1==LeakSanitizer has encountered a fatal error.\n' >&2
exit 1
FAKE
chmod +x "$dir/always"
if "$launcher" "$dir/always" 2>/dev/null; then echo "FAIL: two tracer crashes in a row passed"; failed=1; fi

[ "$failed" = 0 ] && echo "all launcher cases passed"
exit "$failed"
