// Watches a rectangle of another program's window and prints "bereit" once
// it has its first picture, then one line with the wall-clock time in
// milliseconds whenever the picture changes, until AFTER_MS after its
// standard input ends (the test closes it when the event under watch is
// over):
//   watch_region WINDOW_ID X Y W H AFTER_MS
// Changes closer together than kOneRepaint are one: a repaint caught half-way
// is no change of its own. A sample that comes late still sees the change.
#include <QCryptographicHash>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr qint64 kOneRepaint = 50;  // ms; far below the pace of the steps
// How often the picture is taken: a tenth of a repaint apart, and the rest of
// the time the processor is left to the program watched.
constexpr int kSampleEvery = 10;  // ms
// Whatever the test does, the watch ends: a test that never closes the input
// fails on the missing end instead of hanging.
constexpr int kLongestWatch = 60000;  // ms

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
    std::fprintf(stderr, "Aufruf: watch_region FENSTER X Y B H NACHLAUF_MS\n");
    return 2;
  }
  bool ok = false;
  const WId window = QByteArray(argv[1]).toULongLong(&ok, 0);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  const int after = std::atoi(argv[6]);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!ok || !screen || w <= 0 || h <= 0 || after < 0) {
    std::fprintf(stderr, "watch_region: ungültige Angaben\n");
    return 2;
  }

  QByteArray last;
  qint64 lastChangeAt = 0;
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] {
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
  });
  sample.start(kSampleEvery);

  // The end of the input starts the last stretch.
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) return;
    input.setEnabled(false);
    QTimer::singleShot(after, &app, &QCoreApplication::quit);
  });
  bool endedByTest = true;
  QTimer::singleShot(kLongestWatch, &app, [&] {
    endedByTest = false;
    app.quit();
  });
  app.exec();
  if (!endedByTest) {
    std::fprintf(stderr, "watch_region: die Eingabe endete nicht\n");
    return 1;
  }
  return 0;
}
