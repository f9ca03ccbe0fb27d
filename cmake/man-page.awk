# Turns a --help text into man(7) source; see man-page.sh.

# Backslashes and leading dots made harmless; a '-' that starts a word is an
# option's minus sign.
function esc(s,    out, i, c, prev) {
  out = ""
  prev = " "
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (c == "\\") out = out "\\e"
    else if (c == "-" && index(" ([,|-", prev) > 0) out = out "\\-"
    else out = out c
    prev = c
  }
  if (out ~ /^[.']/) out = "\\&" out
  return out
}

{ lines[NR] = $0 }

END {
  n = NR
  i = 1
  usage = 0
  while (i <= n && (lines[i] ~ /^Aufruf:/ || (usage > 0 && lines[i] ~ /^ +[^ ]/))) {
    u = lines[i]
    sub(/^Aufruf:/, "", u)
    sub(/^ +/, "", u)
    synopsis[++usage] = u
    i++
  }
  while (i <= n && lines[i] == "") i++

  # The first sentence of the description, for whatis and apropos.
  summary = ""
  for (j = i; j <= n && lines[j] != ""; j++) summary = summary (summary == "" ? "" : " ") lines[j]
  if (match(summary, /[.:]( |$)/)) summary = substr(summary, 1, RSTART - 1)

  upper = toupper(name)
  printf ".TH %s 1 \"\" \"Notenlotse %s\" \"Benutzerbefehle\"\n", upper, version
  # German words, English hyphenation patterns: no hyphenation.
  print ".nh"
  print ".SH BEZEICHNUNG"
  print esc(name) " \\- " esc(summary)
  print ".SH \303\234BERSICHT"
  for (k = 1; k <= usage; k++) {
    line = esc(synopsis[k])
    ename = esc(name)
    if (index(line, ename) == 1) line = "\\fB" ename "\\fR" substr(line, length(ename) + 1)
    print line
    if (k < usage) print ".br"
  }
  print ".SH BESCHREIBUNG"
  first = 1
  while (i <= n) {
    # One paragraph; indented lines (option lists, examples) keep their lines.
    start = i
    indented = 0
    while (i <= n && lines[i] != "") {
      if (lines[i] ~ /^ /) indented = 1
      i++
    }
    if (!first) print ".PP"
    first = 0
    if (indented) print ".nf"
    for (k = start; k < i; k++) print esc(lines[k])
    if (indented) print ".fi"
    while (i <= n && lines[i] == "") i++
  }
  count = split(related, others, " ")
  if (count > 0) {
    print ".SH \"SIEHE AUCH\""
    for (k = 1; k <= count; k++) printf ".BR %s (1)%s\n", esc(others[k]), k < count ? "," : ""
  }
}
