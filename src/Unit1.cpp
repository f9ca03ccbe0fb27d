/*
 * Builds a window of fixed size from pictures and labels and steps through the notes of a MIDI
 * file on it. Opening a file reads it into song_, its notes go to listbox1, and NoteIndex and
 * view_ then hold the current entry and what the display, keypad and bar show for it. Mouse
 * presses, arrow keys and the timer report to pacer_, and runSteps carries out the steps that are
 * due. The preview lays its own view, sounding_, over view_ without changing it. A melody saved by
 * the preparation dialog comes back through the same opening path.
 */
#include "Unit1.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <stdexcept>

#include "PrepareDialog.h"
#include "desktop/Fonts.h"
#include "guidance/KeyPressList.h"
#include "guidance/Keypad.h"
#include "melody/Melody.h"
#include "midi/Addresses.h"
#include "midi/NoteList.h"
#include "printing/KeySheet.h"
#include "printing/NotePrinter.h"
#include "skin/FacePicture.h"
#include "skin/SkinFolder.h"
#include "sound/PressPlay.h"
#include "sound/Tones.h"
#include "widgets/ExceptionBox.h"
#include "widgets/FileDrop.h"
#include "widgets/QtStepTimer.h"

using namespace notenlotse;

namespace {

const QColor clTeal(0, 128, 128);
const QColor clWhite(255, 255, 255);
const QColor clYellow(255, 255, 0);
const QColor clRed(255, 0, 0);

// keyCode turns Qt's keys into these numbers and FormKeyDown compares against them, so both must
// use the same constants. Up and down get codes too, but FormKeyDown returns on them without a
// step.
constexpr std::uint16_t vkLeft = 37;
constexpr std::uint16_t vkRight = 39;

// makeLabel turns the layout into three flags: Auto sets auto-size alone, Centred sets centring
// alone, CentredWrapped sets centring and word wrap, and Fixed sets none, so that the label keeps
// the rectangle it was given.
enum class TextLayout { Auto, Fixed, Centred, CentredWrapped };

struct LabelLook {
  QRect rect;
  QString caption;
  int fontHeight;
  QColor colour;
  bool bold;
  TextLayout layout;
  QString hint;  // empty: no tooltip
  bool visible;
};

// The caption is set after the font, wrapping and auto-size, so that whatever the label works out
// from its text already rests on the final look.
TLabel* makeLabel(QWidget* form, const char* name, const LabelLook& look) {
  auto* label = new TLabel(form);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(look.rect);
  label->setLabelFont(pixelFont(QStringLiteral("Times New Roman"), look.fontHeight, look.bold));
  label->setFontColor(look.colour);
  label->setHint(look.hint);
  label->setCentred(look.layout == TextLayout::Centred || look.layout == TextLayout::CentredWrapped);
  label->setWordWrap(look.layout == TextLayout::CentredWrapped);
  label->setAutoSize(look.layout == TextLayout::Auto);
  label->setCaption(look.caption);
  label->setVisible(look.visible);
  return label;
}

TImage* makeImage(QWidget* form, const char* name, const QRect& rect, const QString& hint) {
  auto* image = new TImage(form);
  image->setObjectName(QLatin1String(name));
  image->setGeometry(rect);
  image->setHint(hint);
  return image;
}

// The window system's code for the keys the window acts on; 0 for the rest.
std::uint16_t keyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return 40;
    default: return 0;
  }
}

// A file beyond any song's size is turned down unread: a huge one would hold
// up the window for seconds or minutes. What isn't a regular file, or
// doesn't exist, takes the scan's own way.
void refuseHugeFile(const melody::OpenSong& song) {
  // What is thrown here is caught in openChosen and shown as the open's error; the size words come
  // from the reader, so the limit is kept in one place.
  if (!song.read().tooLarge()) return;
  throw std::runtime_error("Die Datei „" + song.path() + "“ " + song.read().tooLargeWords() +
                           " und wird nicht geöffnet; " + melody::noSongIsLarger());
}

}  // namespace

