#pragma once
// A picture on a window, drawn unscaled from the control's top-left corner;
// with no picture it draws nothing and still takes the presses on it.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <functional>

#include "widgets/GraphicControl.h"

class QIODevice;

namespace notenlotse {

// Reads an image in `format` only ("BMP", "PNG"); Qt's image plugins are not
// asked what the data is, which would load every one of them. A null image
// when the data is no such image.
QImage readImage(QIODevice* device, const char* format);

class TPicture {
 public:
  // Replaces the picture by the bitmap file at `path`; on failure the old
  // picture stays and std::runtime_error carries the loader's message:
  // "Cannot open file <path>" or "Bitmap image is not valid". A file of 0
  // bytes is an empty picture.
  void LoadFromFile(const QString& path);
  void Assign(const QPixmap& pixmap);

  const QPixmap& Graphic() const { return pixmap_; }
  bool Empty() const { return pixmap_.isNull(); }

  std::function<void()> OnChange;

 private:
  QPixmap pixmap_;
};

class TImage : public TGraphicControl {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent);

  TPicture Picture;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace notenlotse
