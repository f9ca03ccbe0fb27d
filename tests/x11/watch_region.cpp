// Watches a rectangle of another program's window and prints "bereit" once
// it has its first picture, then one line with the wall-clock time in
// milliseconds whenever the picture changes:
//   watch_region WINDOW_ID X Y W H DURATION_MS
// Changes closer together than kOneRepaint are one: a repaint caught half-way
// is no change of its own. A sample that comes late still sees the change.
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kOneRepaint = 50;  // ms; far below the pace of the steps

QByteArray fingerprint(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (int y = 0; y < rgb.height(); ++y)
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4));
  return hash.result();
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 7) {
    std::fprintf(stderr, "Aufruf: watch_region FENSTER X Y B H DAUER_MS\n");
    return 2;
  }
  bool ok = false;
  const WId window = QByteArray(argv[1]).toULongLong(&ok, 0);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  const qint64 duration = std::atoll(argv[6]);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!ok || !screen || w <= 0 || h <= 0) {
    std::fprintf(stderr, "watch_region: ungültige Angaben\n");
    return 2;
  }

  QByteArray last;
  qint64 lastChangeAt = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < duration) {
    const qint64 at = QDateTime::currentMSecsSinceEpoch();
    const QByteArray now = fingerprint(screen->grabWindow(window, x, y, w, h).toImage());
    // The first sample is the starting picture, not a change; once it is
    // taken the watch has begun.
    if (last.isEmpty()) {
      std::printf("bereit\n");
      std::fflush(stdout);
    } else if (now != last && at - lastChangeAt > kOneRepaint) {
      std::printf("%lld\n", static_cast<long long>(at));
      std::fflush(stdout);
      lastChangeAt = at;
    }
    last = now;
    QThread::msleep(10);
  }
  return 0;
}