// An absent timer or error presenter is replaced by the real one, so the rest of the class can use
// both unchecked; showHelp_ may stay empty and is tested before its call. parts.audio is copied
// here, not moved, because two players below still need it.
TForm1::TForm1(const QString& exeFolder, TForm1Parts parts)
    : pacer_(std::move(parts.clock)),
      stepTimer_(parts.stepTimer ? std::move(parts.stepTimer) : std::make_unique<QtStepTimer>()),
      presentError_(parts.presentError ? std::move(parts.presentError) : ExceptionPresenter(showErrorBox)),
      showHelp_(std::move(parts.showHelp)),
      audio_(parts.audio),
      exeFolder_(exeFolder) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Notenlotse"));
  setAccessibleName(QStringLiteral("Notenlotse"));
  setFixedSize(160, 473);
  setFont(pixelFont(QStringLiteral("Times New Roman"), 12));
  setFocusPolicy(Qt::StrongFocus);
  setWindowIcon(programIcon());
  const QColor windowText = palette().color(QPalette::WindowText);
  const QString noteHint = QStringLiteral("Fügt Note ein");

  // Kept as a member because the two file dialogs made here and the later preparation dialogs are
  // all given the same chooser.
  choose_ = std::move(parts.choose);
  OpenDialog1 = new TOpenDialog(this, choose_);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->Filter = QStringLiteral("Midi-Dateien|*.mid;*.midi;*.kar");
  OpenDialog1->DefaultExt = QStringLiteral("mid");

  // Bottom first: a control made later lies above the ones before it.
  CoolForm1 = new TCoolForm(this);
  CoolForm1->setObjectName(QStringLiteral("CoolForm1"));
  CoolForm1->setHint(QStringLiteral("Plastikgehäuse"));
  CoolForm1->Picture.Assign(builtInFace(devicePixelRatioF()));
  Image3 = makeImage(this, "Image3", {24, 184, 105, 65}, QStringLiteral("Liquid Crystal Display (LCD-Display)"));
  // Makes a white keypad label. Without a hint of its own a key gets the "Fügt Note ein" one, so
  // the note keys pass four arguments, while "p", "*" and "#" must spell out height and weight to
  // reach the hint.
  const auto key = [&](const char* name, QRect r, const char* caption, TextLayout layout, int height = 12,
                       bool bold = true, const QString& hint = QString()) {
    return makeLabel(this, name, {r, QString::fromUtf8(caption), height, clWhite, bold, layout,
                                  hint.isEmpty() ? noteHint : hint, true});
  };
  Label2 = key("Label2", {32, 338, 15, 15}, "C1", TextLayout::Auto);
  Label3 = key("Label3", {72, 339, 15, 15}, "D1", TextLayout::Auto);
  Label4 = key("Label4", {113, 338, 13, 15}, "E1", TextLayout::Auto);
  Label5 = key("Label5", {33, 364, 13, 15}, "F1", TextLayout::Auto);
  Label6 = key("Label6", {71, 365, 15, 15}, "G1", TextLayout::Auto);
  Label7 = key("Label7", {112, 363, 14, 15}, "A1", TextLayout::Auto);
  Label8 = key("Label8", {32, 389, 16, 18}, "H1", TextLayout::Fixed);
  Label10 = key("Label10", {116, 387, 6, 15}, "p", TextLayout::Auto, 12, true, QStringLiteral("Fügt Pause ein"));
  Label11 = key("Label11", {37, 413, 9, 21}, "*", TextLayout::Auto, 19, false,
                QStringLiteral("Erhöht um einen Halbtonschritt"));
  Label12 = key("Label12", {105, 413, 25, 13}, "#", TextLayout::Centred, 12, true, QStringLiteral("Stellt Oktave ein"));
  // Made invisible, like Label14, play and Label9 below, until scanChosen shows them. FormKeyDown
  // reads this label's visibility as the sign that a file has been opened.
  Label13 = makeLabel(this, "Label13", {{47, 294, 19, 28}, "<", 29, clYellow, true, TextLayout::Centred,
                                        QStringLiteral("Vorherige Note"), false});
  Label14 = makeLabel(this, "Label14", {{92, 294, 22, 26}, ">", 29, clYellow, true, TextLayout::Centred,
                                        QStringLiteral("Nächste Note"), false});
  Label15 = makeLabel(this, "Label15", {{31, 221, 97, 24}, "0", 12, windowText, false, TextLayout::Centred,
                                        QStringLiteral("Aktuelle Note, die einzugeben ist"), true});
  Label16 = makeLabel(this, "Label16", {{76, 390, 6, 15}, "?", 12, clYellow, true, TextLayout::Auto,
                                        QStringLiteral("Zeigt Hilfe an"), true});
  Label17 = makeLabel(this, "Label17", {{38, 273, 36, 14}, QStringLiteral("Öffne..."), 11, clYellow, false,
                                        TextLayout::Auto, QStringLiteral("Öffnet Midi-Datei"), true});
  Label17->setShowHint(false);
  Label18 = makeLabel(this, "Label18", {{120, 438, 21, 15}, "Exit", 12, clRed, true, TextLayout::Auto,
                                        QStringLiteral("Beendet das Programm"), true});
  Image1 = makeImage(this, "Image1", {32, 0, 17, 89}, QStringLiteral("Hertzscher Dipol (Antenne)"));
  Image2 = makeImage(this, "Image2", {56, 96, 49, 49}, QStringLiteral("Hörmuschel"));
  Image4 = makeImage(this, "Image4", {56, 168, 49, 17}, QStringLiteral("SIEMENS... DER Hersteller überhaupt!"));
  Label1 = makeLabel(this, "Label1", {{43, 189, 73, 36}, QStringLiteral("Notenlotse Version 3.3"), 11, windowText,
                                      false, TextLayout::CentredWrapped, QString(), true});
  Label19 = makeLabel(this, "Label19", {{15, 437, 80, 15}, str(kMidiSite), 12, clYellow, false, TextLayout::Auto,
                                        QString(), true});
  MediaPlayer1 = std::make_unique<TMediaPlayer>(parts.audio);
  play = makeLabel(this, "play", {{102, 274, 21, 14}, QStringLiteral("Play"), 11, clYellow, false, TextLayout::Auto,
                                  QString(), false});
  Label9 = makeLabel(this, "Label9", {{70, 417, 20, 9}, QStringLiteral("Print"), 9, clYellow, false,
                                      TextLayout::Centred, QStringLiteral("Druckt die Noten aus"), false});
  listbox1 = new TRichEdit(this);
  listbox1->setObjectName(QStringLiteral("listbox1"));
  listbox1->setGeometry(0, 0, 153, 33);
  bar = new TProgressBar(this);
  bar->setObjectName(QStringLiteral("bar"));
  bar->setGeometry(31, 236, 94, 9);
  bar->setAccessibleName(QStringLiteral("Zeigt die Position im Lied an"));
  bar->raise();

  GoToWeb1 = new TGoToWeb(this);
  GoToWeb1->setObjectName(QStringLiteral("GoToWeb1"));
  GoToWeb1->Url = str(kHomePageUrl);
  GoToWeb1->EMail = str(kMailAddress);
  GoToWeb1->EMailSubject = str(kMailSubject);
  GoToWeb1->BrowserState = TBrowserState::gwMaximized;

  // Turns a member handler into a mouse callback that runs inside runHandler with the window's
  // error presenter, since an exception must not travel through Qt's event loop. A handler
  // assigned without it would lose that protection.
  const auto bind = [this](auto handler) -> TMouseEvent {
    return [this, handler](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
      runHandler([&] { (this->*handler)(s, b, m, x, y); }, presentError_);
    };
  };
  Label17->OnMouseDown = bind(&TForm1::Label17MouseDown);
  Label18->OnMouseDown = bind(&TForm1::Label18MouseDown);
  Label14->OnMouseDown = bind(&TForm1::Label14MouseDown);
  Label13->OnMouseDown = bind(&TForm1::Label13MouseDown);
  Label19->OnMouseDown = bind(&TForm1::Label19MouseDown);
  Label16->OnMouseDown = bind(&TForm1::Label16MouseDown);
  play->OnMouseDown = bind(&TForm1::playMouseDown);
  Label9->OnMouseDown = bind(&TForm1::Label9MouseDown);
  Label14->OnMouseUp = bind(&TForm1::Label14MouseUp);
  Label13->OnMouseUp = bind(&TForm1::Label13MouseUp);

  SaveDialog1 = new TSaveDialog(this, choose_);
  SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog1->Filter = QStringLiteral("PDF-Dateien|*.pdf");
  SaveDialog1->DefaultExt = QStringLiteral("pdf");
  // The constructor's last use of parts.audio, hence the move. MediaPlayer1 took a copy above, and
  // audio_ keeps one for the voice players of the preparation dialogs.
  TonePlayer1 = std::make_unique<TTonePlayer>(std::move(parts.audio));
  connect(TonePlayer1.get(), &TTonePlayer::entryStarted, this, [this](int entry) { showSoundingEntry(entry); });
  connect(TonePlayer1.get(), &TTonePlayer::stopped, this, [this] {
    // sounding_ is empty when the preview never got as far as showing an entry; the display is
    // then left alone. Otherwise it is cleared before the current entry is painted again.
    if (!sounding_) return;
    sounding_.reset();
    showGuidance(view_);
  });
  QuestionBox1 = new TQuestionBox(this, std::move(parts.ask));
  ConfirmTimer1 = new QTimer(this);
  ConfirmTimer1->setObjectName(QStringLiteral("ConfirmTimer1"));
  ConfirmTimer1->setSingleShot(true);
  ConfirmTimer1->setInterval(3000);
  // After three seconds the confirmation gives way to the note it covered: the sounding entry
  // while the preview has one on show, else the current entry.
  connect(ConfirmTimer1, &QTimer::timeout, this,
          [this] { Label15->setCaption(str(sounding_ ? sounding_->display : view_.display)); });
  // The menu's state callback reads listbox1, TonePlayer1 and the current song, and
  // makeMenuEntries updates the menu at once, so this has to come after those are made.
  makeMenuEntries();
  setAcceptDrops(true);

  // Closes the loop of the repeat: runSteps starts the timer for the next due step, and its expiry
  // calls runSteps again.
  stepTimer_->expired = [this] { runSteps(); };

  // Run as a handler, so that an outline or skin that fails to load is reported and the window
  // still comes up.
  runHandler([this] { FormCreate(this); }, presentError_);
}

