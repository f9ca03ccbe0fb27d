#pragma once
// "Melodie vorbereiten…": an everyday MIDI file into a melody the phone can
// take. The user picks the file, a voice and the first note, reads what the
// preparation does, and saves the result to open it on the phone.
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "melody/Melody.h"
#include "melody/OpenSong.h"
#include "sound/Tones.h"
#include "widgets/ExceptionBox.h"
#include "widgets/OpenDialog.h"
#include "widgets/SaveDialog.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace notenlotse {
class TTonePlayer;
}  // namespace notenlotse

class PrepareDialog : public QDialog {
  Q_OBJECT
 public:
  // `filter` and `defaultExt` as the open dialog of "Öffne..." has them.
  // `player` sounds "Stimme anhören" (tests); null: a player of the dialog's own.
  // `choose` runs its file choosers (tests); empty: Qt's dialog.
  // `presentError` shows its errors (tests); empty: the error box.
  PrepareDialog(const QString& filter, const QString& defaultExt, QWidget* parent = nullptr,
                notenlotse::TTonePlayer* player = nullptr, notenlotse::TOpenDialog::Chooser choose = {},
                notenlotse::ExceptionPresenter presentError = {});
  ~PrepareDialog() override;

  // Runs the file chooser and reads the chosen file; false when cancelled.
  // A file that can't be read goes to the exception box and leaves the
  // dialog as it was.
  bool chooseFile();
  // The chooser starts at `file`, in its folder; empty: wherever it likes.
  void startChooserAt(const QString& file);
  // Reads `path` (UTF-8) and shows its voices, the suggested one selected.
  // Throws MelodyError.
  void loadFile(const std::string& path);
  // The same for a song the window has read; MelodyError when the melody
  // reader couldn't read it.
  void loadSong(std::shared_ptr<const notenlotse::melody::OpenSong> song);

  // Asks where to save, writes the prepared melody there and closes the
  // dialog as accepted. Failures go to the exception box; nothing is written.
  void saveAndOpen();
  // Where the melody was saved, once the dialog has been accepted.
  const std::string& savedPath() const { return savedPath_; }

  QListWidget* voices() const { return voices_; }
  QSpinBox* startNote() const { return startNote_; }
  // The melody's sections ("Anfang (Takt 1–12)", "Refrain, 3× im Lied …");
  // none selected once the first note is set by hand.
  QComboBox* sections() const { return sections_; }
  QPlainTextEdit* report() const { return report_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* fileButton() const { return file_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* listenButton() const { return listen_; }

  // The prepared melody as "Stimme anhören" plays it; empty when there is none.
  std::vector<notenlotse::Tone> voiceTones() const;
  // Plays the selected voice as it will be prepared, or stops it.
  void listenToVoice();

 protected:
  // The report is fitted again once the dialog has its real width: lines
  // wrap differently there.
  void showEvent(QShowEvent* event) override;

 private:
  // Fills the voice list from entries_: the first thousand, the suggested
  // entry and its voices, and a line counting the rest.
  void listEntries(int suggested);
  // Row of an entry of entries_, -1 when it is not listed; and back, -1 for
  // no row or the closing count.
  int rowOfEntry(int entry) const;
  int entryOfRow(int row) const;
  // The voice or voices chosen in the list, and the section or first note.
  notenlotse::melody::PrepareOptions chosenOptions() const;
  // Lists the sections of the chosen voice's melody, the suggested one
  // selected, and prepares it.
  void showSections();
  // Prepares again for the voice and section or first note chosen and shows the report.
  void prepareAgain();
  // The name the save dialog proposes: "-handy" for the beginning, the
  // part's number or "-refrain" for another section, so that the parts of
  // one song are kept beside each other.
  QString proposedName(const QString& baseName) const;
  // The report's box as tall as its lines, so the last needs no scrolling.
  void fitReport();
  // "Stimme anhören" while silent, "Anhören beenden" while the voice sounds.
  void showListening(bool sounding);

  notenlotse::TOpenDialog* openDialog_;
  notenlotse::TSaveDialog* saveDialog_;
  QLabel* fileName_;
  QPushButton* file_;
  QListWidget* voices_;
  QSpinBox* startNote_;
  QComboBox* sections_;
  QPlainTextEdit* report_;
  QPushButton* save_;
  QPushButton* cancel_;
  QPushButton* listen_;
  std::unique_ptr<notenlotse::TTonePlayer> ownPlayer_;
  notenlotse::TTonePlayer* player_;
  notenlotse::ExceptionPresenter presentError_;

  std::shared_ptr<const notenlotse::melody::OpenSong> open_;
  const notenlotse::melody::Song* song_ = nullptr;  // open_'s
  std::vector<notenlotse::melody::Choice> entries_;  // what voices_ lists from
  std::vector<int> rowEntries_;                      // the entry of each row of voices_ but a closing count
  notenlotse::melody::Sections sectionList_;          // the rows of sections_
  std::optional<notenlotse::melody::Prepared> prepared_;
  std::string savedPath_;
  bool updating_ = false;
};
