#pragma once
// The desktop's style, with each standard icon made once.
//
// Qt's styles build a new QIcon for every request, and Qt files every
// pixmap drawn from an icon in its pixmap cache under that pixmap's own
// key. Each error box (its buttons) and each list of files thus added
// entries that nothing looks up again: the cache grew by some kilobytes a
// box until its 10 MB limit. With one icon per kind the same entries are
// found again.
//
// The file list asks for its file and folder icons from the thread that
// reads the folder, while the window asks from its own: the kept icons are
// shared under a lock.
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QProxyStyle>

namespace notenlotse {

class KeptIconStyle : public QProxyStyle {
 public:
  // Wraps the style Qt would use (the application's current one by name).
  explicit KeptIconStyle(const QString& baseStyle);

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

 private:
  mutable QMutex mutex_;
  mutable QHash<int, QIcon> icons_;
};

}  // namespace notenlotse