TForm1::~TForm1() = default;

// Does not return null. Once a file has been opened all callers share the one object in song_;
// before that each call builds a new one, which lives no longer than the pointer returned here.
std::shared_ptr<const melody::OpenSong> TForm1::currentSong() const {
  // Nothing opened yet: what the chooser holds, read as any open reads it.
  return song_ ? song_ : std::make_shared<const melody::OpenSong>(OpenDialog1->Path());
}

void TForm1::FormCreate(QObject*) {
  NoteIndex = 0;
  // applicationDirPath has no slash at its end, so one is added; a folder handed to the
  // constructor is taken as it stands and has to bring its own.
  const QString exe = exeFolder_.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : exeFolder_;
  CoolForm1->LoadMaskFile(notenlotse::outlineFile(exe));
  const QString skin = notenlotse::skinFolder(exe) + QStringLiteral("skin.bmp");
  // Without a skin.bmp the built-in face assigned in the constructor stays.
  if (QFileInfo(skin).isFile()) CoolForm1->Picture.LoadFromFile(skin);
}

void TForm1::Label17MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (!OpenDialog1->Execute()) return;
  openChosen();
}

void TForm1::openFile(const std::string& path) {
  // scanChosen reads the path from the open dialog, so a file that didn't come from the chooser is
  // entered there first. The PDF's proposed name and the start of the preparation's chooser follow
  // from it too.
  OpenDialog1->SetPath(path);
  openChosen();
}

