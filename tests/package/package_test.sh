#!/usr/bin/env bash
# package_test.sh BUILD_DIR VERSION SOURCE_DIR PROGRAM...
# Packs the built tree with CPack, holds the .deb to lintian and checks what
# it unpacks to: the programs, their manual pages, the data, the desktop file,
# the AppStream data and the licence.
set -euo pipefail
build=$1 version=$2 source=$3
shift 3
programs=("$@")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FEHLER: $*" >&2
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log" >&2
  exit 1
}
deb=$tmp/out/notenlotse_${version}_amd64.deb
[ -f "$deb" ] || { ls "$tmp/out" >&2; echo "FEHLER: $deb fehlt" >&2; exit 1; }
echo "Paket: $(basename "$deb"), $(stat -c %s "$deb") Bytes"

# lintian: no errors; the rest is shown for the record.
lintian --fail-on error --display-info "$deb" || fail "lintian meldet Fehler"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6widgets6 libqt6printsupport6 libfluidsynth3 qt6-qpa-plugins libqt6svg6 timgm6mb-soundfont fonts-liberation qt6-translations-l10n; do
  [[ ", $depends," == *", $need"[\ ,]* ]] || fail "Depends ohne $need"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./$' | grep -v '^\./usr/' && fail "Dateien außerhalb von /usr"

# Exactly the programs in bin/, each answering --help and --version without
# a display, each with a manual page.
expected=$(printf '%s\n' "${programs[@]}" | sort)
actual=$(ls "$root/usr/bin" | sort)
[ "$actual" = "$expected" ] || fail "usr/bin enthält »$(echo $actual)« statt »$(echo $expected)«"
installed=()
for p in "${programs[@]}"; do installed+=("$root/usr/bin/$p"); done
"$(dirname "$0")/../tools/info_test.sh" "$version" "${installed[@]}" || fail "--help oder --version"
for p in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$p.1.gz
  [ -f "$page" ] || { fail "Handbuchseite $p.1.gz fehlt"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $p: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q "^BEZEICHNUNG" <<<"$text" || fail "$p.1: keine BEZEICHNUNG"
  grep -Eq "^ *$p +- +[^ ]" <<<"$text" || fail "$p.1: keine Kurzbeschreibung"
  grep -q "^ÜBERSICHT" <<<"$text" || fail "$p.1: keine ÜBERSICHT"
done

# The window program's page tells a new user how to use the window, not just
# the options --help lists.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/notenlotse.1.gz" 2>/dev/null || true)
for says in "DAS FENSTER" "Öffne..." "Print" "DAS MENÜ AM GEHÄUSE" "Umschalt+F10" "Melodie vorbereiten…" \
            "notenlotse-prepare(1)" "SKINS" "~/.local/share/notenlotse/" "\$XDG_DATA_HOME/notenlotse/" \
            "/usr/share/notenlotse/face.msk" \
            "XDG_MUSIC_DIR" "Melodie daraus vorbereiten?" "Tastenblatt" \
            "DATEIEN" "RÜCKGABEWERT" "BEISPIELE" "SIEHE AUCH" "Notenlotse $version"; do
  grep -qF -- "$says" <<<"$text" || fail "notenlotse.1 nennt »$says« nicht"
done

# Printing is linked into the program: nothing of ours under usr/lib.
if [ -d "$root/usr/lib" ]; then
  leftover=$(find "$root/usr/lib" -path '*notenlotse*')
  [ -z "$leftover" ] || fail "Dateien unter usr/lib: $leftover"
fi

# The data, where an installed program and its users find it.
share=$root/usr/share
cmp -s "$share/notenlotse/beispiel.mid" "$source/assets/beispiel.mid" || fail "beispiel.mid fehlt oder weicht ab"
[ "$(head -c 2 "$share/notenlotse/bsp.bmp" 2>/dev/null)" = BM ] || fail "bsp.bmp fehlt oder ist kein BMP"
# The built-in face's outline, as the build made it from the face (the
# build tree's copy is checked against the face in tests/windows).
cmp -s "$share/notenlotse/face.msk" "$build/share/notenlotse/face.msk" || fail "face.msk fehlt oder weicht ab"
for f in icons/hicolor/32x32/apps/notenlotse.png icons/hicolor/scalable/apps/notenlotse.svg \
         doc/notenlotse/copyright doc/notenlotse/changelog.gz; do
  [ -s "$share/$f" ] || fail "$f fehlt"
done

desktop=$share/applications/notenlotse.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line ist kein Programm des Pakets"

# Free software under GPL-3.0-or-later, said the same way wherever the package
# states a licence.
copyright=$share/doc/notenlotse/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright ist nicht maschinenlesbar"
[ "$(sed -n 's/^License: //p' "$copyright" | sort -u)" = "GPL-3+" ] || fail "copyright nennt nicht nur GPL-3+"
grep -qF '"/usr/share/common-licenses/GPL-3"' "$copyright" || fail "copyright verweist nicht auf common-licenses/GPL-3"
holder=$(sed -n 's/^Copyright: \(.*\) <.*>$/\1/p' "$copyright")
[ -n "$holder" ] && env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/notenlotse" --version | grep -qxF "Copyright $holder" ||
  fail "--version nennt nicht den Inhaber aus copyright (»$holder«)"

metainfo=("$share"/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "keine AppStream-Daten"
appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">notenlotse.desktop</launchable>' "${metainfo[0]}" ||
  fail "AppStream-Daten ohne die Desktop-Datei als launchable"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "${metainfo[0]}" ||
  fail "AppStream-Daten ohne project_license GPL-3.0-or-later"

# The description names every tool the package brings.
description=$(dpkg-deb -f "$deb" Description)
for p in "${programs[@]}"; do
  [ "$p" = notenlotse ] || grep -qw -- "$p" <<<"$description" || fail "Paketbeschreibung nennt $p nicht"
done

[ "$failures" -eq 0 ] || { echo "$failures Fehler" >&2; exit 1; }
echo "Paket in Ordnung"
