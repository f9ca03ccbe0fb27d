#!/usr/bin/env bash
# The mask tool with targets and pictures that are no plain files, the same
# file under two names, and names that are not UTF-8.
#   mask_tool_test.sh MASK_TOOL PICTURE.bmp
set -u
tool=$1 picture=$2
tmp=$(mktemp -d); trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
failed=0
n=0

# Each case is a function that prepares folder $d and sets: pic and target
# (the two arguments), want_rc, want_msg (part of stderr; empty: none
# expected), after (a command that must succeed afterwards), skip (a reason).
case_device_target() {
  if [ "$(id -u)" != 0 ]; then skip="mknod nur als root"; return; fi
  mknod "$d/null" c 1 3
  pic=$d/bild.bmp target=$d/null want_rc=1 want_msg="Gerätedatei"
  after='[ -c "$d/null" ] && [ ! -s "$d/null" ]'
}
case_fifo_target() {
  mkfifo "$d/ziel.msk"
  pic=$d/bild.bmp target=$d/ziel.msk want_rc=1 want_msg="FIFO" after='[ -p "$d/ziel.msk" ]'
}
case_link_to_fifo_target() {
  mkfifo "$d/fifo"; ln -s fifo "$d/ziel.msk"
  pic=$d/bild.bmp target=$d/ziel.msk want_rc=1 want_msg="FIFO" after='[ -L "$d/ziel.msk" ] && [ -p "$d/fifo" ]'
}
case_folder_target() {
  mkdir "$d/ziel.msk"
  pic=$d/bild.bmp target=$d/ziel.msk want_rc=1 want_msg="Ordner" after='[ -d "$d/ziel.msk" ]'
}
case_fifo_picture() {
  mkfifo "$d/fifo.bmp"
  pic=$d/fifo.bmp target=$d/neu.msk want_rc=1 want_msg="FIFO" after='[ ! -e "$d/neu.msk" ]'
}
case_folder_picture() {
  mkdir "$d/ordner.bmp"
  pic=$d/ordner.bmp target=$d/neu.msk want_rc=1 want_msg="ein Ordner" after='[ ! -e "$d/neu.msk" ]'
}
case_device_picture() {
  ln -s /dev/urandom "$d/zufall.bmp"
  pic=$d/zufall.bmp target=$d/neu.msk want_rc=1 want_msg="Gerätedatei" after='[ ! -e "$d/neu.msk" ]'
}
case_unreadable_picture() {
  chmod 000 "$d/bild.bmp"
  if [ -r "$d/bild.bmp" ]; then skip="root liest jede Datei"; return; fi
  pic=$d/bild.bmp target=$d/neu.msk want_rc=1 want_msg="keine Leseberechtigung" after='[ ! -e "$d/neu.msk" ]'
}
case_missing_picture() {
  pic=$d/fehlt.bmp target=$d/neu.msk want_rc=1 want_msg="Datei nicht gefunden" after='[ ! -e "$d/neu.msk" ]'
}
case_same_path() {
  pic=$d/bild.bmp target=$d/bild.bmp want_rc=1 want_msg="dieselbe Datei" after='cmp -s "$d/bild.bmp" "$picture"'
}
case_other_spelling() {
  pic=$d/bild.bmp target=$d/./bild.bmp want_rc=1 want_msg="dieselbe Datei" after='cmp -s "$d/bild.bmp" "$picture"'
}
case_hard_link() {
  ln "$d/bild.bmp" "$d/hart.msk"
  pic=$d/bild.bmp target=$d/hart.msk want_rc=1 want_msg="dieselbe Datei" after='cmp -s "$d/bild.bmp" "$picture"'
}
case_symbolic_link() {
  ln -s bild.bmp "$d/verweis.msk"
  pic=$d/bild.bmp target=$d/verweis.msk want_rc=1 want_msg="dieselbe Datei" after='cmp -s "$d/bild.bmp" "$picture"'
}
case_not_utf8() {
  mv "$d/bild.bmp" "$d/"$'\xff'".bmp"
  pic=$d/$'\xff'.bmp target=$d/$'\xfe'.msk want_rc=0 want_msg=
  after='[ -s "$d/"$'"'"'\xfe'"'"'.msk ] && [ "$(ls "$d" | wc -l)" = 2 ]'
}
case_link_to_regular_target() {
  printf alt > "$d/echt.msk"; ln -s echt.msk "$d/skin.msk"
  pic=$d/bild.bmp target=$d/skin.msk want_rc=1 want_msg="symbolischer Verweis"
  after='[ -L "$d/skin.msk" ] && [ "$(cat "$d/echt.msk")" = alt ] && [ "$(ls "$d" | wc -l)" = 3 ]'
}
case_regular_target() {
  printf alt > "$d/skin.msk"; chmod 640 "$d/skin.msk"
  pic=$d/bild.bmp target=$d/skin.msk want_rc=0 want_msg=
  after='[ "$(head -c 3 "$d/skin.msk")" != alt ] && [ "$(stat -c %a "$d/skin.msk")" = 640 ] &&
         [ "$(ls "$d" | wc -l)" = 2 ]'
}

for c in device_target fifo_target link_to_fifo_target folder_target fifo_picture folder_picture device_picture \
         unreadable_picture missing_picture same_path other_spelling hard_link symbolic_link not_utf8 \
         link_to_regular_target regular_target; do
  n=$((n + 1))
  d=$tmp/$n
  mkdir "$d"
  cp "$picture" "$d/bild.bmp"
  pic= target= want_rc= want_msg= after=true skip=
  "case_$c"
  if [ -n "$skip" ]; then echo "skip $c: $skip"; continue; fi
  # A FIFO must not hold the tool: give up after 10 s.
  timeout 10 "$tool" "$pic" "$target" >"$tmp/out" 2>"$tmp/err"; rc=$?
  ok=1
  [ "$rc" = "$want_rc" ] || { echo "FAIL $c: exit code $rc, expected $want_rc"; ok=0; }
  if [ -n "$want_msg" ]; then
    grep -qF "$want_msg" "$tmp/err" || { echo "FAIL $c: message without [$want_msg]: $(cat "$tmp/err")"; ok=0; }
  else
    [ ! -s "$tmp/err" ] || { echo "FAIL $c: unexpected message: $(cat "$tmp/err")"; ok=0; }
  fi
  eval "$after" || { echo "FAIL $c: afterwards not [$after]"; ok=0; }
  if [ "$ok" = 1 ]; then echo "ok - $c"; else failed=1; fi
done
exit "$failed"
