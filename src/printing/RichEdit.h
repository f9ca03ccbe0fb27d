#pragma once
// The hidden text control that holds the note list: never shown, it keeps
// the lines (in the window's "Terminal" look) and prints them.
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