// Waits for the event loop's next turn, so a start-up file opens once the loop runs. The call
// brings its own runHandler because no handler of the window is around it by then, and having the
// window as context drops it if the window is gone.
void TForm1::openFileLater(const std::string& path) {
  QTimer::singleShot(0, this, [this, path] { runHandler([&] { openFile(path); }, presentError_); });
}

// A failed scan doesn't end the opening: its error is held until scanChosen has unwound, then
// shown, and the preparation may still be offered for a file the scan couldn't take.
void TForm1::openChosen() {
  std::exception_ptr error;
  try {
    scanChosen();
  } catch (...) {
    error = std::current_exception();
  }
  // The open's own box first; the question comes after it.
  ShowException(error, presentError_);
  offerPreparation();
}

void TForm1::offerPreparation() {
  // The song asked about, whatever opens while the question is up.
  const std::shared_ptr<const melody::OpenSong> song = song_;
  if (!song) return;
  std::optional<melody::OpenAdvice> advice;
  try {
    advice = song->advice();
  } catch (const std::exception&) {
    // The file is open as the scan read it; a failing check only costs the offer.
    return;
  }
  // Without advice nothing is asked; the question comes up for songs the check has something to
  // say about.
  if (!advice || !QuestionBox1->Ask(str(advice->question), QStringLiteral("Melodie vorbereiten…"),
                                    QStringLiteral("Nein")))
    return;
  prepareMelodyFrom(song);
}

