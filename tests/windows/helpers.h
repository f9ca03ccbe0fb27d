#pragma once
// What the window tests share: a main window built like start-up builds it,
// the seams for the file chooser and the error box, the pacer's time moved
// on by the test, and MIDI files (built with smf.h) on disk.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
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
#include "smf.h"
#include "widgets/ExceptionBox.h"
#include "widgets/OpenDialog.h"

namespace gui {

using Bytes = smf::Bytes;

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

// Records what the error box would show, for the windows and dialogs made
// with its presenter().
class BoxRecorder {
 public:
  BoxRecorder() = default;
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  notenlotse::ExceptionPresenter presenter() {
    return [this](const QString& caption, const QString& text) {
      captions << caption;
      texts << text;
    };
  }

  QStringList captions;
  QStringList texts;
};

// Answers every file chooser made with its chooser() with the queued paths
// (none left: cancel), or, not `scripted`, lets Qt's dialog run; it must
// outlive them.
class ChooserScript {
 public:
  explicit ChooserScript(bool answersScripted = true) : scripted(answersScripted) {}
  ChooserScript(const ChooserScript&) = delete;
  ChooserScript& operator=(const ChooserScript&) = delete;

  bool scripted;
  QList<std::optional<QString>> answers;
  int runs = 0;
  // What each run was given: the name it proposed, and whether it was for saving.
  QStringList proposed;
  QList<bool> saving;

  notenlotse::TOpenDialog::Chooser chooser() {
    return [this](const notenlotse::TOpenDialog& d) { return answer(d); };
  }

 private:
  std::optional<QString> answer(const notenlotse::TOpenDialog& d) {
    if (!scripted) return notenlotse::TOpenDialog::qtDialog(d);
    ++runs;
    proposed << d.FileName;
    saving << d.Saving();
    std::optional<QString> next;
    if (!answers.isEmpty()) next = answers.takeFirst();
    return next;
  }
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
// pacer on the test's time, the players on `audio`, the file choosers on
// `chooser`, the error box on `box` and the question after opening on `ask`
// (empty: the real box).
class Windows {
 public:
  explicit Windows(const QString& exeFolder = QString(), notenlotse::AudioOutput audio = {},
                   notenlotse::TQuestionBox::Asker ask = {}) {
    QCoreApplication::setApplicationName(QStringLiteral("Notenlotse"));
    notenlotse::installFontSubstitutes();
    TForm1Parts parts = time.parts();
    parts.audio = std::move(audio);
    parts.ask = std::move(ask);
    parts.choose = chooser.chooser();
    parts.presentError = box.presenter();
    parts.showHelp = [this] {
      if (form4) form4->ShowModal();
    };
    form1 = std::make_unique<TForm1>(exeFolder.isEmpty() ? emptyFolder.path() + QLatin1Char('/') : exeFolder,
                                     std::move(parts));
    form4 = std::make_unique<TForm4>();
  }
  ~Windows() { form4.reset(); }

  // The file choosers answered by the test from now on, not by Qt's dialog.
  ChooserScript& scriptChooser() {
    chooser.scripted = true;
    return chooser;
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
  ChooserScript chooser{false};
  BoxRecorder box;
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm4> form4;
};

// Whether the window follows the pointer by itself now: a move of the
// pointer from `at` over `picture` by (5, 5) moves the window as much. The
// window is put back where it was.
inline bool followsPointer(QWidget* picture, QPoint at) {
  QWidget* window = picture->window();
  const QPoint before = window->pos();
  const QPoint to = at + QPoint(5, 5);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), picture->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(picture, &move);
  const bool followed = window->pos() == before + QPoint(5, 5);
  window->move(before);
  return followed;
}

// A press of `button` in the middle of `w`, as the window system delivers it.
inline void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(w, button, Qt::NoModifier, w->rect().center());
}
inline void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(w, button, Qt::NoModifier, w->rect().center());
}

}  // namespace gui
