#!/usr/bin/env python3
"""Writes assets/beispiel.mid: "Alle meine Entchen", one track, division 96."""
import struct, sys

Q, H = 96, 192
melody = [(60, Q), (62, Q), (64, Q), (65, Q), (67, H), (67, H),
          (69, Q), (69, Q), (69, Q), (69, Q), (67, H),
          (69, Q), (69, Q), (69, Q), (69, Q), (67, H),
          (65, Q), (65, Q), (65, Q), (65, Q), (64, H), (64, H),
          (62, Q), (62, Q), (62, Q), (62, Q), (60, H)]

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)

track = bytearray(b"\x00\xff\x51\x03\x07\xa1\x20")      # tempo 500000 us per quarter
track += b"\x00\xc0\x00"                                 # piano
for i, (key, length) in enumerate(melody):
    track += b"\x00" if i == 0 else b""
    track += bytes([0x90, key, 0x64]) + vlq(length)
    track += bytes([0x80, key, 0x40])
    # a short breath before the last note, otherwise legato
    track += vlq(Q // 2) if i == len(melody) - 2 else b"\x00"
track += b"\xff\x2f\x00"

data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track
open(sys.argv[1] if len(sys.argv) > 1 else "assets/beispiel.mid", "wb").write(data)