// The order matters: the size is checked before the preview or the list is touched, the preview
// stops while its list is still there, and the scan's error is thrown after everything it did read
// is on show.
void TForm1::scanChosen() {
  // The one read of the file: the scan, the strict read and the question
  // below, Play, the preview and the sheet all take these bytes.
  song_ = std::make_shared<const melody::OpenSong>(OpenDialog1->Path(), converter_);
  refuseHugeFile(*song_);
  // The preview belongs to the list it was made from.
  TonePlayer1->Stop();
  // The menu follows the list, however far the scan got.
  struct MenuUpdate {
    TForm1* form;
    // As a destructor it also runs on the early return and when an error is thrown, and always
    // after NoteIndex has been set, which the offer of the next part depends on.
    ~MenuUpdate() { form->updateMenu(); }
  } menuUpdate{this};
  // Taken over even when the scan broke off: the notes up to the error can be stepped through,
  // played and printed, and so the labels below appear before the rethrow.
  listbox1->Lines = song_->notes();
  view_.barPosition = 0;
  bar->setPosition(0);
  Label13->Show();
  Label14->Show();
  play->Show();
  Label9->Show();
  // Once the division has been read the position goes back to the start, even if the scan failed
  // later on.
  if (song_->divisionRead()) NoteIndex = 0;
  if (song_->scanError()) std::rethrow_exception(song_->scanError());
  // With no line beyond the header there is no entry 0 for the display and the keys to show.
  if (listbox1->Lines.count() <= kHeaderLines) return;
  NoteIndex = 0;
  view_.display = entryDisplayText(listbox1->Lines, 0);
  Label15->setCaption(str(view_.display));
  ShowKeys();
}

// close() leads to closeEvent, where the preview, the pacer and the timer are stopped.
void TForm1::Label18MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { close(); }

// The press is only noted by the pacer; runSteps then takes the step that is due and sets the
// timer for a repeat while the button stays down.
void TForm1::Label14MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  pacer_.onButtonDown(StepDirection::Next);
  runSteps();
}

void TForm1::Label13MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  pacer_.onButtonDown(StepDirection::Prev);
  runSteps();
}

// runSteps follows the release as well, because it is what stops or resets the timer once the
// pacer's state has changed.
void TForm1::Label14MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  pacer_.onButtonUp();
  runSteps();
}

void TForm1::Label13MouseUp(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  pacer_.onButtonUp();
  runSteps();
}

void TForm1::Label19MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GoToWeb1->OpenUrl(); }

void TForm1::Label16MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  if (showHelp_) showHelp_();
}

void TForm1::playMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  // The preview is silenced first, so that the song and the preview don't sound together;
  // listenToNoteList does the reverse.
  TonePlayer1->Stop();
  pressPlay(*MediaPlayer1, *currentSong(),
            [this](const char* caption) { play->setCaption(QString::fromUtf8(caption)); });
}

void TForm1::Label9MouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  listbox1->Print(currentSong()->path());
}

void TForm1::FormKeyDown(QObject*, std::uint16_t& Key, Qt::KeyboardModifiers) {
  // Arrow keys do nothing before the first file has been opened.
  if (!Label13->Visible()) return;
  Label1->Refresh();
  if (Key == vkRight) {
    pacer_.onArrowKey(StepDirection::Next, keyAutoRepeat_);
  } else if (Key == vkLeft) {
    pacer_.onArrowKey(StepDirection::Prev, keyAutoRepeat_);
  } else {
    return;
  }
  runSteps();
}

void TForm1::ShowKeys() {
  try {
    // The namespace is needed: the bare name would find this member, not the free function that
    // fills the keys.
    notenlotse::ShowKeys(listbox1->Lines, NoteIndex, view_.keys);
  } catch (...) {
    // The keys keep what the entries before the failing one set.
    showKeyFaces();
    throw;
  }
  showKeyFaces();
}

void TForm1::NextNote() { step(notenlotse::NextNote); }

void TForm1::PrevNote() { step(notenlotse::PrevNote); }

// Shared by both directions. The stepper changes NoteIndex and view_ together and reports whether
// it moved; if it didn't, nothing is painted again, which also leaves a sounding entry or a
// confirmation on the display.
void TForm1::step(bool (*stepper)(const NoteList&, std::int32_t&, GuidanceView&)) {
  bool moved = false;
  try {
    moved = stepper(listbox1->Lines, NoteIndex, view_);
  } catch (...) {
    // The entry moved to is on the display before the error is shown.
    showView();
    throw;
  }
  if (!moved) return;
  showView();
  Label1->Refresh();
}

void TForm1::showKeyFaces() { showKeyFaces(view_.keys); }

