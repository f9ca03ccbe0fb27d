#pragma once
// What labels and pictures on a window have in common: a hint shown as a
// tooltip, mouse-press and mouse-release handlers, and no keyboard focus, so
// that keys reach the window itself.
#include <QString>
#include <QWidget>
#include <functional>

namespace notenlotse {

// Sender, button, shift state and the pointer's position within the control.
using TMouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

class TGraphicControl : public QWidget {
  Q_OBJECT
 public:
  explicit TGraphicControl(QWidget* parent);

  // Must not throw: Qt's event loop can't carry an error. The window runs
  // its handlers through its error box.
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;

  // Empty: no tooltip here, not even the one of whatever lies beneath.
  const QString& Hint() const { return hint_; }
  void setHint(const QString& hint);
  bool ShowHint() const { return showHint_; }
  void setShowHint(bool show) { showHint_ = show; }

  bool Visible() const { return !isHidden(); }
  void Show() { show(); }

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  // The name screen readers give the control: its hint, else `fallback`.
  void updateAccessibleName(const QString& fallback);

 private:
  QString hint_;
  bool showHint_ = true;
};

}  // namespace notenlotse
