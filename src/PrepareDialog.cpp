/*
 * Makes a melody out of one or more voices of a song and saves it as a MIDI file of its own.
 * loadSong() fills the voice list; a change there runs showSections(), which finds the sections
 * and ends in prepareAgain(), while a change of section or first note goes to prepareAgain()
 * directly. That method fills prepared_, from which listening and saving draw. chosenOptions()
 * reads the choice from the widgets themselves, so they must be set before it is called, and their
 * signals are blocked while code sets them, or one change would set off the next.
 */
#include "PrepareDialog.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QTextDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QScreen>
#include <QVBoxLayout>

#include "desktop/MusicFolder.h"
#include "sound/TonePlayer.h"
#include "files/AtomicFile.h"
#include "widgets/ExceptionBox.h"
#include "widgets/SaveDialog.h"
#include "widgets/Label.h"

using namespace notenlotse;
namespace mel = notenlotse::melody;

// A player is made only when none is handed in; player_ points to whichever is used. Its
// initialiser reads ownPlayer_, so ownPlayer_ has to stay declared before player_ in the class.
PrepareDialog::PrepareDialog(const QString& filter, const QString& defaultExt, QWidget* parent, TTonePlayer* player,
                             TOpenDialog::Chooser choose, ExceptionPresenter presentError)
    : QDialog(parent),
      ownPlayer_(player ? nullptr : std::make_unique<TTonePlayer>()),
      player_(player ? player : ownPlayer_.get()),
      presentError_(std::move(presentError)) {
  setObjectName(QStringLiteral("PrepareDialog"));
  setWindowTitle(QStringLiteral("Melodie vorbereiten"));
  setAccessibleName(QStringLiteral("Melodie vorbereiten"));

  // The open dialog gets a copy of choose and the save dialog the original; the other way round
  // the open dialog would be left with a moved-from function.
  openDialog_ = new TOpenDialog(this, choose);
  openDialog_->Filter = filter;
  openDialog_->DefaultExt = defaultExt;
  saveDialog_ = new TSaveDialog(this, std::move(choose));
  saveDialog_->Filter = filter;
  saveDialog_->DefaultExt = defaultExt;

  auto* fileLabel = new QLabel(QStringLiteral("MIDI-Datei:"), this);
  fileName_ = new QLabel(QStringLiteral("(keine gewählt)"), this);
  fileName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fileName_->setAccessibleName(QStringLiteral("Gewählte MIDI-Datei"));
  fileName_->setMinimumWidth(320);
  file_ = new QPushButton(QStringLiteral("&Andere Datei…"), this);
  file_->setAccessibleName(QStringLiteral("Andere MIDI-Datei wählen"));
  file_->setAutoDefault(false);

  auto* voicesLabel = new QLabel(QStringLiteral("&Stimmen (Spur, Kanal, Instrument: Noten, Tonumfang; "
                                                "Stimmen im Wechsel mit Strg+Klick zusammen):"),
                                 this);
  voicesLabel->setWordWrap(true);
  voices_ = new QListWidget(this);
  voices_->setAccessibleName(QStringLiteral("Stimmen"));
  // Voices that take turns with the tune are chosen together.
  voices_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Every row is one line of text: the list need not measure each.
  voices_->setUniformItemSizes(true);
  voicesLabel->setBuddy(voices_);

  auto* sectionsLabel = new QLabel(QStringLiteral("A&bschnitt:"), this);
  sections_ = new QComboBox(this);
  sections_->setAccessibleName(QStringLiteral("Abschnitt"));
  sections_->setEnabled(false);
  sectionsLabel->setBuddy(sections_);

  auto* startLabel = new QLabel(QStringLiteral("&Erste Note:"), this);
  startNote_ = new QSpinBox(this);
  startNote_->setAccessibleName(QStringLiteral("Erste Note"));
  // Only note 1 can be chosen until a melody is there to count.
  startNote_->setRange(1, 1);
  startLabel->setBuddy(startNote_);
  listen_ = new QPushButton(this);
  showListening(false);
  listen_->setAutoDefault(false);
  listen_->setEnabled(false);

  auto* reportLabel = new QLabel(QStringLiteral("&Bericht:"), this);
  report_ = new QPlainTextEdit(this);
  report_->setReadOnly(true);
  report_->setAccessibleName(QStringLiteral("Bericht der Vorbereitung"));
  report_->setTabChangesFocus(true);
  report_->setMinimumHeight(160);
  reportLabel->setBuddy(report_);

  save_ = new QPushButton(QStringLiteral("S&peichern und öffnen…"), this);
  save_->setAccessibleName(QStringLiteral("Speichern und öffnen"));
  // Enter saves. The other buttons have autoDefault switched off, or the one with the focus would
  // take Enter over.
  save_->setDefault(true);
  save_->setEnabled(false);
  cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
  cancel_->setAccessibleName(QStringLiteral("Abbrechen"));
  cancel_->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(fileLabel, 0, 0);
  grid->addWidget(fileName_, 0, 1);
  grid->addWidget(file_, 0, 2);
  auto* start = new QHBoxLayout;
  start->addWidget(sectionsLabel);
  start->addWidget(sections_, 1);
  start->addWidget(startLabel);
  start->addWidget(startNote_);
  start->addWidget(listen_);
  start->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(voicesLabel);
  layout->addWidget(voices_);
  layout->addLayout(start);
  layout->addWidget(reportLabel);
  layout->addWidget(report_, 1);
  layout->addLayout(buttons);
  setTabOrder(file_, voices_);
  setTabOrder(voices_, sections_);
  setTabOrder(sections_, startNote_);
  setTabOrder(startNote_, listen_);
  setTabOrder(listen_, report_);
  setTabOrder(report_, save_);
  setTabOrder(save_, cancel_);

  connect(file_, &QPushButton::clicked, this, [this] { chooseFile(); });
  // Another voice is another melody, with sections of its own.
  connect(voices_, &QListWidget::itemSelectionChanged, this, [this] { showSections(); });
  // Row -1 means that no section is chosen, so there is nothing to take over. The spin box is
  // blocked because its own handler would drop the section just picked.
  connect(sections_, &QComboBox::currentIndexChanged, this, [this](int row) {
    if (row < 0) return;
    const QSignalBlocker block(startNote_);
    startNote_->setValue(sectionList_.list[static_cast<std::size_t>(row)].firstNote);
    prepareAgain();
  });
  connect(startNote_, &QSpinBox::valueChanged, this, [this] {
    // A first note of the user's own: no longer one of the listed sections.
    const QSignalBlocker block(sections_);
    // At index -1 chosenOptions() passes section 0, and the first note alone decides.
    sections_->setCurrentIndex(-1);
    prepareAgain();
  });
  connect(listen_, &QPushButton::clicked, this, [this] { runHandler([this] { listenToVoice(); }, presentError_); });
  // Runs for saving and cancelling alike, so no tone goes on after the dialog has closed.
  connect(this, &QDialog::finished, this, [this] { player_->Stop(); });
  // However the voice ends (its last tone, the button, another choice), the
  // button offers to listen again.
  connect(player_, &TTonePlayer::stopped, this, [this] { showListening(false); });
  connect(save_, &QPushButton::clicked, this, [this] { saveAndOpen(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 480);
}

// A player handed in is not destroyed with the dialog and would play on.
PrepareDialog::~PrepareDialog() { player_->Stop(); }

void PrepareDialog::startChooserAt(const QString& file) { openDialog_->FileName = file; }

// True only when a song was really loaded: a cancelled chooser and an unreadable file both give
// false, and the song loaded before stays.
bool PrepareDialog::chooseFile() {
  if (!openDialog_->Execute()) return false;
  bool read = false;
  runHandler(
      [&] {
        // A throw from here skips the next line, which is how read tells success from failure.
        loadFile(openDialog_->Path());
        read = true;
      },
      presentError_);
  return read;
}

void PrepareDialog::loadFile(const std::string& path) { loadSong(std::make_shared<const mel::OpenSong>(path)); }

// The pointer must not be null. A song that could not be read throws before any member is changed,
// so the dialog keeps its former state.
void PrepareDialog::loadSong(std::shared_ptr<const mel::OpenSong> open) {
  if (!open->song()) throw mel::MelodyError(open->songError());
  // This reference stays valid after the move below: only the pointer moves, the OpenSong it
  // belongs to stays where it is.
  const std::string& path = open->path();
  open_ = std::move(open);
  song_ = open_->song();
  // "Andere Datei…" starts beside this one.
  openDialog_->SetPath(path);
  prepared_.reset();
  fileName_->setText(QFile::decodeName(path.c_str()));
  // Holds to the end of the function. Clearing, filling and selecting would otherwise each run
  // showSections() on a half-built list; it is called once at the end instead.
  const QSignalBlocker block(voices_);
  voices_->clear();
  const mel::Suggestion suggested = mel::suggest(*song_);
  entries_ = suggested.list;
  listEntries(suggested.entry);
  // Without a suggestion the row is -1 and no voice is current.
  voices_->setCurrentRow(rowOfEntry(suggested.entry));
  // Voices taking turns are suggested as the selection of each of them.
  if (suggested.entry >= 0 && entries_[static_cast<std::size_t>(suggested.entry)].voices.size() > 1) {
    const auto& turns = entries_[static_cast<std::size_t>(suggested.entry)].voices;
    // Takes the selection off the row of the combined entry and starts it anew with the first of
    // its voices; the loop then adds the others. item() gives null for a voice that has no row.
    voices_->setCurrentRow(rowOfEntry(turns.front()), QItemSelectionModel::ClearAndSelect);
    for (const int v : turns)
      if (QListWidgetItem* item = voices_->item(rowOfEntry(v))) item->setSelected(true);
  }
  showSections();
  voices_->setFocus();
}

// rowEntries_ says which entry each row stands for, since the two numbers part after the first
// thousand. With 5000 entries and entry 4200 suggested, made of voices 3 and 4100, rows 0 to 999
// are entries 0 to 999, row 1000 is entry 4100 and row 1001 entry 4200.
void PrepareDialog::listEntries(int suggested) {
  // No song has thousands of voices; a file made to have a million would
  // take the list a minute and a gigabyte to lay out. The suggestion is
  // listed wherever it stands.
  constexpr std::size_t kListed = 1000;
  rowEntries_.clear();
  for (std::size_t i = 0; i < entries_.size() && i < kListed; ++i) rowEntries_.push_back(static_cast<int>(i));
  if (suggested >= 0) {
    // The voices of the suggestion need rows as well, because loadSong() selects them one by one.
    // The search by rowOfEntry() keeps an entry from being listed twice.
    std::vector<int> wanted = entries_[static_cast<std::size_t>(suggested)].voices;
    wanted.push_back(suggested);
    for (const int entry : wanted)
      if (static_cast<std::size_t>(entry) >= kListed && rowOfEntry(entry) < 0) rowEntries_.push_back(entry);
  }
  for (const int entry : rowEntries_) voices_->addItem(str(mel::choiceLine(*song_, entries_, entry)));
  // In the example above 5000 - 1002 = 3998 entries are left over.
  const std::size_t unlisted = entries_.size() - rowEntries_.size();
  if (unlisted > 0) {
    auto* more = new QListWidgetItem(
        QStringLiteral("… und %1 weitere Stimmen").arg(QLocale(QLocale::German).toString(qulonglong{unlisted})),
        voices_);
    // This row has no place in rowEntries_ and stands for no voice, so it must not be selectable.
    more->setFlags(Qt::NoItemFlags);
  }
}

// Gives -1 for an entry without a row; a negative entry is passed on the same way, so the result
// can go straight to setCurrentRow() or item().
int PrepareDialog::rowOfEntry(int entry) const {
  if (entry < 0) return -1;
  const auto at = std::find(rowEntries_.begin(), rowEntries_.end(), entry);
  return at == rowEntries_.end() ? -1 : static_cast<int>(at - rowEntries_.begin());
}

// The way back from rowOfEntry(). The closing "weitere Stimmen" row lies past the end of
// rowEntries_ and gives -1.
int PrepareDialog::entryOfRow(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < rowEntries_.size() ? rowEntries_[static_cast<std::size_t>(row)]
                                                                        : -1;
}

// Options for sections() and prepare() as the widgets stand now. Sections count from 1 here and
// rows from 0, so the first row gives 1 and no row gives 0.
mel::PrepareOptions PrepareDialog::chosenOptions() const {
  mel::PrepareOptions options;
  options.voice = entryOfRow(voices_->currentRow());
  options.startNote = startNote_->value();
  options.section = sections_->currentIndex() + 1;
  // Several rows: their voices as one melody.
  const auto rows = voices_->selectionModel()->selectedRows();
  // A row can itself be a combined entry, so the voices of each selected row are added, not the
  // row's own number.
  if (rows.size() > 1) {
    for (const QModelIndex& row : rows)
      if (const int entry = entryOfRow(row.row()); entry >= 0)
        for (const int v : entries_[static_cast<std::size_t>(entry)].voices) options.together.push_back(v);
  } else if (rows.size() == 1) {
    // The selected row goes before the current one: Ctrl+click can take a row out of the selection
    // and still leave it current.
    options.voice = entryOfRow(rows.front().row());
  }
  return options;
}

// Both boxes are blocked in the inner scope only, and prepareAgain() runs once after it, when they
// agree with each other.
void PrepareDialog::showSections() {
  {
    const QSignalBlocker block(sections_);
    const QSignalBlocker blockStart(startNote_);
    sections_->clear();
    sectionList_ = {};
    // Has to come before chosenOptions() below, as does the clearing of the sections: a first note
    // or section left from the previous voice would otherwise go into the new cut.
    startNote_->setValue(1);
    if (song_) {
      try {
        sectionList_ = mel::sections(*song_, chosenOptions());
      } catch (const mel::MelodyError&) {
        // No melody to cut: prepareAgain() says why.
        sectionList_.list.clear();
      }
    }
    for (const mel::Section& section : sectionList_.list) sections_->addItem(str(mel::sectionTitle(section)));
    // A melody that fits as a whole has nothing to choose from.
    sections_->setEnabled(sectionList_.list.size() > 1);
    if (!sectionList_.list.empty()) {
      // The last part ends with the melody's last note.
      int notes = 1;
      for (const mel::Section& section : sectionList_.list) notes = std::max(notes, section.lastNote);
      // The maximum goes first, since a spin box cuts a value down to its range: with the maximum
      // still at 1, a section starting at note 40 would be shown as note 1.
      startNote_->setMaximum(notes);
      sections_->setCurrentIndex(sectionList_.suggested);
      startNote_->setValue(sectionList_.list[static_cast<std::size_t>(sectionList_.suggested)].firstNote);
    }
  }
  prepareAgain();
}

// Drops the old result before trying the new one. So prepared_ is filled exactly when saving and
// listening are enabled, and a choice that yields no melody leaves only its reason in the report.
void PrepareDialog::prepareAgain() {
  // What sounds is the melody that was chosen; another choice silences it.
  player_->Stop();
  prepared_.reset();
  save_->setEnabled(false);
  listen_->setEnabled(false);
  if (!song_) return;
  try {
    prepared_ = mel::prepare(*song_, chosenOptions());
  } catch (const mel::MelodyError& e) {
    report_->setPlainText(QString::fromUtf8(e.what()));
    fitReport();
    return;
  }
  QStringList lines;
  for (const std::string& line : mel::reportLines(*song_, prepared_->report)) lines << str(line);
  report_->setPlainText(lines.join(QLatin1Char('\n')));
  fitReport();
  // The first note can be any note of this voice's one-line melody.
  const QSignalBlocker block(startNote_);
  // Lowering the maximum can lower the value too; unblocked, that would call this method again
  // from within itself. The lower bound of 1 keeps the range valid for a count of 0.
  startNote_->setMaximum(std::max(1, prepared_->report.lineNotes));
  save_->setEnabled(true);
  listen_->setEnabled(true);
}

// The report's lines wrap by the width of its box, which the layout may settle only when the
// dialog is shown, so the height is worked out again here.
void PrepareDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fitReport();
}

// Gives the report enough height to be read without scrolling, within limits, and enlarges the
// dialog if it has become too low for that.
void PrepareDialog::fitReport() {
  // Each line wrapped at the box's width, as the box will show it.
  const int margin = static_cast<int>(report_->document()->documentMargin());
  const int lineWidth = std::max(1, report_->viewport()->width() - 2 * margin);
  const QFontMetrics metrics = report_->fontMetrics();
  int text = 0;
  // An empty line has no height of its own when measured, yet takes up a row in the box; hence at
  // least one line spacing for each.
  for (const QString& line : report_->toPlainText().split(QLatin1Char('\n')))
    text += std::max(metrics.lineSpacing(),
                     metrics.boundingRect(QRect(0, 0, lineWidth, 1 << 20), Qt::TextWordWrap, line).height());
  // Frame and margin count at top and bottom. Ten lines of 17 pixels with a frame of 1 and a
  // margin of 4 want 170 + 10 + 4 = 184.
  const int wanted = text + 2 * (report_->frameWidth() + margin) + 4;
  const QScreen* screen = this->screen();
  // Two thirds of the usable screen at most, 720 of 1080 pixels; a longer report scrolls.
  const int cap = screen ? screen->availableGeometry().height() * 2 / 3 : 640;
  report_->setMinimumHeight(std::clamp(wanted, 160, cap));
  // Only ever grows the window: a shorter report does not take back height, and the width stays as
  // the user set it.
  if (height() < sizeHint().height()) resize(width(), sizeHint().height());
}

// A step of kOutDivision ticks lasts as long as tempo says, one of half as many ticks half of
// that. Without a prepared melody the list is empty.
std::vector<Tone> PrepareDialog::voiceTones() const {
  std::vector<Tone> tones;
  if (!prepared_) return tones;
  for (const mel::Step& step : prepared_->steps)
    tones.push_back({step.key, step.ticks * prepared_->tempo / mel::kOutDivision});
  return tones;
}

// One button for both: while something sounds it only stops, and the player's stopped signal sets
// the label back.
void PrepareDialog::listenToVoice() {
  if (player_->Playing()) {
    player_->Stop();
    return;
  }
  if (!prepared_) return;
  player_->Play(voiceTones());
  // Asks the player instead of assuming that it sounds, so the button does not offer to stop
  // something that never started.
  showListening(player_->Playing());
}

void PrepareDialog::showListening(bool sounding) {
  // The same Alt+H starts and stops.
  listen_->setText(sounding ? QStringLiteral("An&hören beenden") : QStringLiteral("Stimme an&hören"));
  // Set apart from the text, whose "&" marks the shortcut and does not belong in a spoken name.
  listen_->setAccessibleName(sounding ? QStringLiteral("Anhören beenden") : QStringLiteral("Stimme anhören"));
}

// The dialog closes as accepted only after the file is written. A cancelled save dialog or a
// failed write leaves it open with the choice intact.
void PrepareDialog::saveAndOpen() {
  if (!prepared_) return;
  const QFileInfo source(QFile::decodeName(open_->path().c_str()));
  // Beside the source where that folder takes a file, else in the user's music.
  const QDir folder = QFileInfo(source.absolutePath()).isWritable() ? source.dir() : QDir(musicFolder());
  // The name is only a proposal: "lied.mid" without a section gives "lied-handy.mid" in that
  // folder. completeBaseName() cuts off just the last ending, so "lied.alt.mid" keeps "lied.alt".
  saveDialog_->FileName = folder.filePath(proposedName(source.completeBaseName()));
  if (!saveDialog_->Execute()) return;
  bool written = false;
  runHandler([&] {
    const std::string target = saveDialog_->Path();
    // Qt has only asked whether to overwrite; the song itself never is.
    if (AtomicFile::sameFile(open_->path(), target))
      throw mel::MelodyError("„" + target + "“: " + AtomicFile::kWouldOverwriteInput);
    mel::writeFileAtomically(target, mel::writeMidi(*prepared_));
    // Set after the write, so that it names a finished file and not an attempt.
    savedPath_ = target;
    written = true;
  }, presentError_);
  if (written) accept();
}

// No section and the first one both give the plain name. From "lied", a later row with part 2
// gives "lied-handy-2.mid" and a later refrain "lied-handy-refrain.mid", so parts saved one after
// the other are offered different names from the first.
QString PrepareDialog::proposedName(const QString& baseName) const {
  const int row = sections_->currentIndex();
  if (row <= 0) return baseName + QStringLiteral("-handy.mid");
  // The rows of the box are filled from this list in the same order, so a row is also a valid
  // index here.
  const mel::Section& section = sectionList_.list[static_cast<std::size_t>(row)];
  return baseName + (section.kind == mel::Section::Kind::Refrain ? QStringLiteral("-handy-refrain.mid")
                                                                 : QStringLiteral("-handy-%1.mid").arg(section.part));
}