void TForm1::showKeyFaces(const Keypad& keys) {
  // The position in this array is the key's number in the Key enum, so the order must follow the
  // enum: number 6 is Label8 and number 7 is Label10. Label9 is absent because it is the "Print"
  // label and not a key.
  TLabel* const labels[kKeyCount] = {Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label10, Label11, Label12};
  for (Key k : kAllKeys) {
    TLabel* label = labels[static_cast<int>(k)];
    label->setCaption(str(keys[k].caption));
    label->setFontColor(QColor::fromRgb(rgb(keys[k].colour)));
  }
}

// A step shows its entry, even while the preview sounds another.
void TForm1::showView() { showGuidance(view_); }

// The one place that paints a whole view, whether the current entry's or the sounding one's. It
// ends a running confirmation, since its text is overwritten here.
void TForm1::showGuidance(const GuidanceView& view) {
  ConfirmTimer1->stop();
  Label15->setCaption(str(view.display));
  showKeyFaces(view.keys);
  // The maximum goes first: coming from a list of 10 entries, position 30 of 50 would lie outside
  // the old range.
  bar->setMax(view.barMax);
  bar->setPosition(view.barPosition);
}

void TForm1::showSoundingEntry(int entry) {
  // Valid entries run from 0 to the count less one; a number outside the present list is ignored.
  if (entry < 0 || entry >= entryCount(listbox1->Lines)) return;
  // As a step to this entry would show it, from the view of the current one.
  GuidanceView view = view_;
  view.display = entryDisplayText(listbox1->Lines, entry);
  view.barMax = entryCount(listbox1->Lines);
  view.barPosition = entry;
  try {
    notenlotse::ShowKeys(listbox1->Lines, entry, view.keys);
  } catch (const std::exception&) {
    // The keys as far as the guidance could take them; no box for a sound.
  }
  // Remembered so that an expiring confirmation returns to this entry and the player's stop knows
  // there is a view to take back. NoteIndex and view_ stay untouched, so stepping goes on from
  // where the user was.
  sounding_ = view;
  showGuidance(view);
}

// Writes over the display label but not over view_, so the note can be restored. Starting the
// timer again while it runs gives a second confirmation its full three seconds.
void TForm1::confirm(const QString& text) {
  Label15->setCaption(text);
  ConfirmTimer1->start();
}

// Carries out the steps the pacer finds due and sets the timer to the wait it returns; no wait
// means no repeat is going on and the timer stops. Whatever changes the pacer calls this
// afterwards, except closing.
void TForm1::runSteps() {
  std::optional<StepPacer::Millis> wait;
  try {
    wait = pacer_.runDue([this](StepDirection dir) { dir == StepDirection::Next ? NextNote() : PrevNote(); });
  } catch (...) {
    // Stopped before the error is shown, since a message box runs an event loop in which the timer
    // would go on stepping behind it. The wait is asked for afresh afterwards, as time has passed
    // and the hold may have ended.
    stepTimer_->stop();
    ShowException(std::current_exception(), presentError_);
    wait = pacer_.wakeIn();
  }
  if (wait) {
    stepTimer_->start(*wait);
  } else {
    stepTimer_->stop();
  }
}

bool TForm1::event(QEvent* e) {
  // A release the labels or the window will never see must not leave a repeat running.
  if ((e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide || e->type() == QEvent::WindowBlocked) &&
      pacer_.repeating()) {
    // Losing the window's activation, being hidden and being blocked by a modal dialog all count
    // as letting go; runSteps then brings the timer into line.
    pacer_.onHoldLost();
    runSteps();
  }
  return QWidget::event(e);
}

void TForm1::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
    // At the pointer when it is over the window, else in the window's middle.
    const QPoint at = QCursor::pos();
    popupContextMenu(rect().contains(mapFromGlobal(at)) ? at : mapToGlobal(rect().center()));
    return;
  }
  std::uint16_t key = keyCode(e->key());
  // Under load Qt takes X11's made-up release and key-down between two
  // repeats for real ones; the two share one time stamp.
  keyAutoRepeat_ = e->isAutoRepeat() || (e->timestamp() != 0 && key == releasedKey_ && e->timestamp() == releasedAt_);
  runHandler([&] { FormKeyDown(this, key, e->modifiers()); }, presentError_);
  // The flag is meant for the one FormKeyDown call above and must not colour a later one.
  keyAutoRepeat_ = false;
}

