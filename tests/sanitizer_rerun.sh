#!/usr/bin/env bash
# Runs one test program of the sanitizer build. LeakSanitizer's exit-time
# tracer now and then crashes by itself ("Tracer caught signal 11") after the
# program has finished without fault; such a run has checked nothing for
# leaks, so it is run once more. A real report of any sanitizer, or any other
# failure, stands as it is.
log=$(mktemp "${TMPDIR:-/tmp}/sanitizer-run.XXXXXX") || exit 1
trap 'rm -f "$log"' EXIT

run() {
  "$@" 2>"$log"
  local rc=$?
  cat "$log" >&2
  return $rc
}

tracer_crash_only() {
  grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
    grep -q '^Tracer caught signal' "$log" &&
    ! grep -Eq 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:' "$log"
}

run "$@" && exit 0
rc=$?
if tracer_crash_only; then
  echo "sanitizer_rerun: LeakSanitizer's tracer crashed; running once more" >&2
  run "$@"
  exit $?
fi
exit $rc
