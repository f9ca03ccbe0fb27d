// What the question after opening costs: opening a file in the window (the
// one read of the file, the scan, the display, the keys, the check, then the
// changed labels painted) against the check alone (the strict read of the
// bytes the open read and the advice), in the same run. The open without the check is
// the difference; the ratio is the open with the check against it. Before
// each timed open the window opens a one-note song, so that every timed
// open changes the display and keys as a first open does.
//
//   QT_QPA_PLATFORM=offscreen notenlotse-bench-open [ROUNDS] [FILE.mid ...]
//
// Without files it opens the example song and a band it writes itself
// (tempo track, tune, bass and drums under running status, as sequencers
// write them), the everyday files the check is for.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Unit1.h"
#include "desktop/Fonts.h"
#include "melody/OpenAdvice.h"
#include "melody/OpenSong.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void be(Bytes& out, std::uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes chunk(const char* id, const Bytes& body) {
  Bytes b(id, id + 4);
  be(b, static_cast<std::uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// `count` notes of `length` ticks on `channel` under running status, note-offs as velocity 0.
Bytes part(int channel, int count, int length, int base, int step) {
  Bytes t = {0x00, static_cast<std::uint8_t>(0xC0 | channel), 0x00, 0x00, static_cast<std::uint8_t>(0x90 | channel)};
  for (int i = 0; i < count; ++i) {
    const auto key = static_cast<std::uint8_t>(base + (i * step) % 24);
    if (i > 0) t.push_back(0x00);
    t.insert(t.end(), {key, 90, static_cast<std::uint8_t>(0x80 | (length >> 7)), static_cast<std::uint8_t>(length & 0x7F),
                       key, 0});
  }
  t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
  return chunk("MTrk", t);
}

Bytes band() {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, 0x01, 0x80};  // 384 a quarter
  const Bytes tempo = chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B, 0x00, 0xFF, 0x2F, 0x00});
  for (const Bytes& t : {tempo, part(0, 240, 192, 72, 5), part(1, 120, 384, 36, 7), part(9, 480, 96, 36, 1)})
    b.insert(b.end(), t.begin(), t.end());
  return b;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  notenlotse::installFontSubstitutes();
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  QTemporaryDir dir;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) files.push_back(argv[i]);
  if (files.empty()) {
    files.push_back(std::string(NOTENLOTSE_SOURCE_DIR) + "/assets/beispiel.mid");
    const QString path = dir.filePath(QStringLiteral("band.mid"));
    QFile f(path);
    const Bytes bytes = band();
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
      return 1;
    f.close();
    files.push_back(QFile::encodeName(path).toStdString());
  }

  // One note, C 1: another display, other keys.
  const std::string other = QFile::encodeName(dir.filePath(QStringLiteral("anders.mid"))).toStdString();
  {
    QFile f(QFile::decodeName(other.c_str()));
    const char song[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, '\x90', 48, 100, 96, '\x80', 48, 64, 0};
    if (!f.open(QIODevice::WriteOnly) || f.write(song, sizeof song) != static_cast<qint64>(sizeof song)) return 1;
  }
  int asked = 0;
  TForm1Parts parts;
  parts.ask = [&](const QString&, const QString&, const QString&) {
    ++asked;
    return false;
  };
  TForm1 form(dir.path() + QLatin1Char('/'), std::move(parts));
  form.show();
  // Painted once, so that every open below repaints a window on the screen.
  while (!form.windowHandle() || !form.windowHandle()->isExposed()) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  std::printf("%-40s %12s %12s %12s %8s\n", "file", "open (ms)", "check (ms)", "without (ms)", "ratio");
  for (const std::string& file : files) {
    std::vector<double> open, check;
    for (int r = 0; r < rounds + 5; ++r) {
      // Another song first, so that the timed open changes what the window shows.
      form.openFile(other);
      QCoreApplication::processEvents();
      QElapsedTimer t;
      t.start();
      form.openFile(file);
      // The changed labels painted, as the user sees the open end.
      QCoreApplication::processEvents();
      const double o = static_cast<double>(t.nsecsElapsed()) / 1e6;
      t.restart();
      // What the open does for the question beyond the scan, over the bytes
      // it has read: the strict read and the advice.
      const auto song = form.openSong();
      const auto advice = notenlotse::melody::adviseOnOpen(notenlotse::melody::readSong(song->bytes()),
                                                           song->fileName(), song->notes(), song->scanError() != nullptr);
      const double c = static_cast<double>(t.nsecsElapsed()) / 1e6;
      if (r >= 5) {  // warmed up: fonts, caches
        open.push_back(o);
        check.push_back(c);
      }
    }
    const double withCheck = median(open), alone = median(check), without = withCheck - alone;
    std::printf("%-40s %12.3f %12.3f %12.3f %8.3f\n", QDir(QString::fromStdString(file)).dirName().toUtf8().constData(),
                withCheck, alone, without, withCheck / without);
  }
  std::printf("questions asked: %d\n", asked);
  return 0;
}
