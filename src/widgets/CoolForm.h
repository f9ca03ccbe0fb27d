#pragma once
// The face picture of a borderless window: fills the window, shows its
// picture unscaled from the top-left, lets a left-button press drag the
// window, and gives the window an outline read from a mask file.
#include <QPoint>
#include <QString>

#include "widgets/Image.h"

namespace notenlotse {

class TCoolForm : public TImage {
  Q_OBJECT
 public:
  // Takes the window's border and title bar away and fills its client area
  // (the window's size is fixed before).
  explicit TCoolForm(QWidget* window);

  // Gives the window the outline of the mask file at `path` (only the union
  // of its rectangles is drawn and takes presses). A file without an outline,
  // or with one cut into more pieces than the window system takes, leaves
  // the window as it is. False when the file can't be read.
  // Never shows a message.
  bool LoadMaskFile(const QString& path);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool dragging_ = false;
  QPoint grabOffset_;  // pointer position relative to the window's corner
};

}  // namespace notenlotse
