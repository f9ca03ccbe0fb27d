// Linked into the programs the benchmark starts. Once the first window has
// painted its first frame, prints the steady clock's reading in nanoseconds
// and ends the program.
//
// With NOTENLOTSE_BENCH_STEPS=N it goes on instead: N presses of the right
// arrow key on that window, far enough apart that none waits for the one
// before, and for each a line "step NS": from the press to the end of the
// last frame painted because of it. Then the program ends.
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long nowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// After the program's own start: the file named on its command line is open.
constexpr int kSettleMs = 800;
// Longer than the program's pause between two steps.
constexpr int kStepGapMs = 300;

class Probe : public QObject {
 public:
  explicit Probe(int steps) : steps_(steps) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!window_) {
      if (!widget->isWindow()) return false;
      window_ = widget;
      // Runs once this paint has gone to the screen, with its children's.
      QTimer::singleShot(0, this, [this] { firstFrame(); });
    } else if (widget->window() == window_ && !stampPending_) {
      stampPending_ = true;
      QTimer::singleShot(0, this, [this] {
        stampPending_ = false;
        lastFrameNs_ = nowNs();
      });
    }
    return false;
  }

 private:
  void firstFrame() {
    std::printf("%lld\n", nowNs());
    std::fflush(stdout);
    if (steps_ <= 0) {
      QCoreApplication::exit(0);
      return;
    }
    QTimer::singleShot(kSettleMs, this, [this] { press(); });
  }

  void press() {
    QWindow* target = window_->windowHandle();
    if (!target) {
      QCoreApplication::exit(1);
      return;
    }
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    lastFrameNs_ = 0;
    pressNs_ = nowNs();
    QCoreApplication::sendEvent(target, &down);
    QCoreApplication::sendEvent(target, &up);
    QTimer::singleShot(kStepGapMs, this, [this] { measured(); });
  }

  void measured() {
    if (lastFrameNs_ <= pressNs_) {
      std::fprintf(stderr, "kein neues Bild nach dem Tastendruck\n");
      QCoreApplication::exit(1);
      return;
    }
    std::printf("step %lld\n", lastFrameNs_ - pressNs_);
    std::fflush(stdout);
    if (--steps_ > 0) {
      press();
    } else {
      QCoreApplication::exit(0);
    }
  }

  int steps_;
  QWidget* window_ = nullptr;
  bool stampPending_ = false;
  long long pressNs_ = 0;
  long long lastFrameNs_ = 0;
};

void installProbe() {
  const char* steps = std::getenv("NOTENLOTSE_BENCH_STEPS");
  QCoreApplication::instance()->installEventFilter(new Probe(steps ? std::atoi(steps) : 0));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
