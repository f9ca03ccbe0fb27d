#include "platform/QtGerman.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace notenlotse {

bool loadQtGerman() {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  // Also the names of file types that Qt takes from the MIME database.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // "qt_de" is the catalogue that pulls in qtbase_de and the other modules.
  auto* translator = new QTranslator(app);
  if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace notenlotse
