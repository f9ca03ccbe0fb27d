#!/usr/bin/env bash
# info_test.sh VERSION PROGRAM...
# Every executable answers --help and --version in German, with status 0,
# on standard output and without a display.
set -euo pipefail
version=$1
shift
failures=0
fail() {
  echo "FEHLER: $*" >&2
  failures=$((failures + 1))
}
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$@" 2>"$err"; }
err=$(mktemp)
trap 'rm -f "$err"' EXIT

# After the name and version, every program states the same copyright and
# licence.
licence="Copyright 2026 die Entwickler von Notenlotse
Lizenz: GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>
Dies ist freie Software: Sie dürfen sie benutzen, verändern und weitergeben.
Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt."

for exe in "$@"; do
  p=$(basename "$exe")
  out=$(run "$exe" --version) || fail "$p --version: Rückgabewert $?"
  [ "$out" = "$p (Notenlotse) $version"$'\n'"$licence" ] || fail "$p --version: »$out«"
  [ ! -s "$err" ] || fail "$p --version schreibt auf stderr: $(cat "$err")"
  for option in --help -h; do
    out=$(run "$exe" "$option") || fail "$p $option: Rückgabewert $?"
    [[ $out == "Aufruf: $p"* ]] || fail "$p $option: »${out%%$'\n'*}«"
    [[ $out == *"--version"* ]] || fail "$p $option nennt --version nicht"
    [ ! -s "$err" ] || fail "$p $option schreibt auf stderr: $(cat "$err")"
  done
done

# The window program: its file argument is documented; Qt's own options may
# come first; after "--" a "--help" is a file name, so the window is wanted
# (and, with no display, cannot start).
for exe in "$@"; do
  [ "$(basename "$exe")" = notenlotse ] || continue
  out=$(run "$exe" --help)
  grep -q "^  DATEI  *öffnet die MIDI-Datei beim Start$" <<<"$out" || fail "notenlotse --help ohne DATEI"
  # The casing menu has no key on the face: the help says how it opens and what is in it.
  menu=$(tr '\n' ' ' <<<"$out")
  for says in "Das Menü am Gehäuse" "Rechtsklick auf das Gehäuse" Menütaste Umschalt+F10 "„Melodie vorbereiten…“" \
    "„Notenliste anhören“" "„Tastenfolge kopieren“" "„Notenliste als PDF speichern…“" share/notenlotse/face.msk; do
    [[ $menu == *"$says"* ]] || fail "notenlotse --help ohne »$says«"
  done
  out=$(run "$exe" -platform offscreen --version) || fail "notenlotse -platform offscreen --version"
  [ "$out" = "notenlotse (Notenlotse) $version"$'\n'"$licence" ] || fail "--version nach Qt-Optionen: »$out«"
  if out=$(run timeout 20 "$exe" -- --help); then fail "notenlotse -- --help endet mit 0"; fi
  [[ $out != *Aufruf* ]] || fail "notenlotse -- --help zeigt die Hilfe"
done

[ "$failures" -eq 0 ] || exit 1
echo "--help und --version in Ordnung"
