#!/usr/bin/python3
# The real part of the labelled set: MIDI files that Debian's packages ship
# or make, each labelled with the voice that plays the tune, where the
# package's own source says which voice that is. Nothing here is chosen by
# how notenlotse-prepare does on it: every file of a source that passes the
# source's rule below is taken, and a file whose label would be a guess is
# left out by that rule.
#
# Sources (a package that is not installed gives no files):
#
#   abcmidi    /usr/share/doc/abcmidi/examples: the ABC tunes (not the tests
#              of temperaments or drums, nor the four-part settings whose
#              source doesn't say which part is the tune), made with
#              abc2midi. The tune is the ABC voice; the chords and bass are
#              abc2midi's accompaniment from the chord names.
#   abcm2ps    /usr/share/doc/abcm2ps/examples: the tunes whose source names
#              the tune voice or has only the one voice, made with abc2midi:
#              chinese.abc (one voice with chord names), accordion.abc (two
#              Breton dances, one voice with chord names), sample5.abc X:2
#              (Mendelssohn's Romance sans paroles, the voice "V:M % Melody"
#              over two accompanying voices) and voices.abc X:5 (a Welsh
#              hymn set for S A T B, the soprano "V:S" carries the tune and
#              the words). In each the tune voice is the tune's first voice.
#   simutrans-data  /usr/share/games/simutrans/music: the game's band files
#              with exactly one track named as the tune ("Lead", "Melody",
#              "Right", "... (Melody)"), when no other track says it doubles
#              the tune or leads too ("Lead2", "Melody Doubled", a second
#              "Melody"), and the named voice is a line (two or more of its
#              notes sound together for at most a tenth of its sounding time)
#              that plays through at least half of the piece. Solo tracks
#              beside the melody are breaks, not the tune.
#   pd-mrpeach I_Wanna_Be_Sedated.mid: a band file whose track "Voice" sings
#              the tune (a one-note line in the singer's range).
#   freedoom   the music lumps of freedoom1.wad and freedoom2.wad that are
#              MIDI files, taken by the simutrans rule, and only when no
#              other track's name has "melody" in it either ("SupportMelody"
#              doubles the tune, "Melody1" beside "Voice1".."Voice4" leaves
#              open which voice leads). The game names its songs by lump
#              only, so the piece is called by its WAD and lump.
#   mma        /usr/share/doc/mma/examples: the example songs with a Solo or
#              Melody track, made with mma. MMA writes each of its tracks
#              under the track's own name, and its manual gives the tune to
#              the Solo and Melody tracks (the others are accompaniment it
#              makes from the chords: Bass, Walk, Chord, Arpeggio, Scale,
#              Plectrum, Drum, and Aria, a line it invents over the chords).
#              The sources' Harmony lines (Harmony, HarmonyOnly) are left
#              out before making the file: they have MMA add chord notes to
#              the written line, on the tune's own channel or as a track of
#              their own, which would make the label's notes MMA's and not
#              the source's. Taken: the files with exactly one
#              track named Solo or Melody (alone or with a suffix,
#              "Melody-AltoSax"), where that track is a line through half of
#              the piece as for simutrans. A second such track ("Solo-1"
#              beside "Solo", "Solo-Clr") is a round, a second riff or a
#              counter line and leaves open which one leads: left out, as are
#              files with a track named as a melody twice ("Vocal Melody").
#   openttd-openmsx  /usr/share/games/openttd/baseset/openmsx: looked at, no
#              source: no track is named as the tune (instrument names,
#              "Staff-2", "MIDI Ch. 4", "Spår 1"), so every label would be a
#              guess and the package gives no files.
#
# Every file is written twice: as it is (label named: true) and with every
# track name and instrument name deleted (file name ending _nonames.mid,
# named: false); program changes stay.
import contextlib
import io
import os
import re
import shutil
import subprocess
import sys

import mido

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import split  # noqa: E402

ABCMIDI = "/usr/share/doc/abcmidi/examples"
ABCM2PS = "/usr/share/doc/abcm2ps/examples"
SIMUTRANS = "/usr/share/games/simutrans/music"
MRPEACH = "/usr/lib/pd/extra/mrpeach/I_Wanna_Be_Sedated.mid"
FREEDOOM = "/usr/share/games/doom"
MMA = "/usr/share/doc/mma/examples"

