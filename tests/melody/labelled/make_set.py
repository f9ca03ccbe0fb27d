#!/usr/bin/python3
# Writes the labelled set: everyday arrangements of known tunes, each file
# with the voices that carry the tune and the tune's own notes, so that a
# scorer can tell whether preparation picked the tune and kept its line.
#
# Usage: make_set.py OUTDIR [SEED]   -> OUTDIR/*.mid and OUTDIR/labels.json
# (another SEED makes other arrangements of the same kinds, to check that
# a rule holds beyond the set it was measured on)
#
# Every arrangement is made from the tunes in tunes.txt by a seeded random
# choice of key, time base, instruments and track order; the real files come
# from the ABC examples that Debian's abcmidi package ships (their tune is
# the voice the ABC source writes; the chords and bass are abc2midi's own
# accompaniment from the chord names).
import json
import os
import random
import subprocess
import sys

import mido

HERE = os.path.dirname(os.path.abspath(__file__))
ABC_EXAMPLES = "/usr/share/doc/abcmidi/examples"
NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def read_tunes():
    tunes = []
    for line in open(os.path.join(HERE, "tunes.txt"), encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        name, metre, text = (p.strip() for p in line.split("|"))
        notes, at, length = [], 0, 2
        for tok in text.split():
            pitch, _, l = tok.partition(":")
            if l:
                length = int(l)
            if pitch != "r":
                key = NAMES[pitch[0]] + (1 if "#" in pitch else 0) + 12 * (int(pitch[-1]) + 1)
                notes.append((key, at, at + length))
            at += length
        tunes.append({"name": name, "metre": int(metre), "notes": notes, "eighths": at})
    return tunes


CHORDS = [(0, 4, 7), (5, 9, 0), (7, 11, 2), (9, 0, 4), (2, 5, 9), (4, 8, 11), (4, 7, 11)]


def harmony(tune):
    """One chord (three pitch classes, root first) per bar, from the tune's notes."""
    bar = tune["metre"] * 2
    out = []
    for b in range(0, tune["eighths"], bar):
        weight = [0] * 12
        for k, s, e in tune["notes"]:
            lo, hi = max(s, b), min(e, b + bar)
            if hi > lo:
                weight[k % 12] += hi - lo + (2 if s == b else 0)
        out.append(max(CHORDS, key=lambda c: sum(weight[p] for p in c)))
    return out


class Song:
    def __init__(self, rng, div):
        self.rng, self.div, self.tracks = rng, div, []

    def track(self, name, program, channel, notes, lyrics=(), melody=False):
        self.tracks.append({"name": name, "program": program, "channel": channel, "notes": notes,
                            "lyrics": list(lyrics), "melody": melody})

    def save(self, path, tempo, shuffle=True, conductor=True):
        rng = self.rng
        order = list(range(len(self.tracks)))
        if shuffle:
            rng.shuffle(order)
        mid = mido.MidiFile(type=1, ticks_per_beat=self.div)
        if conductor:
            t = mido.MidiTrack()
            t.append(mido.MetaMessage("set_tempo", tempo=tempo))
            t.append(mido.MetaMessage("time_signature", numerator=4, denominator=4))
            mid.tracks.append(t)
        label = []
        offs_as_zero = rng.random() < 0.5
        for i in order:
            tr = self.tracks[i]
            ev = []
            if tr["name"] is not None:
                ev.append((0, 0, mido.MetaMessage("track_name", name=tr["name"])))
            if not conductor and not mid.tracks:
                ev.append((0, 0, mido.MetaMessage("set_tempo", tempo=tempo)))
            ch = tr["channel"]
            if tr["program"] is not None and ch != 9:
                ev.append((0, 0, mido.Message("program_change", program=tr["program"], channel=ch)))
            for k, s, e in tr["notes"]:
                k = max(0, min(127, k))
                ev.append((s, 2, mido.Message("note_on", note=k, velocity=rng.randint(60, 110), channel=ch)))
                off = (mido.Message("note_on", note=k, velocity=0, channel=ch) if offs_as_zero
                       else mido.Message("note_off", note=k, velocity=64, channel=ch))
                ev.append((e, 1 if e > s else 3, off))
            for tick, text in tr["lyrics"]:
                ev.append((tick, 0, mido.MetaMessage("lyrics", text=text)))
            ev.sort(key=lambda x: (x[0], x[1]))
            t = mido.MidiTrack()
            at = 0
            for tick, _, msg in ev:
                t.append(msg.copy(time=tick - at))
                at = tick
            mid.tracks.append(t)
            if tr["melody"]:
                label.append([len(mid.tracks), ch + 1])
        mid.save(path)
        return label


def scale(notes, unit, shift=0, offset=0):
    return [(k + shift, s * unit + offset, e * unit + offset) for k, s, e in notes]


def humanise(rng, notes, amount):
    out = []
    for k, s, e in notes:
        s2 = max(0, s + rng.randint(-amount, amount))
        e2 = max(s2 + 1, e + rng.randint(-amount, amount))
        out.append((k, s2, e2))
    return out


def place(chord, low):
    """The chord's pitch classes as keys from `low` up, root position."""
    keys, k = [], low
    for pc in chord:
        while k % 12 != pc:
            k += 1
        keys.append(k)
    return keys


# Accompaniment figures, each over the whole tune, in eighths * unit ticks.
def bass(h, bar, unit, shift, low=36, every=2):
    out = []
    for i, c in enumerate(h):
        for b in range(0, bar, every):
            root = place(c, low)[0] + shift
            key = root if (b // every) % 2 == 0 else root + 7
            out.append((key, (i * bar + b) * unit, (i * bar + b + every) * unit - unit // 4))
    return out


def block(h, bar, unit, shift, low, every, spread=0, rng=None, extra=False):
    out = []
    for i, c in enumerate(h):
        keys = place(c, low)
        if extra:
            keys.append(keys[0] + 12)
        for b in range(0, bar, every):
            start = (i * bar + b) * unit
            for j, k in enumerate(keys):
                d = j * spread + (rng.randint(0, spread // 2) if spread and rng else 0)
                out.append((k + shift, start + d, start + every * unit - unit // 6))
    return out


def arpeggio(h, bar, unit, shift, low, pattern, step):
    out = []
    for i, c in enumerate(h):
        keys = place(c, low)
        keys = keys + [k + 12 for k in keys] + [keys[0] + 24]
        n = 0
        for b in range(0, bar * 2 // step):
            t = (i * bar * 2 + b * step) * unit // 2
            k = keys[pattern[n % len(pattern)]]
            out.append((k + shift, t, t + step * unit // 2))
            n += 1
    return out


def descant(h, bar, unit, shift, low, rng):
    out, prev = [], None
    for i, c in enumerate(h):
        keys = place(c, low) + [k + 12 for k in place(c, low)]
        halves = [0, bar // 2] if bar == 8 else [0]
        for b in halves:
            k = min(keys, key=lambda x: abs(x - prev)) if prev else rng.choice(keys)
            if prev and k == prev and rng.random() < 0.5:
                k = sorted(keys, key=lambda x: abs(x - prev))[1]
            prev = k
            length = bar // len(halves)
            out.append((k + shift, (i * bar + b) * unit, (i * bar + b + length) * unit - unit // 8))
    return out


def third_below(notes, key_shift):
    """A harmony voice a diatonic third under the tune, in the tune's key."""
    major = [0, 2, 4, 5, 7, 9, 11]
    out = []
    for k, s, e in notes:
        pc = (k - key_shift) % 12
        if pc in major:
            idx = major.index(pc)
            below = major[(idx - 2) % 7]
            d = (pc - below) % 12
        else:
            d = 3
        out.append((k - d, s, e))
    return out


LEADS = [73, 71, 68, 56, 65, 40, 80, 0, 22, 24, 66, 74]


def arrangement(kind, tune, rng, seed):
    div = rng.choice([96, 120, 192, 384, 480, 960])
    unit = div // 2
    bar = tune["metre"] * 2
    key = rng.randint(-5, 6)
    h = [tuple((p + key) % 12 for p in c) for c in harmony(tune)]
    song = Song(rng, div)
    tune_notes = scale(tune["notes"], unit, key + 12)  # tunes are written around C4: up an octave
    tempo = mido.bpm2tempo(rng.randint(80, 150))
    drums = [(rng.choice([36, 38, 42]), t * unit, t * unit + unit // 2) for t in range(tune["eighths"])]
    tune_track = None
    shuffle = True
    reference = tune_notes

    def add_drums():
        if rng.random() < 0.6:
            song.track(rng.choice(["Drums", "Schlagzeug", None, "Percussion"]), 0, 9, drums)

    def add_bass(name=None):
        song.track(name if name else rng.choice([None, "Bass", "E-Bass", "bass"]), rng.choice([32, 33, 34]),
                   1, bass(h, bar, unit, 0, rng.choice([28, 36]), rng.choice([2, 4])))

    if kind == "own_track":
        # The tune alone in its track, among accompaniment in any order; the
        # tune may lie low (a cello or tenor) under chords above it.
        low = rng.random() < 0.4
        shift = -12 if low else rng.choice([0, 12])
        tn = scale(tune["notes"], unit, key + 12 + shift)
        reference = tn
        song.track(rng.choice([None, "Track 1", "Instrument", "Spur"]), rng.choice(LEADS if not low else [42, 57, 70, 32]),
                   0, tn, melody=True)
        song.track(rng.choice([None, "Piano", "Keys"]), rng.choice([0, 4, 16]), 2,
                   block(h, bar, unit, 0, rng.choice([55, 60, 64]), rng.choice([2, 4]), extra=rng.random() < 0.5))
        add_bass()
        add_drums()
    elif kind == "band_named":
        # A band or karaoke file: the tune's track is named, or carries the
        # lyrics, and a busy track above it has a name that says it backs.
        name = rng.choice(["Melody", "Melodie", "Vocal", "Vocals", "Voice", "Gesang", "Singer", "Lead", "Solo",
                           "Tune", "Lead Vocal", "MELODY", "Soprano", "Sopran", None])
        lyr = [(s, rng.choice(["la", "da", "lu", "mi", "so"])) for _, s, _ in tune_notes]
        words = name is None or rng.random() < 0.3
        separate_words = words and rng.random() < 0.5
        song.track(name, rng.choice([52, 53, 54, 65, 73, 0]), 0, tune_notes,
                   lyrics=lyr if words and not separate_words else (), melody=True)
        if separate_words:
            song.track("Words", None, 15, [], lyrics=lyr)
        song.track(rng.choice(["Strings", "Pad", "Arp", "Synth Arp", "Comp", "Chords", "Backing", "Rhythm"]),
                   rng.choice([48, 50, 88, 81, 46]), 2,
                   arpeggio(h, bar, unit, 0, rng.choice([67, 72]), rng.choice([[0, 1, 2, 3], [0, 2, 1, 2, 3, 2]]), 1))
        song.track(rng.choice(["Guitar", "Rhythm Guitar", "Accomp"]), 25, 3,
                   block(h, bar, unit, 0, 55, 2, spread=unit // 12 + 1, rng=rng))
        add_bass("Bass")
        add_drums()
    elif kind == "strummed":
        # Guitar chords struck with the notes 10-40 ticks (at 480) apart,
        # often reaching above the tune.
        song.track(None, rng.choice(LEADS), 0, tune_notes, melody=True)
        spread = max(1, div * rng.randint(10, 40) // 480)
        song.track(rng.choice([None, "Gitarre", "Guitar"]), rng.choice([24, 25]), 2,
                   humanise(rng, block(h, bar, unit, 0, rng.choice([64, 67, 72]), 1, spread=spread, rng=rng,
                                       extra=True), max(1, div // 96)))
        add_bass()
        add_drums()
    elif kind == "arpeggio":
        # Arpeggiators, Alberti bass, harps, banjo rolls: many more notes than
        # the tune, leaping within a chord in one note value.
        pattern = rng.choice([[0, 2, 1, 2], [0, 1, 2, 3, 4, 3, 2, 1], [0, 1, 2, 3, 4, 5, 6], [2, 1, 0, 4, 3, 5],
                              [0, 3, 1, 4, 2, 5]])
        step = rng.choice([1, 2])
        low = rng.choice([48, 55, 60, 67])
        song.track(rng.choice([None, "Track 2", "Piano"]), rng.choice(LEADS), 0, tune_notes, melody=True)
        song.track(rng.choice([None, "Harp", "Track 3", "Klavier"]), rng.choice([46, 0, 105, 6, 11]), 2,
                   arpeggio(h, bar, unit, 0, low, pattern, step))
        if rng.random() < 0.5:
            add_bass()
        add_drums()
    elif kind == "descant":
        # A tenor or cello tune under a descant in longer values above.
        tn = scale(tune["notes"], unit, key + rng.choice([-12, 0]))
        reference = tn
        song.track(None, rng.choice([42, 57, 66, 70, 52]), 0, tn, melody=True)
        song.track(None, rng.choice([73, 72, 40, 68]), 1, descant(h, bar, unit, 0, rng.choice([72, 79]), rng))
        if rng.random() < 0.5:
            song.track(None, 48, 2, block(h, bar, unit, 0, 48, bar))
        add_drums()
    elif kind == "duet":
        # Lead and a second voice a third under it in the same rhythm (a duet,
        # a harmony section, backing vocals), in either order.
        song.track(rng.choice([None, "Voice 1", "Flute 1"]), rng.choice(LEADS), 0, tune_notes, melody=True)
        song.track(rng.choice([None, "Voice 2", "Flute 2", "Harmony"]), rng.choice(LEADS), 1,
                   third_below(tune_notes, key))
        if rng.random() < 0.7:
            add_bass()
        add_drums()
    elif kind == "turns":
        # Phrases passed between two or three instruments, each starting where
        # the other stops.
        players = rng.choice([2, 2, 3])
        parts = [[] for _ in range(players)]
        phrase = rng.choice([4, 6, 8])
        for i, n in enumerate(tune_notes):
            parts[(i // phrase) % players].append(n)
        progs = rng.sample(LEADS, players)
        for p in range(players):
            song.track(None, progs[p], p, parts[p], melody=True)
        song.track(None, rng.choice([0, 4, 48]), 4, block(h, bar, unit, 0, rng.choice([55, 60]), rng.choice([2, 4])))
        song.track(None, 33, 5, bass(h, bar, unit, 0, 36))
        add_drums()
    elif kind == "piano_top":
        # One piano track: the tune on top, chords under it that may start
        # while a tune note still sounds, a left hand, fills in the tune's rests.
        notes = list(tune_notes)
        notes += block(h, bar, unit, 0, rng.choice([52, 55]), rng.choice([1, 2]))
        notes += bass(h, bar, unit, 0, rng.choice([36, 40]), rng.choice([2, 4]))
        song.track(rng.choice([None, "Piano", "Klavier"]), 0, 0, notes, melody=True)
        shuffle = False
    elif kind == "piano_middle":
        # The tune in the middle: off-beat chords above it, a bass under it.
        notes = list(tune_notes)
        top = max(k for k, _, _ in tune_notes) + 3
        for i, c in enumerate(h):
            for b in range(1, bar, 2):
                start = (i * bar + b) * unit
                for k in place(c, top):
                    notes.append((k, start, start + unit // 2))
        notes += bass(h, bar, unit, 0, 36, rng.choice([2, 4]))
        song.track(rng.choice([None, "Piano"]), 0, 0, notes, melody=True)
        shuffle = False
    elif kind == "piano_left":
        # Two hands in two tracks; the tune is in the left hand, the right
        # hand plays chords above it.
        tn = scale(tune["notes"], unit, key)
        reference = tn
        rh = block(h, bar, unit, 0, 60 + rng.choice([5, 7]), rng.choice([1, 2]))
        song.track(rng.choice([None, "Piano", "Piano 1"]), 0, 0, rh)
        song.track(rng.choice([None, "Piano", "Piano 2"]), 0, 1, tn, melody=True)
        shuffle = False
    elif kind == "detached":
        # The tune played detached throughout (half to two thirds of each
        # value), against legato chords and a bass.
        share = rng.uniform(0.5, 0.7)
        tn = [(k, s, s + max(1, int((e - s) * share))) for k, s, e in tune_notes]
        song.track(None, rng.choice(LEADS), 0, tn, melody=True)
        song.track(None, rng.choice([0, 48, 19]), 1, block(h, bar, unit, 0, 55, bar))
        add_bass()
        add_drums()
    elif kind == "humanised":
        # Everything played by hand: onsets and ends off the grid, chords
        # rolled, notes of no length where a key was only touched.
        amount = max(1, div // 40)
        tn = humanise(rng, tune_notes, amount)
        for k, s, e in list(tn):
            if rng.random() < 0.15:
                tn.append((k + rng.choice([3, 4, 7]), s, s))
        song.track(None, rng.choice(LEADS), 0, tn, melody=True)
        song.track(None, rng.choice([0, 24, 4]), 1,
                   humanise(rng, block(h, bar, unit, 0, rng.choice([55, 60, 64]), 2, spread=max(1, div // 24), rng=rng,
                                       extra=True), amount))
        add_bass()
        add_drums()
    return song, tempo, shuffle, reference


KINDS = ["own_track", "band_named", "strummed", "arpeggio", "descant", "duet", "turns", "piano_top",
         "piano_middle", "piano_left", "detached", "humanised"]


def melody_notes(path, track, channel):
    mid = mido.MidiFile(path)
    tr = mid.tracks[track - 1]
    at, out, open_ = 0, [], {}
    for msg in tr:
        at += msg.time
        if msg.type == "note_on" and msg.velocity > 0 and msg.channel == channel - 1:
            open_.setdefault(msg.note, []).append(at)
        elif msg.type in ("note_on", "note_off") and msg.channel == channel - 1 and open_.get(msg.note):
            out.append((msg.note, open_[msg.note].pop(0), at))
    out.sort(key=lambda n: (n[1], -n[0]))
    return mid.ticks_per_beat, out


# Real tunes of the abcmidi examples: those written as a tune (not a test of
# temperaments or drums); four-part settings are left out, as their sources
# don't say which part is the tune.
REAL = ["araber.abc", "baym_rebin.abc", "boys.abc", "coleraine.abc", "daramud.abc", "dergasn.abc"]
REAL_DEMO = [1, 2, 3, 5, 6, 7, 8, 9, 10, 12]


def real_files(out, labels):
    if not os.path.isdir(ABC_EXAMPLES):
        return
    sources = [(f, None) for f in REAL] + [("demo.abc", n) for n in REAL_DEMO]
    for f, number in sources:
        stem = os.path.splitext(f)[0] + (str(number) if number else "")
        src = os.path.join(ABC_EXAMPLES, f)
        args = [src] + ([str(number)] if number else [])
        full = os.path.join(out, "real_" + stem + ".mid")
        tune = os.path.join(out, "tune_" + stem + ".mid")
        subprocess.run(["abc2midi"] + args + ["-o", full, "-silent"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["abc2midi"] + args + ["-o", tune, "-NGUI", "-silent"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        if not (os.path.exists(full) and os.path.exists(tune)):
            continue
        # The tune is the first voice with notes; in the full file, the voice
        # that plays the same notes (the chords and bass come on top).
        mid = mido.MidiFile(tune)
        want = None
        for i, tr in enumerate(mid.tracks):
            chans = [m.channel for m in tr if m.type == "note_on" and m.velocity > 0 and m.channel != 9]
            if chans:
                want = [n[0] for n in melody_notes(tune, i + 1, chans[0] + 1)[1]]
                break
        os.remove(tune)
        found = None
        full_mid = mido.MidiFile(full)
        for i, tr in enumerate(full_mid.tracks):
            for ch in sorted({m.channel for m in tr if m.type == "note_on" and m.channel != 9}):
                div, notes = melody_notes(full, i + 1, ch + 1)
                if want and [n[0] for n in notes] == want:
                    found = (i + 1, ch + 1)
                    break
            if found:
                break
        if not found:
            os.remove(full)
            continue
        labels.append({"file": os.path.basename(full), "kind": "real", "real": True, "voices": [list(found)],
                       "division": div, "tune": [list(n) for n in notes], "source": "abcmidi " + f})


def main():
    out = sys.argv[1]
    base = int(sys.argv[2]) * 100000 if len(sys.argv) > 2 else 0
    os.makedirs(out, exist_ok=True)
    tunes = read_tunes()
    labels = []
    per_kind = 10
    for ki, kind in enumerate(KINDS):
        for i in range(per_kind):
            seed = base + 1000 * ki + i
            rng = random.Random(seed)
            tune = tunes[(i * 5 + ki + base // 100000) % len(tunes)]
            song, tempo, shuffle, reference = arrangement(kind, tune, rng, seed)
            name = "%s_%02d_%s.mid" % (kind, i, tune["name"])
            voices = song.save(os.path.join(out, name), tempo, shuffle=shuffle, conductor=rng.random() < 0.7)
            reference = sorted((n for n in reference if n[2] > n[1]), key=lambda n: (n[1], -n[0]))
            labels.append({"file": name, "kind": kind, "real": False, "voices": voices, "division": song.div,
                           "tune": [list(n) for n in reference]})
    real_files(out, labels)
    with open(os.path.join(out, "labels.json"), "w", encoding="utf-8") as f:
        json.dump(labels, f, indent=0)


if __name__ == "__main__":
    main()
