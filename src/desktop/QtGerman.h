#pragma once
// Qt's own texts (file chooser columns, standard buttons, context menus) in
// German, whatever the user's locale: every text of the program is German.

namespace notenlotse {

// Installs Qt's German catalogue on the running application and makes German
// the default locale; call before any window exists. False when the catalogue is not installed (the texts of
// Qt then stay English).
bool loadQtGerman();

}  // namespace notenlotse