# (package, folder, file, tune number or None)
ABC_SOURCES = (
    [("abcmidi", ABCMIDI, f, None) for f in
     ["araber.abc", "baym_rebin.abc", "boys.abc", "coleraine.abc", "daramud.abc", "dergasn.abc"]]
    + [("abcmidi", ABCMIDI, "demo.abc", n) for n in [1, 2, 3, 5, 6, 7, 8, 9, 10, 12]]
    + [("abcm2ps", ABCM2PS, "chinese.abc", 1), ("abcm2ps", ABCM2PS, "accordion.abc", 3),
       ("abcm2ps", ABCM2PS, "accordion.abc", 51), ("abcm2ps", ABCM2PS, "sample5.abc", 2),
       ("abcm2ps", ABCM2PS, "voices.abc", 5)]
)


@contextlib.contextmanager
def raw_key_signatures():
    """Reads key signatures mido can't decode (some files write mode 255)
    as unknown meta events, kept byte for byte when the file is written."""
    from mido.midifiles import meta
    decoder = meta._META_SPECS.pop(0x59, None)
    try:
        yield
    finally:
        if decoder is not None:
            meta._META_SPECS[0x59] = decoder


def read(path):
    with raw_key_signatures():
        return mido.MidiFile(path)


def voice_notes(track, channel):
    """(key, start, end) of one voice (1-based channel), sorted by start, then key descending."""
    at, out, open_ = 0, [], {}
    for msg in track:
        at += msg.time
        if msg.type == "note_on" and msg.velocity > 0 and msg.channel == channel - 1:
            open_.setdefault(msg.note, []).append(at)
        elif msg.type in ("note_on", "note_off") and msg.channel == channel - 1 and open_.get(msg.note):
            out.append((msg.note, open_[msg.note].pop(0), at))
    out.sort(key=lambda n: (n[1], -n[0]))
    return out


def channels(track):
    return sorted({m.channel + 1 for m in track if m.type == "note_on" and m.velocity > 0 and m.channel != 9})


def write_pair(out, labels, name, mid_or_path, voices, division, tune, tune_id, source):
    """Writes the file and its copy without names, and a label for each."""
    full = os.path.join(out, name + ".mid")
    if isinstance(mid_or_path, str):
        shutil.copyfile(mid_or_path, full)
        mid = read(full)
    else:
        mid = mid_or_path
        with raw_key_signatures():
            mid.save(full)
    bare = mido.MidiFile(type=mid.type, ticks_per_beat=mid.ticks_per_beat)
    for tr in mid.tracks:
        t = mido.MidiTrack()
        carry = 0
        for msg in tr:
            if msg.type in ("track_name", "instrument_name"):
                carry += msg.time
                continue
            if carry:
                msg = (mido.UnknownMetaMessage(msg.type_byte, msg.data, time=msg.time + carry)
                       if isinstance(msg, mido.UnknownMetaMessage) else msg.copy(time=msg.time + carry))
            t.append(msg)
            carry = 0
        bare.tracks.append(t)
    with raw_key_signatures():
        bare.save(os.path.join(out, name + "_nonames.mid"))
    base = {"kind": "real", "real": True, "voices": [list(v) for v in voices], "division": division,
            "tune": [list(n) for n in tune], "tune_id": tune_id, "split": split.half(tune_id),
            "source": source}
    labels.append(dict(base, file=name + ".mid", named=True))
    labels.append(dict(base, file=name + "_nonames.mid", named=False))


def abc_title(path, number):
    """The first T: line of tune `number` (or of the file's first tune)."""
    at = number is None
    for line in open(path, encoding="utf-8", errors="replace"):
        m = re.match(r"X:\s*(\d+)", line)
        if m:
            if at and number is not None and int(m.group(1)) != number:
                break
            at = number is None or int(m.group(1)) == number
            continue
        if at and line.startswith("T:"):
            return line[2:].strip()
    return None