void TForm1::keyReleaseEvent(QKeyEvent* e) {
  // X11 sends a made-up release before every repeated key-down; only the
  // real one ends the repeat.
  const std::uint16_t key = keyCode(e->key());
  if (!e->isAutoRepeat() && (key == vkRight || key == vkLeft)) {
    // Key and time are kept for keyPressEvent, which compares the next press with them.
    releasedKey_ = key;
    releasedAt_ = e->timestamp();
    pacer_.onArrowKeyUp(key == vkRight ? StepDirection::Next : StepDirection::Prev);
    runSteps();
  }
  QWidget::keyReleaseEvent(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
  TonePlayer1->Stop();
  pacer_.onQuit();
  // Stopped directly and not through runSteps, which might still carry out a step while the window
  // closes.
  stepTimer_->stop();
  QWidget::closeEvent(e);
}

void TForm1::showEvent(QShowEvent* e) {
  // Centred the first time only, so that a window shown again stays where the user moved it.
  if (!shownBefore_) {
    shownBefore_ = true;
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
      // The middle of the 160 by 473 window is (79, 236). On a free area of 1920 by 1040 at the
      // origin, with its middle at (959, 519), the window's corner lands at (880, 283).
      move(s->availableGeometry().center() - rect().center());
    }
  }
  QWidget::showEvent(e);
}

void TForm1::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), clTeal);
}

void TForm1::makeMenuEntries() {
  // Lets a menu entry run a label's own handler with a made-up left click at 0, 0. That works
  // because the handlers used here ignore their arguments.
  const auto press = [this](void (TForm1::*handler)(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)) {
    return [this, handler] { (this->*handler)(this, Qt::LeftButton, Qt::NoModifier, 0, 0); };
  };
  // The state is worked out from the list, the player and the song when the menu asks for it, so
  // there is no second copy to keep in step. nextPart is the entry's text, and empty when there is
  // no part to offer.
  CasingMenu1 = new TCasingMenu(this,
                                {.open = press(&TForm1::Label17MouseDown),
                                 .prepare = [this] { prepareMelody(); },
                                 .nextPart = [this] { prepareNextPart(); },
                                 .listen = [this] { listenToNoteList(); },
                                 .copyKeys = [this] { copyKeyPresses(); },
                                 .savePdf = [this] { saveNoteListAsPdf(); },
                                 .help = press(&TForm1::Label16MouseDown),
                                 .exit = press(&TForm1::Label18MouseDown)},
                                [this] {
                                  // The header alone prints as well, as "Print" does.
                                  return TCasingMenu::State{.entries = entryCount(listbox1->Lines) > 0,
                                                            .listening = TonePlayer1->Playing(),
                                                            .lines = listbox1->Lines.count() > 0,
                                                            .nextPart = nextPartOffered()};
                                },
                                presentError_);
  updateMenu();
}

QMenu* TForm1::contextMenu() { return CasingMenu1->menu(); }

void TForm1::updateMenu() { CasingMenu1->update(); }

void TForm1::popupContextMenu(const QPoint& globalPos) {
  // A second request while the menu is up is ignored.
  if (CasingMenu1->isVisible()) return;
  // The menu takes the keyboard: the release of a held arrow goes to it.
  pacer_.onHoldLost();
  runSteps();
  CasingMenu1->popup(globalPos);
}

void TForm1::contextMenuEvent(QContextMenuEvent* e) {
  // Only the bare casing: every label keeps its own press, whatever the button.
  if (e->reason() == QContextMenuEvent::Mouse) {
    const QWidget* under = childAt(e->pos());
    // No child at all or the casing picture counts as bare casing; the other pictures, the list
    // and the bar are left out along with the labels.
    if (under && under != CoolForm1) {
      e->ignore();
      return;
    }
  }
  e->accept();
  popupContextMenu(e->globalPos());
}

void TForm1::prepareMelody() {
  // Declared before the dialog, so that it is destroyed after it: the dialog holds a plain pointer
  // to this player.
  TTonePlayer voice(audio_);
  PrepareDialog dialog(OpenDialog1->Filter, OpenDialog1->DefaultExt, this, &voice, choose_, presentError_);
  dialog.startChooserAt(OpenDialog1->FileName);
  if (dialog.chooseFile()) runPreparation(dialog);
}

// Skips the chooser, as the song has been read already. If the melody reader couldn't read it,
// loadSong throws and the dialog isn't shown.
void TForm1::prepareMelodyFrom(std::shared_ptr<const melody::OpenSong> song) {
  TTonePlayer voice(audio_);
  PrepareDialog dialog(OpenDialog1->Filter, OpenDialog1->DefaultExt, this, &voice, choose_, presentError_);
  dialog.loadSong(std::move(song));
  runPreparation(dialog);
}

