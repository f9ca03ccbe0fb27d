#pragma once
// What the window tests share: a main window built like start-up builds it,
// the seams for the file chooser and the error box, the pacer's time moved
// on by the test, and MIDI files on disk.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Unit1.h"
#include "Unit4.h"
#include "desktop/Fonts.h"
#include "guidance/StepTimer.h"
#include "widgets/ExceptionBox.h"
#include "widgets/FileChooser.h"

namespace gui {

using Bytes = std::vector<std::uint8_t>;

// Division, then `body` from byte 14 on.
inline Bytes midi(int division, const Bytes& body) {
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<std::uint8_t>(division >> 8),
             static_cast<std::uint8_t>(division & 0xFF)};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Note-on of `key`, a one-byte delta time, note-off; `ticks` below 128.
inline Bytes note(std::uint8_t key, std::uint8_t ticks) { return {0x90, key, 0x64, ticks, 0x80, key, 0x40}; }

// A melody of `keys`, each a quarter at division 96, separated by rests of
// length 0 (no entry), ending in an end-of-track event.
inline Bytes melody(std::initializer_list<std::uint8_t> keys) {
  Bytes body;
  for (std::uint8_t k : keys) {
    const Bytes n = {0x90, k, 0x64, 0x60, 0x80, k, 0x40, 0x00};
    body.insert(body.end(), n.begin(), n.end());
  }
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  return midi(96, body);
}

inline void writeFile(const QString& path, const Bytes& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Records what the error box would show, for one test.
class BoxRecorder {
 public:
  BoxRecorder() {
    before_ = notenlotse::setExceptionPresenter([this](const QString& caption, const QString& text) {
      captions << caption;
      texts << text;
    });
  }
  ~BoxRecorder() { notenlotse::setExceptionPresenter(std::move(before_)); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  QStringList captions;
  QStringList texts;

 private:
  notenlotse::ExceptionPresenter before_;
};

// While one lives, it answers every file chooser made with `scriptedChooser()`
// with the queued paths (nothing: cancel); otherwise Qt's dialog runs.
class ChooserScript {
 public:
  ChooserScript() : before_(current()) { current() = this; }
  ~ChooserScript() { current() = before_; }
  ChooserScript(const ChooserScript&) = delete;
  ChooserScript& operator=(const ChooserScript&) = delete;

  QList<std::optional<QString>> answers;
  int runs = 0;
  // What each run was given: the name it proposed, and whether it was for saving.
  QStringList proposed;
  QList<bool> saving;

  // The chooser the tests' windows and dialogs are made with.
  static notenlotse::TOpenDialog::Chooser scriptedChooser() {
    return [](const notenlotse::TOpenDialog& d) {
      ChooserScript* script = current();
      return script ? script->answer(d) : notenlotse::TOpenDialog::qtDialog(d);
    };
  }

 private:
  static ChooserScript*& current() {
    static ChooserScript* script = nullptr;
    return script;
  }
  std::optional<QString> answer(const notenlotse::TOpenDialog& d) {
    ++runs;
    proposed << d.FileName;
    saving << d.Saving();
    std::optional<QString> next;
    if (!answers.isEmpty()) next = answers.takeFirst();
    return next;
  }

  ChooserScript* before_;
};

// The pacer's clock and timer for one window: time stands still until the
// test moves it on, and the timer fires on the way, without waiting.
class StepTime {
 public:
  using Millis = notenlotse::StepPacer::Millis;

  StepTime() = default;
  StepTime(const StepTime&) = delete;
  StepTime& operator=(const StepTime&) = delete;
  ~StepTime() {
    if (timer_) timer_->time_ = nullptr;
  }

  // The clock and the timer for the window; once.
  TForm1Parts parts() {
    TForm1Parts p;
    p.choose = ChooserScript::scriptedChooser();
    p.clock = [this] { return now_; };
    auto timer = std::make_unique<Timer>(this);
    timer_ = timer.get();
    p.stepTimer = std::move(timer);
    return p;
  }

  // Moves the clock on by `by`; the timer fires at each moment it was armed
  // for on the way.
  void advance(Millis by) {
    const Millis until = now_ + by;
    while (due_ && *due_ <= until) {
      now_ = *due_;
      due_.reset();
      if (timer_ && timer_->expired) timer_->expired();
    }
    now_ = until;
  }
  // Long enough for any step still to come.
  void settle() { advance(3 * notenlotse::StepPacer::kPause); }
  // How long until the timer fires, if it is armed.
  std::optional<Millis> armedFor() const {
    if (!due_) return std::nullopt;
    return *due_ - now_;
  }

 private:
  class Timer final : public notenlotse::StepTimer {
   public:
    explicit Timer(StepTime* time) : time_(time) {}
    ~Timer() override {
      if (time_) {
        time_->timer_ = nullptr;
        time_->due_.reset();
      }
    }
    void start(Millis wait) override {
      if (time_) time_->due_ = time_->now_ + wait;
    }
    void stop() override {
      if (time_) time_->due_.reset();
    }
    StepTime* time_;
  };

  Millis now_{std::chrono::hours(1)};
  std::optional<Millis> due_;
  Timer* timer_ = nullptr;
};

// The main window and the hidden help window, as start-up makes them, with
// the skin files looked for in `exeFolder` (an empty folder by default), the
// pacer on the test's time and the players on `audio`.
class Windows {
 public:
  explicit Windows(const QString& exeFolder = QString(), notenlotse::AudioOutput audio = {}) {
    QCoreApplication::setApplicationName(QStringLiteral("Notenlotse"));
    notenlotse::installFontSubstitutes();
    TForm1Parts parts = time.parts();
    parts.audio = std::move(audio);
    form1 = std::make_unique<TForm1>(exeFolder.isEmpty() ? emptyFolder.path() + QLatin1Char('/') : exeFolder,
                                     std::move(parts));
    Form1 = form1.get();
    form4 = std::make_unique<TForm4>();
    Form4 = form4.get();
  }
  ~Windows() {
    Form4 = nullptr;
    Form1 = nullptr;
  }
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Shown and active, so that keys reach it.
  void show() {
    form1->show();
    form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form1.get()));
  }

  QTemporaryDir emptyFolder;
  StepTime time;  // the pacer's; outlives the window
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm4> form4;
};

// A press of `button` in the middle of `w`, as the window system delivers it.
inline void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(w, button, Qt::NoModifier, w->rect().center());
}
inline void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(w, button, Qt::NoModifier, w->rect().center());
}

}  // namespace gui
