/*
 * Hands a web or mail address to the desktop's handler; one that fails QUrl's strict parsing, or
 * is empty, gives false without reaching it.
 */
#include "widgets/GoToWeb.h"

#include <QDesktopServices>

namespace notenlotse {

TGoToWeb::TGoToWeb(QObject* owner) : QObject(owner) {}

bool TGoToWeb::OpenUrl() const {
  const QUrl url(Url, QUrl::StrictMode);
  return url.isValid() && QDesktopServices::openUrl(url);
}

QUrl TGoToWeb::mailUrl() const {
  // The @ stays as it is; a subject "A, b" becomes "A%2C%20b".
  const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(EMail, "@") + "?subject=" +
                             QUrl::toPercentEncoding(EMailSubject);
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool TGoToWeb::OpenEMail() const {
  const QUrl url = mailUrl();
  return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace notenlotse