// Gives the text for the menu's entry, or nothing. With part 2 of 3 open and its last entry
// reached it is "Teil 3 von 3"; with part 3 of 3 there is nothing to follow.
std::string TForm1::nextPartOffered() const {
  const melody::Song* song = currentSong() ? currentSong()->song() : nullptr;
  if (!song || song->mark.part < 1 || song->mark.part >= song->mark.parts) return {};
  const int entries = entryCount(listbox1->Lines);
  // The offer waits for the end of the list: with 40 entries NoteIndex must be 39.
  if (entries == 0 || NoteIndex != entries - 1) return {};
  return "Teil " + std::to_string(song->mark.part + 1) + " von " + std::to_string(song->mark.parts);
}

void TForm1::prepareNextPart() {
  const melody::Song* song = currentSong() ? currentSong()->song() : nullptr;
  if (!song) return;
  const melody::NextPart next = melody::prepareNextPart(currentSong()->path(), song->mark);
  const auto bytes = melody::writeMidi(next.prepared);
  // Beside the parts before it; a file of that name that holds something
  // else is the user's and stays.
  if (!melody::fileHolds(next.target, bytes)) {
    if (QFileInfo::exists(QFile::decodeName(next.target.c_str())))
      throw melody::MelodyError("„" + next.target +
                                "“ gibt es schon mit anderem Inhalt; der nächste Teil wurde nicht gespeichert.");
    melody::writeFileAtomically(next.target, bytes);
  }
  TonePlayer1->Stop();
  openFile(next.target);
}

void TForm1::runPreparation(PrepareDialog& dialog) {
  // One sound at a time: the voice heard in the dialog, not the list behind it.
  TonePlayer1->Stop();
  // Acceptance means the melody has been saved, so savedPath is set; the file is then read from
  // disk like any other and becomes the current song.
  if (dialog.exec() == QDialog::Accepted) openFile(dialog.savedPath());
}

void TForm1::listenToNoteList() {
  // The same menu entry starts and stops the preview, so a call while it plays just ends it.
  if (TonePlayer1->Playing()) {
    TonePlayer1->Stop();
    return;
  }
  // One sound at a time: the song stops as if it had ended by itself.
  if (MediaPlayer1->Mode() == TMPModes::mpPlaying) MediaPlayer1->Stop();
  TonePlayer1->Play(listbox1->Lines, currentSong()->tempo());
}

void TForm1::copyKeyPresses() {
  const KeyPressList keys = keyPressList(listbox1->Lines);
  QStringList lines;
  for (const std::string& line : keys.lines) lines << str(line);
  // Line breaks stand between the lines and not after the last.
  QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
  confirm(QStringLiteral("Tasten kopiert"));
}

void TForm1::saveNoteListAsPdf() {
  const QFileInfo midi(OpenDialog1->FileName);
  // Proposes the MIDI file's folder and name, with just the last suffix replaced: "lied.v2.mid"
  // becomes "lied.v2.pdf".
  SaveDialog1->FileName = midi.dir().filePath(midi.completeBaseName() + QStringLiteral(".pdf"));
  if (!SaveDialog1->Execute()) return;
  // Held while the sheet is made: the song read for it lives in it.
  const auto opened = currentSong();
  // Null when the file couldn't be read as a melody; the sheet is still made then, with an empty
  // part line.
  const melody::Song* song = opened->song();
  notenlotse::saveKeySheetAsPdf(listbox1->Lines, notenlotse::keySheetTitle(opened->path(), song), opened->tempo(),
                                SaveDialog1->Path(),
                                song ? melody::partLine(opened->path(), song->mark) : std::string());
  confirm(QStringLiteral("PDF gespeichert"));
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) { answerDrag(e); }

void TForm1::dragMoveEvent(QDragMoveEvent* e) { answerDrag(e); }

// Serves both drag events, as QDragEnterEvent derives from QDragMoveEvent. It uses the same test
// as dropEvent, so the pointer promises what the drop will accept.
void TForm1::answerDrag(QDragMoveEvent* e) {
  // Refused, the pointer shows that nothing can be dropped here.
  if (droppedFile(e->mimeData())) {
    e->acceptProposedAction();
  } else {
    e->ignore();
  }
}

void TForm1::dropEvent(QDropEvent* e) {
  // The path is taken from the drop itself, as nothing is remembered from the drag events before
  // it.
  const std::optional<std::string> path = droppedFile(e->mimeData());
  if (!path) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  // After the drop has been answered, so that an error box doesn't hold up
  // the program it came from.
  openFileLater(*path);
}
