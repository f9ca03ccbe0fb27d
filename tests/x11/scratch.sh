# Sourced by the scripts that drive the real program (tests and benches): a
# scratch folder $work and the processes listed in $pids, both gone when the
# script ends, the test's `fail` and `check`, and `quiet_home`.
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

# A home of the program's own in $work/home, whose ALSA output is the null
# device (sound "plays" without a card), and a private runtime folder
# $work/run.
quiet_home() {
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/home/.asoundrc"
}