def abc_files(out, labels):
    for package, folder, f, number in ABC_SOURCES:
        src = os.path.join(folder, f)
        if not os.path.isfile(src) or not shutil.which("abc2midi"):
            continue
        stem = os.path.splitext(f)[0] + (str(number) if number and (package != "abcmidi" or f == "demo.abc") else "")
        name = ("real_" if package == "abcmidi" else "real_%s_" % package) + stem
        args = [src] + ([str(number)] if number else [])
        full = os.path.join(out, name + ".tmp.mid")
        tune = os.path.join(out, name + ".tune.mid")
        subprocess.run(["abc2midi"] + args + ["-o", full, "-silent"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["abc2midi"] + args + ["-o", tune, "-NGUI", "-silent"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        try:
            if not (os.path.exists(full) and os.path.exists(tune)):
                continue
            # The tune is the first voice with notes (abc2midi writes the
            # voices in the order the source has them); in the full file,
            # the voice that plays the same notes (chords and bass on top).
            want = None
            for tr in read(tune).tracks:
                chans = channels(tr)
                if chans:
                    want = [n[0] for n in voice_notes(tr, chans[0])]
                    break
            mid = read(full)
            found = None
            for i, tr in enumerate(mid.tracks):
                for ch in channels(tr):
                    notes = voice_notes(tr, ch)
                    if want and [n[0] for n in notes] == want:
                        found = (i + 1, ch, notes)
                        break
                if found:
                    break
            if not found:
                continue
            title = abc_title(src, number) or stem
            write_pair(out, labels, name, full, [found[:2]], mid.ticks_per_beat, found[2], title,
                       "%s %s" % (package, src) + (" X:%d" % number if number else ""))
        finally:
            for p in (full, tune):
                if os.path.exists(p):
                    os.remove(p)


TUNE_NAME = re.compile(r"^(lead|melody|right)$|\(melody\)", re.I)
DOUBLE_NAME = re.compile(r"lead ?2|doubled?\b", re.I)


def track_names(tr):
    return [m.name.replace("\x00", "").strip() for m in tr if m.type in ("track_name", "instrument_name")]


def sounding(notes):
    """Share of the voice's sounding time in which two or more of its notes sound."""
    ev = sorted([(s, 1) for _, s, e in notes] + [(e, -1) for _, s, e in notes], key=lambda x: (x[0], x[1]))
    cur, last, poly, total = 0, 0, 0, 0
    for t, d in ev:
        if cur > 0:
            total += t - last
        if cur > 1:
            poly += t - last
        cur += d
        last = t
    return poly / total if total else 1.0


def named_tune(mid):
    """(track, channel, notes) of the one voice the file names as its tune, if certain."""
    tune_tracks, doubles = [], 0
    for i, tr in enumerate(mid.tracks):
        names = track_names(tr)
        if any(DOUBLE_NAME.search(n) for n in names):
            doubles += 1
        elif any(TUNE_NAME.search(n) for n in names):
            tune_tracks.append(i)
    if len(tune_tracks) != 1 or doubles:
        return None
    return line_through(mid, tune_tracks[0])


def line_through(mid, i):
    """(track, channel, notes) of track i (0-based) if it is one voice, a
    line, that plays through at least half of the piece; else None."""
    chans = channels(mid.tracks[i])
    if len(chans) != 1:
        return None
    notes = voice_notes(mid.tracks[i], chans[0])
    if not notes:
        return None
    starts, ends = [], []
    for tr in mid.tracks:
        for ch in channels(tr):
            ns = voice_notes(tr, ch)
            if ns:
                starts.append(ns[0][1])
                ends.append(max(n[2] for n in ns))
    piece = max(ends) - min(starts)
    reach = max(n[2] for n in notes) - notes[0][1]
    if sounding(notes) > 0.10 or reach < piece / 2:
        return None
    return i + 1, chans[0], notes


def simutrans_files(out, labels):
    if not os.path.isdir(SIMUTRANS):
        return
    for f in sorted(os.listdir(SIMUTRANS)):
        if not f.endswith(".mid"):
            continue
        path = os.path.join(SIMUTRANS, f)
        mid = read(path)
        found = named_tune(mid)
        if not found:
            continue
        stem = os.path.splitext(f)[0]
        title = re.sub(r"^\d+-", "", stem).replace("-", " ")
        write_pair(out, labels, "real_simutrans_" + stem, path, [found[:2]], mid.ticks_per_beat, found[2],
                   title, "simutrans-data " + path)


def mrpeach_files(out, labels):
    if not os.path.isfile(MRPEACH):
        return
    mid = read(MRPEACH)
    voice = [i for i, tr in enumerate(mid.tracks) if track_names(tr) == ["Voice"]]
    if len(voice) != 1 or channels(mid.tracks[voice[0]]) != [5]:
        return
    notes = voice_notes(mid.tracks[voice[0]], 5)
    write_pair(out, labels, "real_mrpeach_I_Wanna_Be_Sedated", MRPEACH, [(voice[0] + 1, 5)], mid.ticks_per_beat,
               notes, "I Wanna Be Sedated", "pd-mrpeach " + MRPEACH)


def wad_music(path):
    """(lump name, bytes) of every music lump (D_*) of a WAD that is a MIDI file."""
    import struct
    with open(path, "rb") as fh:
        data = fh.read()
    _, count, table = struct.unpack("<4sii", data[:12])
    for k in range(count):
        pos, size, raw = struct.unpack("<ii8s", data[table + 16 * k:table + 16 * k + 16])
        lump = raw.rstrip(b"\0").decode("ascii", "replace")
        if lump.startswith("D_") and data[pos:pos + 4] == b"MThd":
            yield lump, data[pos:pos + size]


def freedoom_files(out, labels):
    for wad in ("freedoom1", "freedoom2"):
        path = os.path.join(FREEDOOM, wad + ".wad")
        if not os.path.isfile(path):
            continue
        for lump, data in wad_music(path):
            with raw_key_signatures():
                mid = mido.MidiFile(file=io.BytesIO(data))
            found = named_tune(mid)
            if not found:
                continue
            others = [n for i, tr in enumerate(mid.tracks) if i != found[0] - 1 for n in track_names(tr)]
            if any("melody" in n.lower() for n in others):
                continue
            name = "real_%s_%s" % (wad, lump)
            tmp = os.path.join(out, name + ".tmp.mid")
            with open(tmp, "wb") as fh:
                fh.write(data)
            try:
                write_pair(out, labels, name, tmp, [found[:2]], mid.ticks_per_beat, found[2],
                           "%s %s" % (wad, lump), "freedoom %s:%s" % (path, lump))
            finally:
                os.remove(tmp)


MMA_TUNE = re.compile(r"^(solo|melody)(-.+)?$", re.I)


MMA_SOURCE_TUNE = re.compile(r"^\s*(begin\s+)?(solo|melody)\b", re.I | re.M)
MMA_HARMONY = re.compile(r"^\s*((solo|melody)(-\S+)?\s+)?harmony.*\n?", re.I | re.M)


def mma_files(out, labels):
    if not os.path.isdir(MMA) or not shutil.which("mma"):
        return
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        # A copy, because the sources are changed and mma reads the files
        # they include (MIDI riffs, other sources) beside them.
        copy = os.path.join(tmp, "examples")
        shutil.copytree(MMA, copy)
        made = os.path.join(tmp, "made.mid")
        for folder, _, files in sorted(os.walk(copy)):
            for f in sorted(files):
                if not f.endswith(".mma"):
                    continue
                src = os.path.join(folder, f)
                with open(src, encoding="utf-8", errors="replace") as fh:
                    text = fh.read()
                if not MMA_SOURCE_TUNE.search(text):
                    continue
                with open(src, "w", encoding="utf-8") as fh:
                    fh.write(MMA_HARMONY.sub("", text))
                if os.path.exists(made):
                    os.remove(made)
                subprocess.run(["mma", f, "-f", made], cwd=folder, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=120, check=False)
                if not os.path.exists(made):
                    continue
                mid = read(made)
                tune = [i for i, tr in enumerate(mid.tracks)
                        if any(MMA_TUNE.match(n) for n in track_names(tr)) and channels(tr)]
                melody_named = sum(1 for tr in mid.tracks if any("melody" in n.lower() for n in track_names(tr)))
                if len(tune) != 1 or melody_named > 1:
                    continue
                found = line_through(mid, tune[0])
                if not found:
                    continue
                rel = os.path.relpath(src, copy)
                write_pair(out, labels, "real_mma_" + os.path.splitext(f)[0], made, [found[:2]],
                           mid.ticks_per_beat, found[2], "mma " + rel, "mma " + os.path.join(MMA, rel))


def real_files(out, labels):
    """Writes every real file into `out` and appends one label for each."""
    os.makedirs(out, exist_ok=True)
    abc_files(out, labels)
    simutrans_files(out, labels)
    mrpeach_files(out, labels)
    freedoom_files(out, labels)
    mma_files(out, labels)


if __name__ == "__main__":
    import json
    labels = []
    real_files(sys.argv[1], labels)
    with open(os.path.join(sys.argv[1], "labels.json"), "w", encoding="utf-8") as fh:
        json.dump(labels, fh, indent=0)
