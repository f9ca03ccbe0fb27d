/*
 * Builds the help dialog's text, shows it in a read-only field with two buttons over its lower
 * edge, and runs the dialog modally. The constructor sets up only the bare window; makeContent
 * adds the children once, at the first showing or when a member such as Button1 is reached
 * earlier. ShowModal places the window, runs exec(), which comes back through setVisible, and
 * keeps the position for the next time.
 */
#include "Unit4.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <string_view>

#include "desktop/Fonts.h"
#include "midi/Addresses.h"
#include "widgets/GoToWeb.h"
#include "widgets/Label.h"


namespace {

// Each element becomes one line of the help text, an empty string a blank one. The loop in
// helpLines takes the length from the array, so lines can be added or removed here alone. The
// umlauts must arrive as UTF-8, because the loop decodes them with fromUtf8.
const char* const kInputSection[] = {
    "EINGABE INS HANDY",
    "------------------------------------",
    "",
    "Es ist wichtig, dass die grün markierten Tasten zuerst gedrückt werden und dann erst die rote ",
    "Notentaste. ",
    "Diese rote Notentaste muß solange gedrückt gehalten werden, bis auf dem Handydisplay die ",
    "entsprechende Notenlänge angezeigt wird. Diese steht in den Klammern z.B:",
    "",
    "Cis1(1/ 4)5",
    "",
    "Cis:Noten           1:Oktave         (1/4):Notendauer          5: Anzahl der eingegebenen Noten",
    "",
    "",
    "",
    "NEU IN VERSION 3.0:",
    "------------------------------------",
    "",
    "- Alle MIDI-Dateien der oben aufgeführten Spezifikation funktionieren",
    "",
    "-SKINS!: Befindet sich im Verzeichnis eine Datei mit dem Namen \"skin.bmp\", wird diese benutzt. Zum ",
    "testen einfach Datei \"bsp.bmp\" in \"skin.bmp\" umbenennen. Skins können selber hergestellt werden, ",
    "indem ein vorhandenes Bitmap bearbeitet wird. Der Hintergrund MUß weiß bleiben!!",
    "",
    "-Es kann mit den Pfeiltasten \"Rechts\" u. \"Links\" durch die Noten gescrollt werden. ",
    "",
    "-Noten können gedruckt werden",
    "",
    "-MIDI-Datei kann zur Kontrolle abgespielt werden",
};

}  // namespace

// Assembles the list afresh at each call and needs no window, being static. The pieces of a long
// sentence are separate elements, so makeContent's join breaks the line after each of them.
QStringList TForm4::helpLines() {
  using namespace notenlotse;
  const QString site = str(kMidiSite);
  QStringList l;
  l << QStringLiteral("NOTENLOTSE Version 3.3")
    << QStringLiteral("Der Lotse durch den Melodie-Editor des Siemens C25")
    << QStringLiteral("Freeware")
    << QString();
  // 21 dashes stand under the 10 characters of this heading. The counts are set by hand and do not
  // follow a changed heading.
  l << QStringLiteral("ÜBERSICHT:") << QString(21, QLatin1Char('-')) << QString();
  l << QStringLiteral("Das Siemens C25 (Dualband) hat einen Editor, mit dem man sich eigene Klingeltöne ")
    << QStringLiteral("zusammenstellen kann. Anders als manche Nokia-Handys kann es aber keine Melodie aus ")
    << QStringLiteral("einer MIDI-Datei übernehmen, und die Noten nach Gehör herauszusuchen ist eine ")
    << QStringLiteral("mühsame Sache. Dabei gibt es unter %1 jede Menge Stücke im MIDI-Format ").arg(site)
    << QStringLiteral("zum kostenlosen Herunterladen. Hier hilft der NOTENLOTSE: Er liest eine solche ")
    << QStringLiteral("MIDI-Datei und zeigt ihre Noten in der Schreibweise des C25 an, also Note, Oktave ")
    << QStringLiteral("und Notenlänge, z.B. Cis1(1/4). Das klappt mit jeder MIDI-Datei, die nur eine ")
    << QStringLiteral("Spur und ein Instrument enthält, also eine einstimmige Melodie. Weil die ")
    << QStringLiteral("Bedienungsanleitung des Handys leider nicht verrät, wie man Noten eingibt, zeigt ")
    << QStringLiteral("der NOTENLOTSE zu jeder Note auch gleich die Tasten, die zu drücken sind: grün ")
    << QStringLiteral("markiert die Halbton- und die Oktaventaste, rot die Notentaste. Mit \"<\" und \">\" ")
    << QStringLiteral("oder mit den Pfeiltasten geht es von Note zu Note, \"Öffne...\" lädt eine ")
    << QStringLiteral("MIDI-Datei, \"Play\" spielt sie zur Kontrolle ab und \"Print\" druckt die Noten ")
    << QStringLiteral("aus.");
  l << QString() << QString() << QString();
  for (const char* line : kInputSection) l << QString::fromUtf8(line);
  l << QString() << QString() << QString();
  // What the phone's face has no key for is in the casing's menu; without
  // these lines no one would look for it.
  l << QStringLiteral("DAS MENÜ AM GEHÄUSE:") << QString(36, QLatin1Char('-')) << QString();
  l << QStringLiteral("Ein Rechtsklick auf das Gehäuse, die Menütaste oder Umschalt+F10 öffnet ein Menü. ")
    << QStringLiteral("Dort gibt es \"MIDI-Datei öffnen…\", \"Melodie vorbereiten…\" (aus einer MIDI-Datei mit ")
    << QStringLiteral("mehreren Stimmen eine Melodie fürs Handy machen: Stimme wählen, anhören, speichern), ")
    << QStringLiteral("\"Notenliste anhören\", \"Tastenfolge kopieren\" und \"Notenliste als PDF speichern…\".");
  l << QString() << QString() << QString();
  l << QStringLiteral("KONTAKT:") << QString(18, QLatin1Char('-')) << QString();
  l << QStringLiteral("Lob, Kritik, allgemeine Erfahrungsberichte, coole MIDI-Files etc. bitte an:")
    << QString() << str(kMailAddress) << QString() << str(kHomePage);
  l << QString() << QString();
  l << QStringLiteral("ZUM FREEWARE-GEDANKEN:") << QString(51, QLatin1Char('-')) << QString();
  l << QStringLiteral("Der NOTENLOTSE ist freie Software: Jeder darf ihn benutzen, kopieren, weitergeben ")
    << QStringLiteral("und verändern, und zwar nach den Bedingungen der GNU General Public License (GPL), ")
    << QStringLiteral("wie sie die Free Software Foundation veröffentlicht, Version 3 der Lizenz oder ")
    << QStringLiteral("(nach Wahl) jede spätere Version. ")
    << QStringLiteral("Wer ihn weitergibt, ob verändert oder nicht, muss den Empfängern dieselben Rechte ")
    << QStringLiteral("lassen und ihnen den Quelltext zugänglich machen. Den Wortlaut der Lizenz gibt es ")
    << QStringLiteral("unter https://www.gnu.org/licenses/gpl-3.0.html. ")
    << QStringLiteral("Der NOTENLOTSE kommt OHNE JEDE GEWÄHRLEISTUNG, soweit das Gesetz es zulässt: ")
    << QStringLiteral("Die Benutzung geschieht auf eigene Gefahr. Viel Spaß beim Komponieren!");
  l << QString();
  l << QStringLiteral("END OF FILE") << QString();
  return l;
}

