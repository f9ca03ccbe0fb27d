#pragma once
// The main window: the phone face with its labels. It wires the labels to
// the conversion, the keypad guidance and the stepping; those know nothing
// of windows.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "guidance/StepPacer.h"
#include "guidance/StepTimer.h"
#include "guidance/Stepping.h"
#include "melody/OpenSong.h"
#include "midi/Conversion.h"
#include "sound/MediaPlayer.h"
#include "sound/TonePlayer.h"
#include "widgets/CasingMenu.h"
#include "widgets/CoolForm.h"
#include "widgets/ExceptionBox.h"
#include "widgets/GoToWeb.h"
#include "widgets/Image.h"
#include "widgets/Label.h"
#include "widgets/OpenDialog.h"
#include "widgets/ProgressBar.h"
#include "widgets/QuestionBox.h"
#include "widgets/SaveDialog.h"
#include "printing/RichEdit.h"

class QMenu;
class PrepareDialog;

// What the window takes from its maker instead of making it: start-up
// passes the real ones, the tests their stand-ins.
struct TForm1Parts {
  // The pacer's clock and timer; empty: the steady clock, a Qt timer.
  notenlotse::StepPacer::Clock clock;
  std::unique_ptr<notenlotse::StepTimer> stepTimer;
  // Answers the question after opening; empty: the real box.
  notenlotse::TQuestionBox::Asker ask;
  // Runs every file chooser of the window and its dialogs; empty: Qt's.
  notenlotse::TOpenDialog::Chooser choose;
  // Where "Play", the note list's preview and the preparation dialog's
  // voice sound; empty: the desktop's.
  notenlotse::AudioOutput audio;
  // Shows what a handler of the window or its dialogs raises; empty: the
  // error box.
  notenlotse::ExceptionPresenter presentError;
  // Opens the help window ("?" and "Hilfe"); empty: there is none.
  std::function<void()> showHelp;
};

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // `exeFolder` is where the skin files are looked for first, ending in '/';
  // empty: the folder of the running executable.
  explicit TForm1(const QString& exeFolder = QString(), TForm1Parts parts = {});
  ~TForm1() override;

  notenlotse::TOpenDialog* OpenDialog1;
  notenlotse::TLabel* Label2;
  notenlotse::TLabel* Label3;
  notenlotse::TLabel* Label4;
  notenlotse::TLabel* Label5;
  notenlotse::TLabel* Label6;
  notenlotse::TLabel* Label7;
  notenlotse::TLabel* Label8;
  notenlotse::TLabel* Label10;
  notenlotse::TLabel* Label11;
  notenlotse::TLabel* Label12;
  notenlotse::TLabel* Label13;
  notenlotse::TLabel* Label14;
  notenlotse::TLabel* Label15;
  notenlotse::TLabel* Label16;
  notenlotse::TLabel* Label17;
  notenlotse::TLabel* Label18;
  notenlotse::TCoolForm* CoolForm1;
  notenlotse::TImage* Image1;
  notenlotse::TImage* Image2;
  notenlotse::TImage* Image3;
  notenlotse::TImage* Image4;
  notenlotse::TLabel* Label1;
  notenlotse::TLabel* Label19;
  std::unique_ptr<notenlotse::TMediaPlayer> MediaPlayer1;
  notenlotse::TLabel* play;
  notenlotse::TLabel* Label9;
  notenlotse::TRichEdit* listbox1;
  notenlotse::TProgressBar* bar;
  notenlotse::TGoToWeb* GoToWeb1;

  void Label17MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label18MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label14MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label13MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void FormCreate(QObject* Sender);
  void Label19MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label16MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void playMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label9MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label14MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void Label13MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  // Key is the key code of the window system (37 left, 39 right arrow).
  void FormKeyDown(QObject* Sender, std::uint16_t& Key, Qt::KeyboardModifiers Shift);

  // What lies beyond the phone face: the casing's context menu, the note
  // list's preview, its PDF and key sequence, and files from outside. The
  // entries exist from the start; the menu itself is made when first needed.
  notenlotse::TCasingMenu* CasingMenu1;
  QMenu* contextMenu();
  notenlotse::TSaveDialog* SaveDialog1;
  std::unique_ptr<notenlotse::TTonePlayer> TonePlayer1;
  notenlotse::TQuestionBox* QuestionBox1;
  // Holds a short confirmation on the display line before the entry returns.
  QTimer* ConfirmTimer1;

  // Opens `path` exactly as if it had been chosen in "Öffne...".
  void openFile(const std::string& path);
  // The same once the event loop runs; errors go to the exception box.
  void openFileLater(const std::string& path);
  // The casing's menu at `globalPos`, its entries in step with the window.
  void popupContextMenu(const QPoint& globalPos);
  void prepareMelody();
  // Starts the note list's preview, or stops it while it plays.
  void listenToNoteList();
  void copyKeyPresses();
  void saveNoteListAsPdf();
  // The preparation dialog on `song`, its suggested voice chosen; a saved
  // melody is opened on the phone.
  void prepareMelodyFrom(std::shared_ptr<const notenlotse::melody::OpenSong> song);
  // The next part of the song the open part was cut from, saved beside it
  // and opened.
  void prepareNextPart();
  // "Teil 3 von 4" where the phone stands at the last entry of a prepared
  // part that has a next one; empty otherwise.
  std::string nextPartOffered() const;

  std::int32_t noteIndex() const { return NoteIndex; }
  // The file opened last, as it was read then (also one turned down for its
  // size); null before the first open.
  std::shared_ptr<const notenlotse::melody::OpenSong> openSong() const { return song_; }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void ShowKeys();
  void NextNote();
  void PrevNote();

  // One step by `stepper`, then the new entry on the screen before the pause.
  void step(bool (*stepper)(const notenlotse::NoteList&, std::int32_t&, notenlotse::GuidanceView&));
  // Mirrors view_ on the display line, the key labels and the bar.
  void showView();
  void showKeyFaces();
  void showKeyFaces(const notenlotse::Keypad& keys);
  // Takes the steps that are due and arms the timer for the next one.
  void runSteps();
  // The rest of "Öffne..." once a path has been chosen.
  void openChosen();
  void scanChosen();
  // After an open: offers preparation when the scan misreads the file.
  void offerPreparation();
  // What Play, the preview, "Print" and the sheet take: the open song.
  std::shared_ptr<const notenlotse::melody::OpenSong> currentSong() const;
  // The entry the preview sounds, on the display and keys; NoteIndex stays.
  void showSoundingEntry(int entry);
  void showGuidance(const notenlotse::GuidanceView& view);
  void runPreparation(PrepareDialog& dialog);
  // `text` on the display line until ConfirmTimer1 runs out.
  void confirm(const QString& text);
  void updateMenu();
  void makeMenuEntries();
  void answerDrag(QDragMoveEvent* e);

  std::int32_t NoteIndex = 0;
  notenlotse::Converter converter_;  // keeps the octave that pause names carry
  std::shared_ptr<const notenlotse::melody::OpenSong> song_;
  notenlotse::GuidanceView view_;
  std::optional<notenlotse::GuidanceView> sounding_;  // while the preview shows an entry
  notenlotse::StepPacer pacer_;
  bool keyAutoRepeat_ = false;  // the key-down FormKeyDown handles is a held key's repeat
  std::uint16_t releasedKey_ = 0;  // the arrow key released last, and when
  quint64 releasedAt_ = 0;
  std::unique_ptr<notenlotse::StepTimer> stepTimer_;
  notenlotse::TOpenDialog::Chooser choose_;  // for every chooser, the dialogs' too
  notenlotse::ExceptionPresenter presentError_;
  std::function<void()> showHelp_;
  notenlotse::AudioOutput audio_;  // for the players the dialogs make
  QString exeFolder_;
  bool shownBefore_ = false;
};
