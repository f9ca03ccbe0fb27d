// The help window and the two contact links.
#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include "helpers.h"
#include "midi/Addresses.h"
#include "test_table.h"

using namespace notenlotse;

// Takes the URLs the desktop would open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  // Each handler is found by the name of its slot, so open() has to stay a slot with that name and
  // a QUrl parameter. While a recorder lives, URLs of these three schemes reach it and no browser
  // or mail program starts.
  UrlRecorder() {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  // Without this the schemes would stay bound to a destroyed object, and failuresAreSilent()
  // counts on no handler being set.
  ~UrlRecorder() override {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

namespace {

// Runs `whileOpen` once the help window is up, from inside its modal loop;
// the window is closed afterwards whatever `whileOpen` did, so that a failed
// check cannot leave the test waiting in that loop.
void whileHelpOpen(TForm4& help, const std::function<void(TForm4&)>& whileOpen) {
  // Call this before the press that opens the window, since that press does not return until the
  // window has closed. `whileOpen` is copied into the lambda because the caller's function object
  // is gone by the time the timer fires; `help` is held by reference and must live on.
  QTimer::singleShot(0, &help, [&help, whileOpen] {
    // A failed QVERIFY simply returns from the lambda it stands in, so the closing is left to a
    // destructor, which runs on that path too. A window that `whileOpen` has already closed is
    // left alone.
    struct Closer {
      TForm4& help;
      ~Closer() {
        if (help.isVisible()) help.close();
      }
    } closer{help};
    QVERIFY(QTest::qWaitForWindowActive(&help));
    whileOpen(help);
  });
}

}  // namespace

// Tests that need the open window follow one pattern: hand the checks to whileHelpOpen(), then
// press Label16, which blocks in the modal loop while the checks run. The remaining tests read the
// form without opening it modally.
class HelpTest : public QObject {
  Q_OBJECT
 private slots:
  void contentIsMadeWhenFirstNeeded();
  void firstOpeningAndEnter();
  void mainWindowTakesNoInputMeanwhile();
  void laterOpeningsKeepPlaceScrollAndFocus();
  void helpText();
  void buttons();
  void mailen();
  void downloadSiteLabelOpensHomePage();
  void failuresAreSilent();
};

void HelpTest::contentIsMadeWhenFirstNeeded() {
  // Created at start-up, the window holds no text and no buttons until it is
  // shown or one of them is asked for.
  for (const bool byShowing : {true, false}) {
    // New windows for each pass, since content made in the first would spoil the check that the
    // second starts without any.
    gui::Windows w;
    TForm4& f = *w.form4;
    QVERIFY(!f.findChild<QPlainTextEdit*>());
    QVERIFY(!f.findChild<QPushButton*>());
    if (byShowing) {
      f.show();
      QVERIFY(QTest::qWaitForWindowExposed(&f));
      // Controls created while their parent is being shown do not become visible unless they are
      // shown as well, so each direct child is looked at.
      for (QWidget* control : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) QVERIFY(control->isVisible());
      f.hide();
    } else {
      // Reading the member is enough to have the content made, with the window still hidden.
      QCOMPARE(f.Button2->objectName(), QStringLiteral("Button2"));
    }
    // One text and two buttons also prove that the content was made once: the lookups in the next
    // lines reach it again and must not add a second set.
    QCOMPARE(f.findChildren<QPlainTextEdit*>().size(), 1);
    QCOMPARE(f.findChildren<QPushButton*>().size(), 2);
    // The member and the child found by its object name have to be the same widget.
    QCOMPARE(static_cast<QWidget*>(f.Memo1), f.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")));
  }
}

void HelpTest::firstOpeningAndEnter() {
  gui::Windows w;
  w.show();
  // A failed check inside the lambda leaves only the lambda, and the test body would carry on. The
  // flag is set after the checks, so testing it below shows that they were reached and passed.
  bool checked = false;
  whileHelpOpen(*w.form4, [&](TForm4& f) {
    QCOMPARE(QApplication::activeModalWidget(), &f);
    QCOMPARE(f.windowTitle(), QStringLiteral("Hilfe"));
    QCOMPARE(f.size(), QSize(501, 275));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(f.windowType(), Qt::Tool);
    const QRect screen = f.screen()->availableGeometry();
    // Centred give or take the caption bar's frame.
    QVERIFY(qAbs(f.geometry().center().x() - screen.center().x()) <= 3);
    QVERIFY(qAbs(f.geometry().center().y() - screen.center().y()) <= 3);
    // Retried because the focus may arrive a little after the window becomes active.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Button1));
    checked = true;
    // Return goes to whichever widget has the focus, here Button1, and has to close the window;
    // otherwise the Closer does it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  // This opening uses the right button, the later ones the left, so both are covered. The call
  // comes back once the help window is closed.
  gui::press(w.form1->Label16, Qt::RightButton);
  QVERIFY(checked);
  QVERIFY(!w.form4->isVisible());
}

void HelpTest::mainWindowTakesNoInputMeanwhile() {
  gui::Windows w;
  w.show();
  // Only a scripted chooser counts its runs; an unscripted one hands over to Qt's dialog before
  // the counter is raised, and the check for 0 would prove nothing.
  gui::ChooserScript& chooser = w.scriptChooser();
  whileHelpOpen(*w.form4, [&](TForm4& f) {
    // As the window system delivers it: to the phone face, under the help window.
    const QPoint open = w.form1->Label17->geometry().center();
    // The click goes to the QWindow, not to a widget, so that it passes through Qt's check for a
    // blocking modal window. Sent straight to Label17 it would skip that check.
    QTest::mouseClick(w.form1->windowHandle(), Qt::LeftButton, {}, open);
    QTest::mouseClick(w.form1->windowHandle(), Qt::LeftButton, {}, w.form1->Label18->geometry().center());
    // Label17 would have run the file chooser and Label18 would have closed the main window;
    // neither may have happened.
    QCOMPARE(chooser.runs, 0);
    QVERIFY(w.form1->isVisible());
    f.Button1->click();
  });
  gui::press(w.form1->Label16);
  QVERIFY(!w.form4->isVisible());
  QVERIFY(w.form1->isVisible());
}

void HelpTest::laterOpeningsKeepPlaceScrollAndFocus() {
  gui::Windows w;
  w.show();
  int scrolled = 0;
  whileHelpOpen(*w.form4, [&](TForm4& f) {
    QScrollBar* bar = f.Memo1->verticalScrollBar();
    // Guards the next step: with hardly any range to scroll, half of the maximum would be close to
    // the starting position and prove little.
    QVERIFY(bar->maximum() > 10);
    bar->setValue(bar->maximum() / 2);
    // The value is read back from the bar, as that is what the second opening has to show again.
    scrolled = bar->value();
    f.move(40, 30);
    f.Memo1->setFocus();
    f.close();  // as the caption bar's close box does
  });
  gui::press(w.form1->Label16);
  QVERIFY(!w.form4->isVisible());

  bool checked = false;
  whileHelpOpen(*w.form4, [&](TForm4& f) {
    // The second opening must not centre the window again but keep the place it was moved to.
    QCOMPARE(f.pos(), QPoint(40, 30));
    QCOMPARE(f.Memo1->verticalScrollBar()->value(), scrolled);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Memo1));
    // Enter in the text presses no button: no mail, the window stays.
    UrlRecorder desktop;
    // Return and Enter on the keypad are separate keys in Qt, so both are tried. The recorder
    // would catch a mail started through Button2, and the visible window rules out Button1.
    QTest::keyClick(f.Memo1, Qt::Key_Return);
    QTest::keyClick(f.Memo1, Qt::Key_Enter);
    QVERIFY(desktop.urls.isEmpty());
    QVERIFY(f.isVisible());
    checked = true;
    f.Button1->click();
  });
  gui::press(w.form1->Label16);
  QVERIFY(checked);
}

void HelpTest::helpText() {
  gui::Windows w;
  QPlainTextEdit* memo = w.form4->Memo1;
  QVERIFY(memo->isReadOnly());
  QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(memo->geometry(), QRect(0, 0, 501, 275));
  QCOMPARE(memo->document()->blockCount(), 90);
  QStringList l;
  // One text block is one line of the help text, whatever the wrapping on screen.
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) l << b.text();
  QCOMPARE(l, TForm4::helpLines());

  auto emptyAt = [&](std::initializer_list<int> lines) {
    for (int n : lines) QVERIFY2(l[n - 1].isEmpty(), qPrintable(QString::number(n)));
  };
  emptyAt({4, 7, 22, 23, 24, 53, 54, 55, 58, 63, 64, 65, 68, 70, 72, 74, 75, 78, 88, 90});
  QCOMPARE(l[4], QStringLiteral("ÜBERSICHT:"));
  QCOMPARE(l[5], QString(21, QLatin1Char('-')));
  for (int n = 8; n <= 21; ++n) QVERIFY2(!l[n - 1].isEmpty(), "the overview is one paragraph");
  const QString overview = l.mid(7, 14).join(QString());
  QVERIFY(overview.contains(QString::fromUtf8(kMidiSite.data(), kMidiSite.size())));
  // Ties the help text to the caption on the phone, so that changing one without the other fails.
  QVERIFY(overview.contains(w.form1->Label19->Caption()));
  // Lines 25 to 52, word for word, trailing blanks included.
  const QStringList verbatim = {
      QStringLiteral("EINGABE INS HANDY"),
      QStringLiteral("------------------------------------"),
      QString(),
      QStringLiteral("Es ist wichtig, dass die grün markierten Tasten zuerst gedrückt werden und dann erst die rote "),
      QStringLiteral("Notentaste. "),
      QStringLiteral("Diese rote Notentaste muß solange gedrückt gehalten werden, bis auf dem Handydisplay die "),
      QStringLiteral("entsprechende Notenlänge angezeigt wird. Diese steht in den Klammern z.B:"),
      QString(),
      QStringLiteral("Cis1(1/ 4)5"),
      QString(),
      QStringLiteral("Cis:Noten           1:Oktave         (1/4):Notendauer          5: Anzahl der eingegebenen Noten"),
      QString(),
      QString(),
      QString(),
      QStringLiteral("NEU IN VERSION 3.0:"),
      QStringLiteral("------------------------------------"),
      QString(),
      QStringLiteral("- Alle MIDI-Dateien der oben aufgeführten Spezifikation funktionieren"),
      QString(),
      QStringLiteral("-SKINS!: Befindet sich im Verzeichnis eine Datei mit dem Namen \"skin.bmp\", wird diese benutzt. Zum "),
      QStringLiteral("testen einfach Datei \"bsp.bmp\" in \"skin.bmp\" umbenennen. Skins können selber hergestellt werden, "),
      QStringLiteral("indem ein vorhandenes Bitmap bearbeitet wird. Der Hintergrund MUß weiß bleiben!!"),
      QString(),
      QStringLiteral("-Es kann mit den Pfeiltasten \"Rechts\" u. \"Links\" durch die Noten gescrollt werden. "),
      QString(),
      QStringLiteral("-Noten können gedruckt werden"),
      QString(),
      QStringLiteral("-MIDI-Datei kann zur Kontrolle abgespielt werden"),
  };
  QCOMPARE(l.mid(24, 28), verbatim);
  // The casing menu, found no other way: how it opens, and its entries by
  // the names they have in it.
  QCOMPARE(l[55], QStringLiteral("DAS MENÜ AM GEHÄUSE:"));
  QCOMPARE(l[56], QString(36, QLatin1Char('-')));
  for (int n = 59; n <= 62; ++n) QVERIFY2(!l[n - 1].isEmpty(), "the menu is one paragraph");
  const QString menu = l.mid(58, 4).join(QString());
  for (const char* how : {"Rechtsklick auf das Gehäuse", "Menütaste", "Umschalt+F10"})
    QVERIFY2(menu.contains(QString::fromUtf8(how)), how);
  // The names are taken from the live actions, so renaming a menu entry fails here until the help
  // text follows. The quotes around the name make sure the whole entry is matched.
  for (const QAction* entry : {w.form1->CasingMenu1->OpenAction, w.form1->CasingMenu1->PrepareAction,
                               w.form1->CasingMenu1->ListenAction, w.form1->CasingMenu1->CopyKeysAction,
                               w.form1->CasingMenu1->SavePdfAction})
    QVERIFY2(menu.contains(QLatin1Char('"') + entry->text() + QLatin1Char('"')), qPrintable(entry->text()));
  QCOMPARE(l[65], QStringLiteral("KONTAKT:"));
  QCOMPARE(l[66], QString(18, QLatin1Char('-')));
  QCOMPARE(l[68], QStringLiteral("Lob, Kritik, allgemeine Erfahrungsberichte, coole MIDI-Files etc. bitte an:"));
  QCOMPARE(l[70], w.form1->GoToWeb1->EMail);
  QCOMPARE(QStringLiteral("http://") + l[72], w.form1->GoToWeb1->Url);
  QCOMPARE(l[75], QStringLiteral("ZUM FREEWARE-GEDANKEN:"));
  QCOMPARE(l[76], QString(51, QLatin1Char('-')));
  for (int n = 79; n <= 87; ++n) QVERIFY2(!l[n - 1].isEmpty(), "nine lines of terms");
  // The terms grant what the package's licence grants, and no more is kept back.
  const QString terms = l.mid(78, 9).join(QString());
  for (const char* grant : {"freie Software", "benutzen, kopieren, weitergeben und verändern",
                            "GNU General Public License", "Version 3 der Lizenz oder (nach Wahl) jede spätere Version",
                            "OHNE JEDE GEWÄHRLEISTUNG"})
    QVERIFY2(terms.contains(QString::fromUtf8(grant)), grant);
  QVERIFY(!terms.contains(QStringLiteral("Freeware")));
  QCOMPARE(l[88], QStringLiteral("END OF FILE"));
}

void HelpTest::buttons() {
  gui::Windows w;
  TForm4& f = *w.form4;
  QCOMPARE(f.Button1->text(), QStringLiteral("Ok"));
  QCOMPARE(f.Button1->geometry(), QRect(445, 249, 39, 24));
  QCOMPARE(f.Button2->text(), QStringLiteral("Mailen"));
  QCOMPARE(f.Button2->geometry(), QRect(400, 248, 43, 25));
  QStringList tabOrder;
  QWidget* c = f.Button1;
  // The focus chain is a ring, so the walk ends when it is back at Button1. It also passes widgets
  // that Tab does not stop at, and those are left out by their focus policy.
  do {
    if (c->focusPolicy() & Qt::TabFocus) tabOrder << c->objectName();
    c = c->nextInFocusChain();
  } while (c != f.Button1);
  QCOMPARE(tabOrder, (QStringList{"Button1", "Memo1", "Button2"}));
  // QFontInfo reports the size of the face in use, not merely the size asked for.
  QCOMPARE(QFontInfo(f.Memo1->font()).pixelSize(), 11);
  for (QWidget* control : {static_cast<QWidget*>(f.Memo1), static_cast<QWidget*>(f.Button1),
                           static_cast<QWidget*>(f.Button2)})
    QVERIFY(!control->accessibleName().isEmpty());
}

void HelpTest::mailen() {
  gui::Windows w;
  w.show();
  // Has to exist before the button is clicked, or the mail link would go to the desktop.
  UrlRecorder desktop;
  whileHelpOpen(*w.form4, [&](TForm4& f) {
    f.Button2->click();
    QVERIFY(f.isVisible());  // the help window stays open
    f.Button1->click();
  });
  gui::press(w.form1->Label16);
  // Exactly one: neither opening nor closing the window may send a further URL.
  QCOMPARE(desktop.urls.size(), 1);
  const QUrl mail = desktop.urls.first();
  QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
  QCOMPARE(mail.path(), QString::fromUtf8(kMailAddress.data(), kMailAddress.size()));
  // The encoded form matters to mail programs: blanks have to be %20, since a plus sign would
  // appear as such in the subject, and the comma is %2C. The check after it decodes the subject
  // back to readable text.
  QCOMPARE(mail.toEncoded(),
           QByteArray("mailto:kontakt@notenlotse.example?subject=Fragen%2C%20Lob%20Kritik%20zu%20NOTENLOTSE"));
  QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
           QStringLiteral("Fragen, Lob Kritik zu NOTENLOTSE"));
}

void HelpTest::downloadSiteLabelOpensHomePage() {
  gui::Windows w;
  w.show();
  UrlRecorder desktop;
  // The middle button stands for a press other than the usual left one.
  gui::press(w.form1->Label19, Qt::MiddleButton);
  QCOMPARE(desktop.urls, QList<QUrl>{QUrl(QString::fromUtf8(kHomePageUrl.data(), kHomePageUrl.size()))});
  // The label opens the home page, not the site its caption names.
  QVERIFY(desktop.urls.first().host() != w.form1->Label19->Caption());
}

void HelpTest::failuresAreSilent() {
  // No handler on this platform: nothing opens, nothing is shown.
  gui::Windows w;
  w.show();
  gui::BoxRecorder& box = w.box;
  // Each call covers one message, and QtTest fails the test if the expected warning does not come.
  // That is why it is repeated before the second link.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
  QVERIFY(!w.form1->GoToWeb1->OpenUrl());
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
  QVERIFY(!w.form1->GoToWeb1->OpenEMail());
  // The same failure through the label on the phone; the error box must stay unused here as well.
  gui::press(w.form1->Label19);
  QVERIFY(box.texts.isEmpty());
}

// Defines the entry function for this class. The moc file is included after it because a class
// with Q_OBJECT is declared in a .cpp file.
NOTENLOTSE_TEST_ENTRY(HelpTest, tst_help)
#include "tst_help.moc"