// Makes no children, which keeps start-up short of the text and the buttons until they are needed.
// Children made later still inherit the font set here.
TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Hilfe"));
  // makeContent places its children by fixed coordinates within these 501 x 275 pixels, so both
  // must change together.
  setFixedSize(501, 275);
  setFont(notenlotse::pixelFont(QStringLiteral("MS Sans Serif"), 11));
}

// Also the maker behind Memo1, Button1, Button2 and GoToWeb1, so it can run before the window is
// first shown.
void TForm4::makeContent() {
  if (contentMade_) return;
  // Set before the first member is touched, so that a maker called during the build returns at
  // once instead of starting a second one.
  contentMade_ = true;
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(0, 0, 501, 275);
  Memo1->setReadOnly(true);
  // Has to follow setReadOnly, which replaces the interaction flags with its own.
  Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette memoColours = Memo1->palette();
  // Gives the text the background of a button instead of the white of an input field.
  memoColours.setColor(QPalette::Base, memoColours.color(QPalette::Button));
  Memo1->setPalette(memoColours);
  Memo1->setPlainText(helpLines().join(QLatin1Char('\n')));
  Memo1->setAccessibleName(QStringLiteral("Hilfetext"));
  // Enter in the text must not reach the dialog's default button (it could
  // start the mail program); a focused button still takes Enter itself.
  Memo1->installEventFilter(this);

  // The buttons lie over the text field, which fills the window; being made after it, they stack
  // above it. This one ends at x = 445 + 39 = 484, leaving 17 pixels at the right for the scroll
  // bar.
  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(445, 249, 39, 24);
  Button1->setAccessibleName(QStringLiteral("Ok"));
  Button2 = new QPushButton(QStringLiteral("Mailen"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(400, 248, 43, 25);
  Button2->setAccessibleName(QStringLiteral("Mailen"));
  GoToWeb1 = new notenlotse::TGoToWeb(this);
  GoToWeb1->setObjectName(QStringLiteral("GoToWeb1"));
  GoToWeb1->EMail = notenlotse::str(notenlotse::kMailAddress);
  GoToWeb1->EMailSubject = notenlotse::str(notenlotse::kMailSubject);

  // Tab goes from "Ok" to the text and then to "Mailen", unlike the order of creation.
  setTabOrder(Button1, Memo1);
  setTabOrder(Memo1, Button2);
  connect(Button1.get(), &QPushButton::clicked, this, &TForm4::Button1Click);
  connect(Button2.get(), &QPushButton::clicked, this, &TForm4::Button2Click);
}

void TForm4::setVisible(bool visible) {
  // Before the window's own showing, so that the content shows with it.
  if (visible) makeContent();
  // Hiding must be passed on too: QDialog ends the event loop of exec() there.
  QDialog::setVisible(visible);
}

// Swallows both Enter keys, the main one and the keypad's, when they are pressed in the text.
// Scrolling keys and other events take their usual way.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Closing only hides the dialog, so its content and lastPos_ remain for the next ShowModal.
void TForm4::Button1Click() { close(); }

void TForm4::Button2Click() { GoToWeb1->OpenEMail(); }

int TForm4::ShowModal() {
  // A dialog centres itself at every showing unless told where to go; the
  // help window comes back where it was left.
  if (shownBefore_) {
    move(lastPos_);
  } else {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // With 1920 x 1040 pixels available from (0, 0), the centres are (959, 519) and (250, 137),
      // so the window goes to (709, 382). Without a screen, QDialog chooses the place.
      move(screen->availableGeometry().center() - rect().center());
    }
    // Reaching Button1 builds the content if need be, so focus can be set before exec() shows the
    // window. Later showings leave the focus alone.
    Button1->setFocus();
    shownBefore_ = true;
  }
  const int result = exec();
  // Read after the loop has ended, so it includes any dragging by the user. pos() and move() both
  // count the window frame, so the two agree.
  lastPos_ = pos();
  return result;
}
