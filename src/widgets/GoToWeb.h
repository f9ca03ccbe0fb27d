#pragma once
// Starts the desktop's web browser on the home page, or its mail program on a
// new mail to us. Failures are silent: the result tells, nothing is shown.
#include <QObject>
#include <QString>
#include <QUrl>

namespace notenlotse {

enum class TBrowserState { gwMaximized, gwNormal };

class TGoToWeb : public QObject {
  Q_OBJECT
 public:
  explicit TGoToWeb(QObject* owner);

  QString Url;
  QString EMail;
  QString EMailSubject;
  // The window the browser is asked for; the desktop's handler decides.
  TBrowserState BrowserState = TBrowserState::gwMaximized;

  bool OpenUrl() const;
  bool OpenEMail() const;

  // "mailto:" + EMail + "?subject=" + the subject, percent-encoded, since the
  // desktop's handler takes a URL: its blanks and comma arrive as they were.
  QUrl mailUrl() const;
};

}  // namespace notenlotse
