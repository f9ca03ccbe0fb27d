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

fail() { echo "FEHLER: $*" >&2; tell_state; exit 1; }
# What a failing script leaves to read: which of its programs still run, the
# windows they show, and the end of what they printed ($work/out.log).
running() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $s != Z* ]]; }
tell_state() {
  local p w
  for p in "${pids[@]}"; do
    if running "$p"; then
      echo "Prozess $p läuft, seine Fenster:" >&2
      for w in $(xdotool search --onlyvisible --pid "$p" 2>/dev/null); do
        echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)'" >&2
      done
    else
      echo "Prozess $p ist beendet" >&2
    fi
  done
  if [ -s "$work/out.log" ]; then
    echo "--- Ende der Ausgabe der Programme:" >&2
    tail -n 60 "$work/out.log" >&2
  fi
}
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
