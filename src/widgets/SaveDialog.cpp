/*
 * Differs from the open dialog by the flag `Saving()` reports.
 */
#include "widgets/SaveDialog.h"

#include <utility>

namespace notenlotse {

TSaveDialog::TSaveDialog(QObject* owner, Chooser choose) : TOpenDialog(owner, std::move(choose)) { saving_ = true; }

}  // namespace notenlotse
