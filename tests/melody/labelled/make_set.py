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
# choice of key, time base, instruments and track order. The first twelve
# kinds are the ones the choice was first shaped on (made exactly as before,
# from the first fourteen tunes); the fifteen after them (NEW_KINDS) are
# named by what goes wrong with simple rules, each with half its files from
# tunes of either half of split.py. Every written file that has track or
# instrument names is written once more without them ("_nonames", label
# named: false), so that the music alone must tell.
#
# Labels: file, kind, real, named, voices ([track, channel], 1-based; []
# when the file has no tune), division, tune ([key, start, end]; [] when no
# tune), tune_id (the tune's name), split (split.half(tune_id)), and for
# copies copy_of, for real files source.
#
# Real files from Debian's packages, with the voice their source names as
# the tune, come from real_set.py.
import json
import os
import random
import sys

import mido

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_set  # noqa: E402
import split  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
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

    def track(self, name, program, channel, notes, lyrics=(), melody=False, velocity=(60, 110), programs=None):
        """A track; a note may carry its own channel as a fourth value (a track that changes channel),
        with that channel's program in `programs`."""
        self.tracks.append({"name": name, "program": program, "channel": channel, "notes": notes,
                            "lyrics": list(lyrics), "melody": melody, "velocity": velocity,
                            "programs": programs or {}})

    def save(self, path, tempo, shuffle=True, conductor=True, metre=4):
        rng = self.rng
        order = list(range(len(self.tracks)))
        if shuffle:
            rng.shuffle(order)
        mid = mido.MidiFile(type=1, ticks_per_beat=self.div)
        if conductor:
            t = mido.MidiTrack()
            t.append(mido.MetaMessage("set_tempo", tempo=tempo))
            t.append(mido.MetaMessage("time_signature", numerator=metre, denominator=4))
            at = 0
            for tick, value in getattr(self, "tempo_changes", []):
                t.append(mido.MetaMessage("set_tempo", tempo=value, time=tick - at))
                at = tick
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
            for c, p in sorted(tr["programs"].items()):
                ev.append((0, 0, mido.Message("program_change", program=p, channel=c)))
            used = []
            for n in tr["notes"]:
                k, s, e = n[:3]
                ch = n[3] if len(n) > 3 else tr["channel"]
                if ch not in used:
                    used.append(ch)
                k = max(0, min(127, k))
                ev.append((s, 2, mido.Message("note_on", note=k, velocity=rng.randint(*tr["velocity"]), channel=ch)))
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
                firsts = sorted(used, key=lambda c: min(n[1] for n in tr["notes"]
                                                        if (n[3] if len(n) > 3 else tr["channel"]) == c))
                label.extend([len(mid.tracks), c + 1] for c in firsts)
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


def setting(tune, rng):
    """Time base, key and chords of an arrangement, and the tune in it (tunes
    are written around C4: up an octave)."""
    div = rng.choice([96, 120, 192, 384, 480, 960])
    unit = div // 2
    bar = tune["metre"] * 2
    key = rng.randint(-5, 6)
    h = [tuple((p + key) % 12 for p in c) for c in harmony(tune)]
    return div, unit, bar, key, h, Song(rng, div), scale(tune["notes"], unit, key + 12)


def arrangement(kind, tune, rng, seed):
    div, unit, bar, key, h, song, tune_notes = setting(tune, rng)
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


# ---------------------------------------------------------------------------
# The harder kinds, named by what goes wrong with simple rules: names that
# lie, accompaniment that moves by step, busy lines beside a plain tune,
# voices that only answer, files without a tune.

MAJOR = [0, 2, 4, 5, 7, 9, 11]


def scale_keys(key, lo=0, hi=127):
    pcs = {(p + key) % 12 for p in MAJOR}
    return [k for k in range(lo, hi + 1) if k % 12 in pcs]


def nearest(keys, k):
    return min(keys, key=lambda x: (abs(x - k), x))


def chord_keys(c, lo, hi):
    return [k for k in range(lo, hi + 1) if k % 12 in c]


def diatonic(notes, key, steps):
    """The notes moved `steps` degrees of the key's scale (a third is 2)."""
    sk = scale_keys(key)
    out = []
    for n in notes:
        k = n[0]
        i = sk.index(nearest(sk, k))
        out.append((sk[i + steps],) + tuple(n[1:]))
    return out


