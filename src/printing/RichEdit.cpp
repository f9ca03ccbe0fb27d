/*
 * Hides the widget on construction and hands its lines to printNoteList, whose EPrinter passes
 * through Print to the caller.
 */
#include "printing/RichEdit.h"

#include "desktop/Fonts.h"
#include "printing/NotePrinter.h"

namespace notenlotse {

TRichEdit::TRichEdit(QWidget* parent) : QWidget(parent) {
  setFont(terminalFont(8));
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Notenliste"));
  hide();
}

void TRichEdit::Print(const std::string& title) const { printNoteList(Lines, title); }

}  // namespace notenlotse
