#pragma once
// The progress bar on the phone's display: a bar without text and without
// a tooltip of its own or of the picture beneath.
#include <QProgressBar>

namespace notenlotse {

class TProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit TProgressBar(QWidget* parent);

  int Max() const { return maximum(); }
  void setMax(int max) { setMaximum(max); }
  int Position() const { return value(); }
  // Drawn with the window's other changes, not at once on its own.
  void setPosition(int position);

 protected:
  bool event(QEvent* e) override;
};

}  // namespace notenlotse