def counterline(h, bar, unit, key, lo, hi, rng, beat_values, start=None, rest_chance=0.0):
    """A stepwise line over the harmony: each beat starts on a chord tone
    near where the line is, the other notes run by step along the scale.
    `beat_values` lists rhythms of one beat (in eighths * 2, i.e. sixteenths),
    each drawn per beat."""
    sk = scale_keys(key, lo, hi)
    cur = start if start is not None else rng.choice(sk[len(sk) // 3: 2 * len(sk) // 3])
    direction = rng.choice([-1, 1])
    out = []
    sixteenth = unit // 2
    for i, c in enumerate(h):
        cts = chord_keys(c, lo, hi)
        for beat in range(bar // 2):
            t = (i * bar + beat * 2) * unit
            values = rng.choice(beat_values)
            if rng.random() < rest_chance:
                continue
            cur = min(cts, key=lambda x: (abs(x - (cur + direction)), rng.random()))
            for j, v in enumerate(values):
                if j:
                    idx = sk.index(nearest(sk, cur)) + direction
                    if idx < 0 or idx >= len(sk):
                        direction = -direction
                        idx = sk.index(nearest(sk, cur)) + direction
                    cur = sk[idx]
                out.append((cur, t, t + v * sixteenth - max(1, sixteenth // 8)))
                t += v * sixteenth
            if rng.random() < 0.3:
                direction = -direction
    return out


def walking_bass(h, bar, unit, key, rng, lo=36, hi=53):
    """Quarter notes: the root on the bar, then up or down the scale and the
    chord (1-2-3, 1-3-5, 1-3-4 ...), and on the bar's last beat a note a
    step (or a semitone) from the next bar's root."""
    sk = scale_keys(key, lo - 12, hi + 12)
    out, prev = [], None
    beats = bar // 2
    shapes = [[0, 1, 2], [0, 2, 4], [0, 2, 3], [0, 4, 2], [0, 1, 2, 4], [0, 2, 1]]
    for i, c in enumerate(h):
        roots = [k for k in range(lo, hi + 1) if k % 12 == c[0]]
        root = min(roots, key=lambda k: abs(k - prev)) if prev else rng.choice(roots)
        d = -1 if root > (lo + hi) // 2 + 2 else (1 if root < (lo + hi) // 2 - 2 else rng.choice([-1, 1]))
        shape = rng.choice(shapes)[:max(1, beats - 1)]
        j = sk.index(nearest(sk, root))
        line = [root] + [sk[j + d * x] for x in shape[1:]]
        nxt = h[(i + 1) % len(h)][0]
        nroots = [k for k in range(lo, hi + 1) if k % 12 == nxt]
        target = min(nroots, key=lambda k: (abs(k - line[-1]), k))
        if beats > 1:
            if rng.random() < 0.4:
                line.append(target + (1 if line[-1] > target else -1))  # chromatic approach
            else:
                t = sk.index(nearest(sk, target))
                step = sk[t + (1 if line[-1] > target else -1)]
                line.append(step if step != line[-1] else target + (-1 if line[-1] > target else 1))
        for b, k in enumerate(line[:beats]):
            t = (i * bar + b * 2) * unit
            out.append((k, t, t + 2 * unit - unit // 6))
        prev = target
    return out


def guitar_voicing(c, low):
    """Six strings: root, fifth, root, third, fifth, root from about `low`."""
    root = place(c, low)[0]
    third, fifth = (c[1] - c[0]) % 12, (c[2] - c[0]) % 12
    return [root, root + fifth, root + 12, root + 12 + third, root + 12 + fifth, root + 24]


def strum(h, bar, unit, low, rng, div, pattern, spread):
    """A strummed guitar: down strokes low to high on all strings, up strokes
    high to low on the top strings, each struck `spread` ticks apart."""
    out = []
    for i, c in enumerate(h):
        v = guitar_voicing(c, low)
        for j, (at, up) in enumerate(pattern):
            if at >= bar:
                continue
            end = pattern[j + 1][0] if j + 1 < len(pattern) and pattern[j + 1][0] < bar else bar
            start = (i * bar + at) * unit
            strings = list(reversed(v[2:])) if up else v
            for n, k in enumerate(strings):
                s = start + n * spread
                out.append((k, s, max(s + 1, (i * bar + end) * unit - unit // 8)))
    return out


def voiced(c, low, n=3):
    """The chord's first `n` tones from `low` up, in whatever inversion lies there."""
    return chord_keys(c, low, low + 24)[:n]


def pad(h, bar, unit, low, bars=1):
    out = []
    for i in range(0, len(h), bars):
        for k in voiced(h[i], low):
            out.append((k, i * bar * unit, min(len(h), i + bars) * bar * unit - unit // 4))
    return out


def stabs(h, bar, unit, low, at_beats, length):
    out = []
    for i, c in enumerate(h):
        for b in at_beats:
            if b < bar:
                s = (i * bar + b) * unit
                out.extend((k, s, s + length) for k in voiced(c, low))
    return out


def shifted(notes, ticks):
    return [(n[0], n[1] + ticks, n[2] + ticks) + tuple(n[3:]) for n in notes]


NEW_KINDS = ["name_lies", "bass_walk", "guitar_chords", "countermelody", "fills", "no_tune", "turns_blocks",
             "call_response", "spread_chords", "third_above", "pedal_above", "afterbeat_above", "piano_intro",
             "many_tracks", "tenor_descant"]


def arrangement_new(kind, tune, rng):
    """A harder arrangement; returns the song, tempo, whether to shuffle the
    tracks, the tune's notes as a listener hears them ([] for no tune) and
    whether the file must have a conductor track."""
    div, unit, bar, key, h, song, tune_notes = setting(tune, rng)
    top = max(k for k, _, _ in tune_notes)
    mean = sum(k for k, _, _ in tune_notes) // len(tune_notes)
    tempo = mido.bpm2tempo(rng.randint(70, 160))
    total = tune["eighths"]
    shuffle, conductor = True, None
    reference = tune_notes
    n_bars = len(h)

    def drums(length_bars=n_bars, offset=0):
        out = []
        for t in range(length_bars * bar):
            s = offset + t * unit
            out.append((42, s, s + unit // 2))
            if t % bar == 0:
                out.append((36, s, s + unit // 2))
            elif t % 4 == 2 and bar % 4 == 0:
                out.append((38, s, s + unit // 2))
        return out

    def maybe_drums(names=(None,), p=0.6, hh=None):
        if rng.random() < p:
            song.track(rng.choice(names), 0, 9, drums())

    def plain_bass(lo=None):
        return bass(h, bar, unit, 0, lo or rng.choice([28, 36]), rng.choice([2, 4]))

    if kind == "name_lies":
        # The track called the melody plays electric-piano stabs off the beat
        # or string chords above the tune; the tune's track has no name or
        # an instrument's.
        liar = rng.choice(["MELODY", "Melody", "Lead", "Vocal", "Melodie", "Lead Vocal", "Vocals"])
        if rng.random() < 0.5:
            song.track(liar, rng.choice([4, 5, 2]), 2,
                       stabs(h, bar, unit, rng.choice([mean - 7, mean - 3, mean]), list(range(1, bar, 2)), unit // 2))
        else:
            song.track(liar, rng.choice([48, 49, 50, 44]), 2, pad(h, bar, unit, top + rng.choice([1, 3, 5]), rng.choice([1, 2])))
        song.track(rng.choice([None, None, "Track 2", "Flute", "Instrument 1", "Spur 3", "Sax", "Piano"]),
                   rng.choice(LEADS), 0, tune_notes, melody=True)
        song.track(rng.choice([None, "Bass", "Track 4"]), rng.choice([32, 33, 34]), 1, plain_bass())
        if rng.random() < 0.5:
            song.track(rng.choice([None, "Guitar", "Accomp"]), 25, 3,
                       strum(h, bar, unit, rng.choice([40, 43, 45]), rng, div,
                             [(0, False), (2, False), (3, True), (5, True), (6, False)], max(1, div // 48)))
        maybe_drums(["Drums", None])
    elif kind == "bass_walk":
        # A jazz trio without names: the tune (often low, a trombone or tenor
        # sax), a walking bass in quarter notes, sometimes a plain bass too
        # and comping chords.
        low = rng.random() < 0.5
        tn = scale(tune["notes"], unit, key + (0 if low else 12))
        reference = tn
        song.track(None, rng.choice([57, 66, 65, 71, 56, 11] if low else LEADS), 0, tn, melody=True)
        song.track(None, rng.choice([32, 33, 35]), 1, walking_bass(h, bar, unit, key, rng,
                                                                   lo=rng.choice([33, 36, 40]), hi=rng.choice([52, 55])))
        if rng.random() < 0.4:
            song.track(None, rng.choice([58, 0, 43]), 3, plain_bass(28))
        if rng.random() < 0.6:
            song.track(None, rng.choice([0, 4, 26]), 2, stabs(h, bar, unit, rng.choice([50, 53, 55]),
                                                           rng.choice([[0, 3], [1, 5], [2, 6], [2]]), unit))
        if rng.random() < 0.6:
            ride = [(51, t * unit, t * unit + unit // 2) for t in range(total) if t % 2 == 0 or rng.random() < 0.3]
            song.track(None, 0, 9, ride)
    elif kind == "guitar_chords":
        # The tune, a strummed or picked guitar whose top strings reach above
        # the tune, and a bass; no names.
        song.track(None, rng.choice(LEADS), 0, tune_notes, melody=True)
        pattern = rng.choice([[(0, False), (2, False), (3, True), (5, True), (6, False), (7, True)],
                              [(0, False), (2, False), (4, False), (6, False)],
                              [(0, False), (1, True), (2, False), (3, True), (4, False), (5, True), (6, False), (7, True)],
                              [(0, False), (3, True), (4, False), (6, True)]])
        low = max(40, min(55, top - 22 + rng.randint(-3, 3)))
        spread = 0 if rng.random() < 0.3 else max(1, div * rng.randint(8, 30) // 480)
        song.track(None, rng.choice([24, 25, 26, 27]), 2,
                   humanise(rng, strum(h, bar, unit, low, rng, div, pattern, spread), max(1, div // 120)))
        song.track(None, rng.choice([32, 33, 34]), 1, plain_bass())
        maybe_drums()
    elif kind == "countermelody":
        # A busy second line in running sixteenths, scale runs around the
        # chord tones, as high as the tune or above it.
        song.track(None, rng.choice(LEADS), 0, tune_notes, melody=True)
        lo = mean + rng.choice([-5, 0, 4, 7])
        song.track(None, rng.choice([73, 72, 40, 41, 68, 71, 8, 46]), 1,
                   counterline(h, bar, unit, key, lo, lo + rng.choice([12, 14, 16]), rng,
                               [[1, 1, 1, 1]] * 6 + [[2, 1, 1], [2, 2], [1, 1, 2]]))
        if rng.random() < 0.7:
            song.track(None, rng.choice([32, 33, 42]), 2, plain_bass())
        if rng.random() < 0.5:
            song.track(None, rng.choice([0, 48, 19]), 3, pad(h, bar, unit, rng.choice([48, 52]), 1))
        maybe_drums()
    elif kind == "fills":
        # Fills answering the tune in its long notes and rests, an intro on
        # another instrument before the tune starts, and a ten-note run in a
        # third voice over a long note.
        intro_bars = rng.choice([0, 2, 4]) if rng.random() < 0.7 else 0
        off = intro_bars * bar * unit
        hh = ([h[0]] * (intro_bars // 2) + [h[-1]] * (intro_bars - intro_bars // 2) + h) if intro_bars else h
        tn = shifted(tune_notes, off)
        reference = tn
        song.track(None, rng.choice(LEADS), 0, tn, melody=True)
        sk = scale_keys(key, mean - 7, mean + 12)
        fill = []
        notes = tune_notes
        for j, (k, s, e) in enumerate(notes):
            nxt = notes[j + 1][1] if j + 1 < len(notes) else e + 2 * unit
            free_from = s + 2 * unit if e - s >= 4 * unit else e
            free_to = nxt if nxt - e >= 2 * unit else (e if e - s >= 4 * unit else None)
            if free_to is None or free_to - free_from < 2 * unit:
                continue
            step = unit if rng.random() < 0.6 else unit // 2
            cur = nearest(sk, k + rng.choice([-5, 3, 4, 7]))
            d = rng.choice([-1, 1])
            t = free_from
            count = 0
            while t + step <= free_to - unit // 2 and count < 6:
                fill.append((cur, t + off, t + off + step - step // 8))
                i2 = sk.index(cur) + d
                if i2 < 0 or i2 >= len(sk):
                    d = -d
                    i2 = sk.index(cur) + d
                cur = sk[i2]
                t += step
                count += 1
        song.track(None, rng.choice([65, 66, 56, 61, 24, 27, 73]), 1, fill)
        if intro_bars:
            intro = counterline(hh[:intro_bars], bar, unit, key, mean - 3, mean + 9, rng,
                                [[2], [4], [1, 1, 2], [2, 2], [3, 1], [4]])
            intro = [n for n in intro if n[1] < off - unit]
            song.track(None, rng.choice([0, 46, 73, 71, 11]), 3, intro)
        longs = [n for n in notes if n[2] - n[1] >= 3 * unit]
        if longs and rng.random() < 0.7:
            k, s, e = longs[len(longs) // 2]
            skk = scale_keys(key, mean - 12, mean + 26)
            cur = nearest(skk, k - 10)
            run = []
            t = s + unit // 2
            for r in range(10):
                run.append((skk[skk.index(cur) + r], t + off, t + off + unit // 2))
                t += unit // 2
            song.track(None, rng.choice([71, 72, 40, 8]), 4, run)
        song.track(None, rng.choice([0, 48, 89]), 2, pad(hh, bar, unit, rng.choice([48, 52]), 1))
        song.track(None, rng.choice([32, 33]), 5, bass(hh, bar, unit, 0, rng.choice([28, 36]), 4))
        if rng.random() < 0.5:
            song.track(None, 0, 9, drums(len(hh)))
    elif kind == "no_tune":
        # Accompaniment alone: a backing track the tune is meant to be sung
        # or played to. The karaoke variant has the words in a track of their
        # own, but no voice plays them.
        reference = []
        karaoke = rng.random() < 0.4
        names = karaoke or rng.random() < 0.3

        def nm(*choices):
            return rng.choice(choices) if names else None
        pattern = rng.choice([[0, 2, 1, 2], [0, 1, 2, 3, 4, 3, 2, 1], [0, 1, 2, 3], [2, 1, 0, 4, 3, 5]])
        song.track(nm("Arp", "Harp", "Piano", None), rng.choice([46, 0, 6, 81]), 2,
                   arpeggio(h, bar, unit, 0, rng.choice([55, 60, 67]), pattern, rng.choice([1, 2])))
        song.track(nm("Bass", "E-Bass", None), rng.choice([32, 33, 34]), 1, plain_bass())
        if rng.random() < 0.7:
            song.track(nm("Chords", "Guitar", "Keys", None), rng.choice([24, 25, 4, 0]), 3,
                       block(h, bar, unit, 0, rng.choice([55, 60, 64]), rng.choice([2, 4]), spread=max(1, div // 96), rng=rng))
        if rng.random() < 0.5:
            song.track(nm("Pad", "Strings", None), rng.choice([48, 89, 50]), 4, pad(h, bar, unit, rng.choice([60, 64, 67]), 2))
        if karaoke:
            lyr = [(s, rng.choice(["la", "da", "lu", "mi", "so", "Herz", "Nacht"])) for _, s, _ in tune_notes]
            song.track(rng.choice(["Words", "Lyrics", "Text"]), None, 15, [], lyrics=lyr)
        song.track(nm("Drums", None), 0, 9, drums())
    elif kind == "turns_blocks":
        # Verse on one instrument, refrain on another, in long blocks; the
        # idle one may hold soft chord tones, hand over an octave apart, or
        # one track moves to another channel halfway.
        variant = rng.choice(["plain", "hold", "channel", "octave"])
        cut_bar = max(2, (n_bars // 2) // 2 * 2)
        cut = cut_bar * bar * unit
        first = [n for n in tune_notes if n[1] < cut]
        second = [n for n in tune_notes if n[1] >= cut]
        if variant == "octave":
            octave = rng.choice([-12, 12])
            second = [(k + octave, s, e) for k, s, e in second]
        reference = first + second
        progs = rng.sample(LEADS, 2)
        if variant == "channel":
            notes = first + [(k, s, e, 4) for k, s, e in second]
            song.track(None, progs[0], 0, notes, melody=True, programs={4: progs[1]})
        else:
            a, b = list(first), list(second)
            if variant == "hold":
                soft_a = [(k, s, e) for k, s, e in pad(h[cut_bar:], bar, unit, mean - 5, 2)]
                soft_b = [(k, s, e) for k, s, e in pad(h[:cut_bar], bar, unit, mean - 5, 2)]
                # one held chord tone (the middle one) per two bars
                a += shifted([n for j, n in enumerate(soft_a) if j % 3 == 1], cut)
                b += [n for j, n in enumerate(soft_b) if j % 3 == 1]
                song.track(None, progs[0], 0, a, melody=True)
                song.track(None, progs[1], 1, b, melody=True)
            else:
                song.track(None, progs[0], 0, a, melody=True)
                song.track(None, progs[1], 1, b, melody=True)
        song.track(None, rng.choice([0, 4, 48]), 2, block(h, bar, unit, 0, rng.choice([52, 55]), rng.choice([2, 4])))
        song.track(None, 33, 3, plain_bass())
        maybe_drums()
    elif kind == "call_response":
        # A short answer on a second instrument in the tune's rests and long
        # notes: the end of the phrase echoed, two to four notes.
        song.track(None, rng.choice(LEADS), 0, tune_notes, melody=True)
        answer = []
        shift = rng.choice([0, 12, -12, 0])
        for j, (k, s, e) in enumerate(tune_notes):
            nxt = tune_notes[j + 1][1] if j + 1 < len(tune_notes) else e + 4 * unit
            if e - s >= 4 * unit:
                t0, t1 = s + 2 * unit, e
            elif nxt - e >= 2 * unit:
                t0, t1 = e, nxt
            else:
                continue
            if rng.random() < 0.3:
                continue
            echo = [n[0] + shift for n in tune_notes[max(0, j - 3):j + 1]]
            n_ans = min(len(echo), (t1 - t0) // unit, rng.choice([2, 3, 4]))
            t = t0
            for kk in echo[-n_ans:]:
                answer.append((kk, t, t + unit - unit // 6))
                t += unit
        song.track(None, rng.choice([56, 61, 65, 71, 11, 13]), 1, answer)
        song.track(None, rng.choice([0, 4, 48]), 2, block(h, bar, unit, 0, rng.choice([52, 55]), bar))
        song.track(None, 33, 3, plain_bass())
        maybe_drums()
    elif kind == "spread_chords":
        # One piano track: the tune on top of three-note chords rolled a few
        # ticks apart, the top note sometimes first, sometimes last.
        spread = max(1, div * rng.randint(8, 30) // 480)
        down_chance = rng.choice([0.2, 0.5, 0.8])
        on_beats = rng.random() < 0.5
        notes, ref = [], []
        for k, s, e in tune_notes:
            if on_beats and (s // unit) % 2:
                notes.append((k, s, e))
                ref.append((k, s, e))
                continue
            bar_i = min(n_bars - 1, (s // unit) // bar)
            below = [x for x in chord_keys(h[bar_i], k - 12, k - 1)][-2:]
            keys = below + [k]
            if rng.random() < down_chance:
                keys = keys[::-1]
            for j, kk in enumerate(keys):
                notes.append((kk, s + j * spread, e))
                if kk == k:
                    ref.append((k, s + j * spread, e))
        reference = ref
        if rng.random() < 0.6:
            notes += bass(h, bar, unit, 0, 36, rng.choice([2, 4]))
        song.track(rng.choice([None, None, "Piano"]), rng.choice([0, 1, 19]), 0, notes, melody=True)
        shuffle = False
    elif kind == "third_above":
        # The tune with a second voice a diatonic third above it in the same
        # rhythm, in the same track (two flutes on one staff, a piano's right
        # hand in thirds): the tune is the lower line.
        notes = list(tune_notes) + diatonic(tune_notes, key, 2)
        song.track(None, rng.choice([73, 0, 68, 56, 40, 21]), 0, notes, melody=True)
        if rng.random() < 0.7:
            song.track(None, rng.choice([0, 4, 48]), 1, block(h, bar, unit, 0, rng.choice([48, 52]), rng.choice([2, 4])))
        song.track(None, 33, 2, plain_bass())
        maybe_drums()
    elif kind == "pedal_above":
        # The tune under a held high note (the key note or its fifth) struck
        # again every bar or two, in the same track.
        pc = (key + rng.choice([0, 7])) % 12
        pk = min(k for k in range(top + 1, top + 13) if k % 12 == pc)
        every = rng.choice([1, 2])
        notes = list(tune_notes)
        for i in range(0, n_bars, every):
            notes.append((pk, i * bar * unit, min(n_bars, i + every) * bar * unit - unit // 4))
        song.track(None, rng.choice([19, 0, 48, 52, 16]), 0, notes, melody=True)
        if rng.random() < 0.6:
            song.track(None, rng.choice([32, 43]), 1, plain_bass())
        maybe_drums(p=0.3)
    elif kind == "afterbeat_above":
        # One track, oom-pah: a bass note on the beat and after-beat chords
        # whose top reaches above the tune, around the tune's register.
        notes = list(tune_notes)
        low = mean - rng.choice([2, 4, 6])
        beats = list(range(2, bar, 2)) if rng.random() < 0.5 else list(range(1, bar, 2))
        for i, c in enumerate(h):
            keys = voiced(c, low, 4)
            for b in beats:
                s = (i * bar + b) * unit
                notes.extend((k, s, s + unit - unit // 4) for k in keys)
            r = place(c, 36)[0]
            for b in range(0, bar, 4 if bar % 4 == 0 else bar):
                s = (i * bar + b) * unit
                notes.append((r if b == 0 else r + 7, s, s + unit))
        song.track(rng.choice([None, "Piano", "Akkordeon"]), rng.choice([0, 21, 23]), 0, notes, melody=True)
        shuffle = False
    elif kind == "piano_intro":
        # A piano piece that starts with a high introduction (a broken chord
        # figure or chords) before the right hand's tune.
        intro_bars = rng.choice([2, 3, 4])
        off = intro_bars * bar * unit
        hi_low = min(86, top + rng.choice([0, 2, 4]))
        ih = [h[0]] * (intro_bars - 1) + [h[-1]] if intro_bars > 1 else [h[0]]
        if rng.random() < 0.5:
            intro = arpeggio(ih, bar, unit, 0, hi_low, rng.choice([[0, 1, 2, 3], [0, 2, 1, 2], [3, 2, 1, 0]]),
                             rng.choice([1, 2]))
        else:
            intro = block(ih, bar, unit, 0, hi_low, rng.choice([2, 4]))
        tn = shifted(tune_notes, off)
        reference = tn
        rh = tn + shifted(block(h, bar, unit, 0, mean - 14, bar // 2 if bar % 4 == 0 else bar), off) \
            if rng.random() < 0.4 else list(tn)
        lh = arpeggio(ih + h, bar, unit, 0, rng.choice([36, 43]), [0, 2, 1, 2], 2)
        two = rng.random() < 0.6
        crossed = two and rng.random() < 0.3
        if crossed:
            lh = lh + intro
        else:
            rh = intro + rh
        if two:
            song.track(rng.choice([None, "Piano RH", "Rechte Hand", "Piano"]), 0, 0, rh, melody=True)
            song.track(rng.choice([None, "Piano LH", "Linke Hand", "Piano"]), 0, 1, lh)
        else:
            song.track(rng.choice([None, "Piano"]), 0, 0, rh + lh, melody=True)
        shuffle = False
    elif kind == "many_tracks":
        # A full arrangement in seventeen tracks: strings, pads, brass stabs,
        # doubled chords, bass, drums and percussion; the tune in track 15.
        conductor = True
        parts = []
        strings = [("Violins 1", 48, top - 2), ("Violins 2", 48, mean), ("Viola", 41, mean - 9), ("Cello", 42, 43)]
        for name, prog, low in strings:
            parts.append((name, prog, pad(h, bar, unit, low, rng.choice([1, 2]))))
        parts.append(("Pad 1", 89, pad(h, bar, unit, 60, 2)))
        parts.append(("Pad 2", 91, pad(h, bar, unit, 67, 4)))
        parts.append(("Brass", 61, stabs(h, bar, unit, mean - 3, [0, 3] if bar % 4 == 0 else [0], unit // 2)))
        parts.append(("Trumpets", 56, stabs(h, bar, unit, mean + 2, [0, 3] if bar % 4 == 0 else [0], unit // 2)))
        parts.append(("Piano", 0, block(h, bar, unit, 0, 55, 2)))
        parts.append(("Guitar", 25, block(h, bar, unit, 0, 55, 2)))
        parts.append(("E-Piano", 4, block(h, bar, unit, 0, 60, 1)))
        parts.append(("Bass", 33, plain_bass()))
        parts.append(("Synth Bass", 38, plain_bass(28)))
        parts.append(("Harp", 46, arpeggio(h, bar, unit, 0, 60, [0, 1, 2, 3], 1)))
        chans = [c for c in range(16) if c != 9]
        rng.shuffle(parts)
        order = []
        drum_parts = [("Drums", 0, drums()),
                      ("Percussion", 0, [(rng.choice([54, 69, 70]), t * unit, t * unit + unit // 4)
                                         for t in range(total) if rng.random() < 0.7])]
        for j, (name, prog, notes) in enumerate(parts[:12]):
            order.append((name, prog, chans[j], notes, False))
        order.append(drum_parts[0][:2] + (9, drum_parts[0][2], False))
        order.append((rng.choice([None, "Track 15", "Flute", "Oboe", "Sax", "Whistle", "Solo?"]), rng.choice(LEADS),
                      chans[13], tune_notes, True))
        order.append(drum_parts[1][:2] + (9, drum_parts[1][2], False))
        name, prog, notes = parts[12]
        order.append((name, prog, chans[14], notes, False))
        for name, prog, ch, notes, mel in order:
            song.track(name if rng.random() < 0.8 else None, prog, ch, notes, melody=mel)
        shuffle = False
    elif kind == "tenor_descant":
        # A tenor tune (cello, trombone, tenor sax) under a busy stepwise
        # descant in eighths and quarters above it.
        tn = scale(tune["notes"], unit, key)
        reference = tn
        tmean = mean - 12
        song.track(None, rng.choice([42, 57, 66, 70, 52, 32 + 10]), 0, tn, melody=True)
        lo = tmean + rng.choice([9, 12, 14])
        song.track(None, rng.choice([73, 72, 40, 68, 52]), 1,
                   counterline(h, bar, unit, key, lo, lo + 12, rng,
                               [[2, 2], [2, 2], [4], [2, 1, 1], [1, 1, 2], [3, 1], [2, 2]]))
        if rng.random() < 0.6:
            song.track(None, 48, 2, block(h, bar, unit, 0, rng.choice([48, 52]), bar))
        if rng.random() < 0.5:
            song.track(None, 33, 3, plain_bass(28))
        maybe_drums(p=0.3)
    return song, tempo, shuffle, reference, conductor


# ---------------------------------------------------------------------------
# How the song sounds: rhythms the phone has no single value for, a tune
# played swung, detached or with grace notes, the song's tempo set just
# before its first note, and long songs in verse and refrain. The label's
# tune is the tune as written (the values a player reads), so that the
# prepared notes' onsets can be held against it.

SONG_KINDS = ["dotted", "swing", "staccato", "grace_notes", "late_tempo", "verse_refrain"]


def swung(notes, unit):
    """Eighths played long-short: what falls on the half beat comes at two
    thirds of it."""
    beat = 2 * unit

    def move(t):
        return t - t % beat + beat * 2 // 3 if t % beat == unit else t
    return [(k, move(s), max(move(s) + 1, move(e))) for k, s, e in notes]


def bars_of(notes, bar, unit, key):
    """A statement of a tune padded to whole bars: its notes and length."""
    length = max(e for _, _, e in notes)
    whole = -(-length // (bar * unit)) * bar * unit
    return notes, whole


def arrangement_song(kind, tune, rng, others):
    """Returns the song, the tempo at tick 0, the tune as written, the tempo
    when the tune's first note sounds, the refrain's starts (ticks; [] when
    none), the ticks at which statements of a tune end, and the metre."""
    div, unit, bar, key, h, song, tune_notes = setting(tune, rng)
    tempo = mido.bpm2tempo(rng.randint(70, 160))
    own_tempo, refrain, ends = tempo, [], []
    written = tune_notes
    played = list(tune_notes)
    accomp_h = h
    if kind == "dotted":
        played = humanise(rng, tune_notes, max(1, div // 96))
    elif kind == "swing":
        played = swung(tune_notes, unit)
    elif kind == "staccato":
        share = rng.choice([0.5, 0.6, 0.7])
        played = [(k, s, s + max(1, int((e - s) * share))) for k, s, e in tune_notes]
    elif kind == "grace_notes":
        # A 32nd on the beat a step above or below, before every fourth note
        # or so of a quarter or more; the main note sounds after it.
        g = unit // 4
        played = []
        for i, (k, s, e) in enumerate(tune_notes):
            if e - s >= 2 * unit and rng.random() < 0.35:
                played.append((k + rng.choice([1, 2, -1, -2]), s, s + g))
                played.append((k, s + g, e))
            else:
                played.append((k, s, e))
    elif kind == "late_tempo":
        # A count-in bar or two; MIDI's 120 at the start, the song's own just
        # before the tune comes in, as sequencers write band files.
        lead = rng.choice([1, 2]) * bar * unit
        written = shifted(tune_notes, lead)
        played = list(written)
        accomp_h = [h[0]] * (lead // (bar * unit)) + h
        own_tempo = mido.bpm2tempo(rng.choice([72, 88, 100, 135, 150, 166, 180]))
        song.tempo_changes = [(lead - rng.choice([0, 1, unit // 2]), own_tempo)]
        tempo = 500000
    elif kind == "verse_refrain":
        # Verse and refrain from two tunes of the same metre, in one of the
        # forms songs take; the second verse sometimes with a note split in
        # two, as the words of another verse have it.
        chorus = others[0]
        bridge = others[1] if len(others) > 1 else None
        forms = [["V", "R", "V", "R", "R"], ["V", "V", "R", "V", "R", "R"], ["I", "V", "R", "V", "R", "R"],
                 ["V", "R", "V", "R", "B", "R"], ["V", "R", "V", "R", "R", "R"]]
        form = rng.choice(forms if bridge else forms[:3] + forms[4:])
        parts = {"V": tune, "R": chorus, "B": bridge}
        written, accomp_h, at, verses = [], [], 0, 0
        for p in form:
            if p == "I":
                # Chords alone, the tune's track silent.
                accomp_h += [h[0]] * 2
                at += 2 * bar * unit
                continue
            part = parts[p]
            notes = scale(part["notes"], unit, key + 12, at)
            if p == "V":
                verses += 1
                if verses == 2 and rng.random() < 0.5:
                    i = rng.randrange(len(notes))
                    k, s, e = notes[i]
                    if e - s >= 2 * unit:
                        mid = s + (e - s) // 2
                        notes = notes[:i] + [(k, s, mid), (k, mid, e)] + notes[i + 1:]
            if p == "R":
                refrain.append(at)
            length = -(-part["eighths"] // bar) * bar
            written.extend(notes)
            ends.append(max(e for _, _, e in notes))
            accomp_h += [tuple((q + key) % 12 for q in c) for c in harmony(part)][:length // bar]
            at += length * unit
        played = list(written)
    lead = rng.choice(LEADS)
    song.track(rng.choice([None, "Melodie", "Lead", "Flute"]), lead, 0, played, melody=True)
    song.track(rng.choice([None, "Bass"]), rng.choice([32, 33]), 1, bass(accomp_h, bar, unit, 0, 36, 2))
    if rng.random() < 0.7:
        song.track(rng.choice([None, "Piano", "Chords"]), rng.choice([0, 4, 24]), 2,
                   block(accomp_h, bar, unit, 0, rng.choice([48, 52]), bar // 2 if bar % 4 == 0 else bar))
    return song, tempo, written, own_tempo, refrain, ends, tune["metre"]


def without_names(src, dst):
    """A copy of the file with every track and instrument name deleted (the
    program changes stay). False when there was no name to delete."""
    mid = mido.MidiFile(src)
    found = False
    for t in mid.tracks:
        kept, carry = [], 0
        for msg in t:
            if msg.is_meta and msg.type in ("track_name", "instrument_name"):
                carry += msg.time
                found = True
                continue
            kept.append(msg.copy(time=msg.time + carry))
            carry = 0
        t[:] = kept
    if found:
        mid.save(dst)
    return found


def main():
    out = sys.argv[1]
    base = int(sys.argv[2]) * 100000 if len(sys.argv) > 2 else 0
    os.makedirs(out, exist_ok=True)
    tunes = read_tunes()
    # The first twelve kinds draw from the first fourteen tunes as they always
    # did, so that their files and figures stay the same.
    old = tunes[:14]
    labels = []
    per_kind = 10
    for ki, kind in enumerate(KINDS):
        for i in range(per_kind):
            seed = base + 1000 * ki + i
            rng = random.Random(seed)
            tune = old[(i * 5 + ki + base // 100000) % len(old)]
            song, tempo, shuffle, reference = arrangement(kind, tune, rng, seed)
            name = "%s_%02d_%s.mid" % (kind, i, tune["name"])
            voices = song.save(os.path.join(out, name), tempo, shuffle=shuffle, conductor=rng.random() < 0.7)
            reference = sorted((n for n in reference if n[2] > n[1]), key=lambda n: (n[1], -n[0]))
            labels.append({"file": name, "kind": kind, "real": False, "named": True, "voices": voices,
                           "division": song.div, "tune": [list(n) for n in reference], "tune_id": tune["name"]})
    # The harder kinds: half their files from tunes of each half.
    halves = {h: [t for t in tunes if split.half(t["name"]) == h] for h in ("dev", "held")}
    for kj, kind in enumerate(NEW_KINDS):
        ki = len(KINDS) + kj
        for i in range(per_kind):
            seed = base + 1000 * ki + i
            rng = random.Random(seed)
            pool = halves["dev" if (i + kj) % 2 == 0 else "held"]
            tune = pool[((i // 2) * 3 + kj + base // 100000) % len(pool)]
            song, tempo, shuffle, reference, conductor = arrangement_new(kind, tune, rng)
            name = "%s_%02d_%s.mid" % (kind, i, tune["name"])
            with_conductor = rng.random() < 0.7
            voices = song.save(os.path.join(out, name), tempo, shuffle=shuffle,
                               conductor=with_conductor if conductor is None else conductor)
            reference = sorted((n for n in reference if n[2] > n[1]), key=lambda n: (n[1], -n[0]))
            labels.append({"file": name, "kind": kind, "real": False, "named": True, "voices": voices,
                           "division": song.div, "tune": [list(n) for n in reference], "tune_id": tune["name"]})
    # How the song sounds: every tune of each half once in each kind, its
    # chorus (for verse and refrain) another tune of the same half and metre.
    for kj, kind in enumerate(SONG_KINDS):
        ki = len(KINDS) + len(NEW_KINDS) + kj
        for i in range(per_kind):
            seed = base + 1000 * ki + i
            rng = random.Random(seed)
            pool = halves["dev" if (i + kj) % 2 == 0 else "held"]
            if kind == "swing":
                pool = [t for t in pool if sum(1 for _, s, _ in t["notes"] if s % 2) >= 8] or pool
            if kind == "dotted":
                pool = [t for t in pool if any((e - s) in (3, 6) for _, s, e in t["notes"])] or pool
            tune = pool[((i // 2) * 3 + kj + base // 100000) % len(pool)]
            others = [t for t in pool if t is not tune and t["metre"] == tune["metre"]]
            rng.shuffle(others)
            song, tempo, written, own_tempo, refrain, ends, metre = arrangement_song(kind, tune, rng, others)
            name = "%s_%02d_%s.mid" % (kind, i, tune["name"])
            voices = song.save(os.path.join(out, name), tempo, shuffle=True, conductor=True, metre=metre)
            reference = sorted((n for n in written if n[2] > n[1]), key=lambda n: (n[1], -n[0]))
            labels.append({"file": name, "kind": kind, "real": False, "named": True, "voices": voices,
                           "division": song.div, "tune": [list(n) for n in reference], "tune_id": tune["name"],
                           "tempo": own_tempo, "refrain": refrain, "statement_ends": ends,
                           "bar": metre * song.div})
    # Every written file with names once more without them: the music alone
    # has to tell.
    for label in list(labels):
        copy = label["file"][:-4] + "_nonames.mid"
        if without_names(os.path.join(out, label["file"]), os.path.join(out, copy)):
            labels.append(dict(label, file=copy, named=False, copy_of=label["file"]))
    for label in labels:
        label["split"] = split.half(label["tune_id"])
    real_set.real_files(out, labels)
    with open(os.path.join(out, "labels.json"), "w", encoding="utf-8") as f:
        json.dump(labels, f, indent=0)


if __name__ == "__main__":
    main()
