/*
 * Feeds hand-built MIDI bytes to readSong and compares the resulting song, or the exact German
 * error text, with what the bytes should mean. The smf helpers build events, tracks and headers,
 * and cat joins them, so a test can break one spot and leave the rest sound. Good files are
 * checked for voices, note times in ticks, tempo and names, and bad ones through errorOf, which
 * turns the thrown MelodyError into a string. Just the test of file messages goes through
 * readSongFile and needs real files on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "melody/Melody.h"
#include "smf.h"

using namespace notenlotse::melody;
using smf::Bytes;
using smf::cat;
using smf::ev;

namespace {

// The marker returned when nothing is thrown contains none of the expected messages, so a file
// accepted by mistake fails the comparison and shows up readably in the output.
std::string errorOf(const Bytes& bytes) {
  try {
    readSong(bytes);
  } catch (const MelodyError& e) {
    return e.what();
  }
  return "<kein Fehler>";
}

// Overwrites bytes 4 to 7, the big-endian length behind the four-letter chunk name, and leaves the
// content alone, so that the announced length and the real one disagree. 1000 becomes 00 00 03 E8.
// The chunk must have at least 8 bytes. It is taken by value, so the caller's hdr stays intact for
// the other cases.
Bytes withLength(Bytes chunk, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
  return chunk;
}

const Bytes kNote = smf::line({{60, 96}});

}  // namespace

TEST(Reader, RefusesBadInputNamingTheCause) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;  // a part of the German message
  };
  const Bytes hdr = smf::header(1, 1, 96);
  // Several messages quote a number decoded from the bytes, which checks the decoding too. The
  // SysEx length 0x8F 0x7F gives 15 * 128 + 127 = 2047, and the header length 0xFFFFFFFF must
  // appear as 4294967295, not as a negative number. The division 0xE728 has its top bit set, which
  // marks SMPTE time instead of ticks per quarter note. In the last case a sound first track comes
  // before the bad one, so the message has to count tracks from 1.
  const Case cases[] = {
      {"empty", {}, "beginnt nicht mit „MThd“"},
      {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}, "keine MIDI-Datei"},
      {"header cut", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "Kopf der MIDI-Datei ist unvollständig"},
      {"header length huge", cat({withLength(hdr, 0xFFFFFFFF), smf::track(kNote)}), "ungültige Länge (4294967295)"},
      {"header length short", cat({withLength(hdr, 4), smf::track(kNote)}), "ungültige Länge (4)"},
      {"format 3", cat({smf::header(3, 1, 96), smf::track(kNote)}), "unbekannte Format 3"},
      {"smpte", cat({smf::header(1, 1, 0xE728), smf::track(kNote)}), "SMPTE"},
      {"division 0", cat({smf::header(1, 1, 0), smf::track(kNote)}), "keine Zeitbasis"},
      {"no tracks announced", smf::header(1, 0, 96), "keine Spur"},
      {"fewer tracks", cat({smf::header(1, 3, 96), smf::track(kNote)}), "endet nach 1 von 3"},
      {"huge track count", cat({smf::header(1, 65535, 96), smf::track(kNote)}), "endet nach 1 von 65535"},
      {"track beyond file", cat({hdr, withLength(smf::track(kNote), 1000)}), "Spur 1 ist kürzer, als ihre Längenangabe sagt (1000"},
      {"chunk beyond file", cat({hdr, withLength(smf::track(kNote), 0x7FFFFFFF)}), "ist kürzer"},
      {"endless delta", cat({hdr, smf::track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100}, false)}), "mehr als vier Bytes"},
      {"endless length", cat({hdr, smf::track({0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01}, false)}), "mehr als vier Bytes"},
      {"meta beyond track", cat({hdr, smf::track({0x00, 0xFF, 0x01, 0x40, 'a', 'b'}, false)}), "Ereignis mit 64 Bytes"},
      {"sysex beyond track", cat({hdr, smf::track({0x00, 0xF0, 0x8F, 0x7F, 0x01}, false)}), "Ereignis mit 2047 Bytes"},
      {"event cut", cat({hdr, smf::track({0x00, 0x90, 60}, false)}), "Spur 1 endet mitten in einem Ereignis"},
      {"delta cut", cat({hdr, smf::track({0x00, 0x90, 60, 100, 0x81}, false)}), "mitten in einem Ereignis"},
      {"no status", cat({hdr, smf::track({0x00, 60, 100})}), "Daten ohne Statusbyte"},
      {"data byte high", cat({hdr, smf::track({0x00, 0x90, 0xBC, 100})}), "Datenbyte über 127 (0xBC)"},
      {"system common", cat({hdr, smf::track({0x00, 0xF4, 0x00})}), "(0xF4)"},
      {"tempo length", cat({hdr, smf::track({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})}), "Tempoangabe"},
      {"second track bad", cat({smf::header(1, 2, 96), smf::track(kNote), smf::track({0x00, 0x90, 60}, false)}), "Spur 2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only a part has to match, and on failure the whole message is printed beside the name of the
    // case.
    EXPECT_NE(errorOf(c.bytes).find(c.message), std::string::npos) << errorOf(c.bytes);
  }
}

TEST(Reader, RunningStatusAndVelocityZeroOffs) {
  // As sequencers write it: one status byte, then note-ons of velocity 0.
  const Bytes events = {0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 62, 100, 0x30, 62, 0, 0x18, 64, 90, 0x81, 0x00, 64, 0};
  const Song song = readSong(smf::file(0, 96, {events}));
  ASSERT_EQ(song.voices.size(), 1u);
  const auto& n = song.voices[0].notes;
  ASSERT_EQ(n.size(), 3u);
  // Deltas add up across the notes: key 60 ends at 0x60 = 96, key 62 lasts 0x30 = 48 ticks to 144,
  // and key 64 starts 0x18 = 24 later at 168. Its last delta, 0x81 0x00, is a two-byte number,
  // 128, so it ends at 296.
  EXPECT_EQ((std::vector<std::int64_t>{n[0].start, n[0].end, n[1].start, n[1].end, n[2].start, n[2].end}),
            (std::vector<std::int64_t>{0, 96, 96, 144, 168, 296}));
  EXPECT_EQ((std::vector<int>{n[0].key, n[1].key, n[2].key}), (std::vector<int>{60, 62, 64}));
  EXPECT_FALSE(song.voices[0].chords);
}

TEST(Reader, LongMetaAndSysExEventsAreSkippedWhole) {
  Bytes text(300, 0x90);  // note-on bytes inside a text must not count
  Bytes events = cat({smf::vlq(0), {0xFF, 0x01}, smf::vlq(300), text});
  // The length of 200 covers the 199 data bytes and the closing 0xF7. A reader off by one here
  // would lose its place before the note that follows.
  Bytes sysex = cat({smf::vlq(0), {0xF0}, smf::vlq(200), Bytes(199, 0x11), {0xF7}});
  const Song song = readSong(smf::file(0, 96, {cat({events, sysex, smf::line({{67, 48}})})}));
  ASSERT_EQ(song.voices.size(), 1u);
  ASSERT_EQ(song.voices[0].notes.size(), 1u);
  EXPECT_EQ(song.voices[0].notes[0].key, 67);
}

TEST(Reader, VoicesByTrackAndChannelWithTempoAndInstruments) {
  const Bytes conductor = cat({smf::tempo(0, 400000), smf::tempo(960, 300000)});
  const Bytes melody = cat({ev(0, {0xFF, 0x03, 0x07, 'M', 'e', 'l', 'o', 'd', 'i', 'e'}), ev(0, {0xC0, 73}),
                            smf::line({{72, 96}, {74, 96}, {76, 192}})});
  Bytes band = cat({ev(0, {0xC1, 33}), smf::line({{36, 384}}, 1)});
  band = cat({band, smf::line({{38, 48}, {42, 48}}, 9)});
  const Song song = readSong(smf::file(1, 96, {conductor, melody, band}));
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.division, 96);
  EXPECT_TRUE(song.hasTempo);
  EXPECT_EQ(song.firstTempo, 400000);
  ASSERT_EQ(song.voices.size(), 3u);
  const auto& v = song.voices;
  // Pairs of track and channel, both counted from 1: status 0xC0 is channel 1, and nibble 9 is
  // channel 10. The conductor track has no notes and so gives no voice, but it still counts as
  // track 1, which makes the melody track 2. The band track splits into two voices, ordered by
  // channel.
  EXPECT_EQ((std::vector<int>{v[0].track, v[0].channel, v[1].track, v[1].channel, v[2].track, v[2].channel}),
            (std::vector<int>{2, 1, 3, 2, 3, 10}));
  EXPECT_EQ(v[0].trackName, "Melodie");
  EXPECT_EQ(v[0].instrument, "Flöte");
  EXPECT_EQ(v[0].notes.size(), 3u);
  EXPECT_EQ(v[0].lowest, 72);
  EXPECT_EQ(v[0].highest, 76);
  EXPECT_EQ(v[1].instrument, "E-Bass gezupft");
  EXPECT_TRUE(v[2].drums());
  // No program change was sent on channel 10; the name comes from the channel being the drums.
  EXPECT_EQ(v[2].instrument, "Schlagzeug");
  // The second argument is the number printed in front. Key 72 is written C5, so middle C, key 60,
  // is C4; sharps take German names, as in Fis2 for key 42.
  EXPECT_EQ(voiceLine(v[0], 1), "1  Spur 2 „Melodie“, Kanal 1, Flöte: 3 Noten, C5–E5");
  EXPECT_EQ(voiceLine(v[2], 3), "3  Spur 3, Kanal 10, Schlagzeug: 2 Noten, D2–Fis2, Schlagzeug (keine Melodie)");
}

TEST(Reader, NoTempoMeans120AndChordsAreSeen) {
  // Two notes together, and a third overlapping the second by a half note.
  const Bytes events = cat({ev(0, {0x90, 60, 100}), ev(0, {0x90, 64, 100}), ev(96, {0x80, 60, 0}),
                            ev(0, {0x90, 67, 100}), ev(96, {0x80, 64, 0}), ev(96, {0x80, 67, 0})});
  const Song song = readSong(smf::file(0, 96, {events}));
  EXPECT_FALSE(song.hasTempo);
  // Tempo is in microseconds per quarter note: 60,000,000 / 500,000 = 120 beats a minute. hasTempo
  // stays false, so that a default can be told from a tempo written in the file.
  EXPECT_EQ(song.firstTempo, 500000);
  ASSERT_EQ(song.voices.size(), 1u);
  EXPECT_TRUE(song.voices[0].chords);
  EXPECT_EQ(voiceLine(song.voices[0], 1), "1  Spur 1, Kanal 1: 3 Noten, C4–G4, mit Akkorden");
}

TEST(Reader, RepeatedNoteOnsEndOldestFirstAndOpenNotesEndWithTheTrack) {
  const Bytes events = cat({ev(0, {0x90, 60, 100}), ev(10, {0x90, 60, 100}), ev(10, {0x80, 60, 0}),
                            ev(0, {0x80, 61, 0}),  // an off for a note never started
                            ev(0, {0x90, 62, 100}), ev(50, {0xB0, 7, 100})});
  const Song song = readSong(smf::file(0, 96, {events}));
  const auto& n = song.voices.at(0).notes;
  ASSERT_EQ(n.size(), 3u);
  // The off at tick 20 closes the key 60 begun at 0, not the one begun at 10. The controller event
  // at 70 sounds nothing but moves the time on, so both notes still open, 60 from 10 and 62 from
  // 20, end there.
  EXPECT_EQ((std::vector<std::int64_t>{n[0].start, n[0].end, n[1].start, n[1].end, n[2].start, n[2].end}),
            (std::vector<std::int64_t>{0, 20, 10, 70, 20, 70}));
}

// A long track is counted before it is read, a short one is not: either
// way the same notes, and a broken event is told before a wrong tempo
// that comes earlier in the track.
TEST(Reader, LongAndShortTracksAreReadAlike) {
  // Text events of 249 bytes: 300 of them make a track of more than 64 KiB.
  const auto padded = [](const Bytes& events, std::size_t texts) {
    Bytes out;
    for (std::size_t i = 0; i < texts; ++i) {
      // Delta 0, a text event, and the length 0x81 0x74 = 128 + 116 = 244: with these five bytes
      // each event takes 249. As the deltas are 0, the padding makes the track longer without
      // moving any note.
      out.insert(out.end(), {0x00, 0xFF, 0x01, 0x81, 0x74});
      out.insert(out.end(), 244, 'x');
    }
    return cat({out, events});
  };
  // Twice the same note struck at once beside a chord, one still sounding
  // at the end, and an overlap on one key.
  const Bytes notes = cat({ev(0, {0x90, 60, 100}), ev(0, {0x90, 60, 90}), ev(0, {0x91, 64, 100}),
                           ev(0, {0x91, 67, 100}), ev(48, {0x80, 60, 0}), ev(0, {0x81, 64, 0}),
                           ev(0, {0x90, 62, 100}), ev(24, {0x90, 62, 100}), ev(24, {0x80, 62, 0}),
                           ev(24, {0x80, 62, 0}), ev(0, {0x80, 60, 0}), ev(10, {0x91, 69, 100})});
  for (const std::size_t texts : {std::size_t{0}, std::size_t{300}}) {
    SCOPED_TRACE(texts);
    const Bytes events = padded(notes, texts);
    // Makes sure the padding does its job: 300 * 249 = 74700 bytes lie above 65536, while the bare
    // notes stay below. If the events shrank, both rounds would test the same path unnoticed.
    EXPECT_EQ(events.size() >= (64u << 10), texts > 0);
    const Song song = readSong(smf::file(0, 96, {events}));
    ASSERT_EQ(song.voices.size(), 2u);
    std::vector<std::int64_t> got;
    for (const auto& v : song.voices)
      for (const auto& n : v.notes) got.insert(got.end(), {n.start, n.end, n.key});
    // Start, end and key of each note, voice by voice and in order of start. The two notes on key
    // 60 both begin at 0 and end at 48 and 120, oldest first; those on key 62 overlap from 72 to
    // 96. In the second voice key 67 sounds until the track ends at 130, and key 69, struck at
    // that very tick, is kept with length 0.
    EXPECT_EQ(got, (std::vector<std::int64_t>{0, 48, 60, 0, 120, 60, 48, 96, 62, 72, 120, 62,  //
                                              0, 48, 64, 0, 130, 67, 130, 130, 69}));
    EXPECT_TRUE(song.voices[0].chords);
    const Bytes badTempoThenCut = cat({padded({}, texts), ev(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}), ev(0, {0x90, 60})});
    EXPECT_EQ(errorOf(cat({smf::header(0, 1, 96), smf::track(badTempoThenCut, false)})),
              "Spur 1 endet mitten in einem Ereignis.");
    // The same bad tempo with whole events behind it: now the tempo error itself must come out,
    // which shows that the cut event above had hidden it.
    EXPECT_EQ(errorOf(smf::file(0, 96, {cat({padded({}, texts), ev(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}), kNote})})),
              "Spur 1 enthält eine Tempoangabe, die nicht drei Bytes lang ist.");
  }
}

TEST(Reader, FormatTwoTakesEachTrackAsAVoiceAndTheFirstTracksTempo) {
  const Song song = readSong(smf::file(2, 120, {cat({smf::tempo(0, 600000), smf::line({{60, 120}})}),
                                                cat({smf::tempo(0, 250000), smf::line({{62, 120}})})}));
  EXPECT_EQ(song.voices.size(), 2u);
  // Both tempos stand at tick 0 of their own track, so the track order decides and the 250000 of
  // the second must not replace the first.
  EXPECT_EQ(song.firstTempo, 600000);
}

TEST(Reader, SkipsUnknownChunksAndTrailingBytes) {
  // An unknown chunk with 3 bytes of content. It must be skipped by its exact length, without
  // padding to an even one, and must not count as the one track the header announces. The two
  // bytes after the track are too few for another chunk header.
  Bytes alien = {'X', 'F', 'I', 'H', 0, 0, 0, 3, 1, 2, 3};
  const Song song = readSong(cat({smf::header(1, 1, 96), alien, smf::track(kNote), {0x00, 0x00}}));
  EXPECT_EQ(song.voices.size(), 1u);
}

TEST(Reader, TrackNamesInLatin1BecomeUtf8) {
  // 0xE4 is a single byte in Latin-1 but two in UTF-8, so the stored name is longer than the 4
  // bytes announced in the event.
  const Song song = readSong(smf::file(0, 96, {cat({ev(0, {0xFF, 0x03, 0x04, 'L', 0xE4, 'n', 'd'}), kNote})}));
  EXPECT_EQ(song.voices.at(0).trackName, "Länd");
}

TEST(Reader, FileMessagesNameTheFile) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("melody-reader-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto text = dir / "brief.mid";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is read.
  std::ofstream(text) << "Hallo";
  // Past the limit by a byte: rounded up, never as large as the limit itself.
  const auto huge = dir / "riesig.mid";
  std::ofstream(huge).put('M');
  std::filesystem::resize_file(huge, kMaxSongFileSize + 1);
  const auto fifo = dir / "rohr.mid";
  // Nobody writes to this pipe, so an ordinary blocking open for reading would wait forever; the
  // kind of file has to be found out before that.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path, message;
  };
  const Case cases[] = {
      {(dir / "fehlt.mid").string(), "„" + (dir / "fehlt.mid").string() + "“: Die Datei wurde nicht gefunden."},
      {dir.string(), "„" + dir.string() + "“: Das ist ein Ordner, keine Datei."},
      {text.string(), "„" + text.string() + "“: Das ist keine MIDI-Datei: Sie beginnt nicht mit „MThd“."},
      {huge.string(), "„" + huge.string() + "“: Die Datei ist mit 17 MB zu groß für eine MIDI-Datei."},
      {fifo.string(), "„" + fifo.string() + "“: Das ist keine gewöhnliche Datei."},
  };
  for (const auto& c : cases) {
    try {
      readSongFile(c.path);
      ADD_FAILURE() << c.path;
    } catch (const MelodyError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  std::filesystem::remove_all(dir);
}

// As many voices as a song may have are read; one more turns the file down.
TEST(Reader, TurnsDownMoreVoicesThanAnySongHas) {
  // Builds a file with exactly the given number of voices, one note each, by filling the 16
  // channels of a track before starting the next. The count is rounded up: 4096 voices take 256
  // tracks, and 4097 take 257, the last with 4097 - 16 * 256 = 1 voice.
  const auto tracks = [](std::size_t voices) {
    Bytes body;
    const std::size_t count = (voices + 15) / 16;
    for (std::size_t t = 0; t < count; ++t) {
      Bytes events;
      const std::size_t here = std::min<std::size_t>(16, voices - 16 * t);
      for (std::size_t c = 0; c < here; ++c) {
        const auto on = ev(0, {static_cast<std::uint8_t>(0x90 | c), 60, 64});
        events.insert(events.end(), on.begin(), on.end());
      }
      for (std::size_t c = 0; c < here; ++c) {
        // Only the first off carries the 96 ticks; the others follow with delta 0, so all notes of
        // the track end together at 96.
        const auto off = ev(c == 0 ? 96 : 0, {static_cast<std::uint8_t>(0x80 | c), 60, 0});
        events.insert(events.end(), off.begin(), off.end());
      }
      const auto chunk = smf::track(events);
      body.insert(body.end(), chunk.begin(), chunk.end());
    }
    Bytes out = smf::header(1, static_cast<int>(count), 96);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // Checks both sides of the limit, so a comparison off by one in either direction fails.
  EXPECT_EQ(readSong(tracks(kMaxVoices)).voices.size(), kMaxVoices);
  EXPECT_EQ(errorOf(tracks(kMaxVoices + 1)),
            "Die Datei hat mehr als 4096 Stimmen (Spur und Kanal mit Noten); so viele hat kein Lied.");
}
