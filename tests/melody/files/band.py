# A band in three tracks, written by mido as sequencers write files:
# running status, note-offs as note-ons of velocity 0. The tune lies two
# octaves above the phone's keys and is longer than one section.
import sys
import mido

mode = sys.argv[2] if len(sys.argv) > 2 else "band"
mid = mido.MidiFile(type=1, ticks_per_beat=384)
scale = [84, 86, 88, 89, 91, 93, 95, 96]

def track(name, program, channel, notes):
    t = mido.MidiTrack()
    t.append(mido.MetaMessage("track_name", name=name))
    if channel != 9:
        t.append(mido.Message("program_change", program=program, channel=channel))
    for key, length, *gap in notes:
        t.append(mido.Message("note_on", note=key, velocity=90, channel=channel, time=gap[0] if gap else 0))
        t.append(mido.Message("note_on", note=key, velocity=0, channel=channel, time=length))
    mid.tracks.append(t)

drums = [(36 if i % 2 == 0 else 42, 192) for i in range(120)]
if mode == "band":
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(140)))
    mid.tracks.append(conductor)
    track("Melodie", 80, 0, [(scale[i % 8], 192) for i in range(60)])
    track("Bass", 33, 1, [(36 + (i % 4) * 2, 384) for i in range(30)])
    track("Schlagzeug", 0, 9, drums)
elif mode == "wechsel":
    # The tune passed between flute and trumpet, four notes each, over a bass.
    tune = [scale[i % 8] - 12 for i in range(32)]
    for channel, (name, program) in enumerate([("Flöte", 73), ("Trompete", 56)]):
        notes = []
        for i, key in enumerate(tune):
            if (i // 4) % 2 == channel:
                gap = 4 * 192 if i % 4 == 0 and (i > 0 or channel) else 0
                notes.append((key, 192, gap))
        track(name, program, channel, notes)
    track("Bass", 33, 2, [(36 + (i % 4) * 2, 384) for i in range(16)])
elif mode == "refrain":
    # A song in 3/4, verse and refrain as V R V R R: four bars each, each
    # ending on a note held a whole bar. The refrain starts in bars 5, 13
    # and 17.
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("time_signature", numerator=3, denominator=4))
    conductor.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(100)))
    mid.tracks.append(conductor)
    verse = [(72, 384), (74, 384), (76, 384), (77, 384), (76, 384), (74, 384), (72, 384), (71, 384), (69, 384),
             (67, 1152)]
    refrain = [(79, 192), (81, 192), (79, 384), (77, 384), (76, 384), (77, 384), (79, 384), (81, 192), (79, 192),
               (77, 384), (76, 384), (74, 1152)]
    track("Melodie", 73, 0, verse + refrain + verse + refrain + refrain)
elif mode == "begleitung":
    # A backing track without its singer: a harp arpeggio, held organ chords
    # and a bass over eight bars of C, F, G, C.
    chords = [(60, 64, 67), (65, 69, 72), (67, 71, 74), (60, 64, 67)] * 2
    track("Harfe", 46, 0, [(c[i % 3] + 12, 96) for c in chords for i in range(16)])
    organ = mido.MidiTrack()
    organ.append(mido.Message("program_change", program=19, channel=1))
    for c in chords:
        for k in c:
            organ.append(mido.Message("note_on", note=k, velocity=70, channel=1, time=0))
        for j, k in enumerate(c):
            organ.append(mido.Message("note_on", note=k, velocity=0, channel=1, time=1536 if j == 0 else 0))
    mid.tracks.append(organ)
    track("Bass", 33, 2, [(c[0] - 24 + (7 if i % 2 else 0), 384) for c in chords for i in range(4)])
else:
    track("Schlagzeug", 0, 9, drums)
mid.save(sys.argv[1])
