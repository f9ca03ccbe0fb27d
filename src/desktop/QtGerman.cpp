#include "desktop/QtGerman.h"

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
  // Qt's own texts that the program shows (dialogs, buttons) are all in
  // qtbase_de; the catalogue "qt_de" would add the other modules' too.
  auto* translator = new QTranslator(app);
  if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace notenlotse
