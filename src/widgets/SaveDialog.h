#pragma once
// The file-save dialog: TOpenDialog for a file to write, asking before it
// replaces one.
#include "widgets/OpenDialog.h"

namespace notenlotse {

class TSaveDialog : public TOpenDialog {
  Q_OBJECT
 public:
  explicit TSaveDialog(QObject* owner, Chooser choose = {});
};

}  // namespace notenlotse
