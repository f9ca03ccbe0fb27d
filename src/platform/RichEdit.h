#pragma once
// The hidden text control that holds the note list: never shown, it only
// keeps the lines and the font they are printed in.
#include <QWidget>
#include <string>

#include "midi/NoteList.h"

namespace notenlotse {

class TRichEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TRichEdit(QWidget* parent);

  NoteList Lines;

  // Prints every line as one job titled `title` on the default printer.
  void Print(const std::string& title) const;
};

}  // namespace notenlotse
