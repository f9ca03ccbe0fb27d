/*
 * Keeps the note list in a widget that hides itself on construction, and hands the lines to the
 * print module.
 */
#include "platform/RichEdit.h"

#include "platform/Fonts.h"
#include "platform/PrintModule.h"

namespace notenlotse {

TRichEdit::TRichEdit(QWidget* parent) : QWidget(parent) {
  setFont(terminalFont(8));
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Notenliste"));
  hide();
}

void TRichEdit::Print(const std::string& title) const { printing::print(Lines, title); }

}  // namespace notenlotse
