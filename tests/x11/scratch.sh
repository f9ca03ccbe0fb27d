# Sourced by the scripts that drive the real program: a scratch folder $work
# and the processes listed in $pids, both gone when the script ends, and the
# test's `fail` and `check`.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${NOTENLOTSE_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FEHLER: $*" >&2; exit 1; }
check() { # what, expected, actual
  [ "$2" = "$3" ] || fail "$1: erwartet '$2', ist '$3'"
  echo "ok - $1"
}
