#include "PrepareDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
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
#include "widgets/FileChooser.h"
#include "widgets/Label.h"

using namespace notenlotse;
namespace mel = notenlotse::melody;

PrepareDialog::PrepareDialog(const QString& filter, const QString& defaultExt, QWidget* parent, TTonePlayer* player,
                             TOpenDialog::Chooser choose, ExceptionPresenter presentError)
    : QDialog(parent),
      ownPlayer_(player ? nullptr : std::make_unique<TTonePlayer>()),
      player_(player ? player : ownPlayer_.get()),
      presentError_(std::move(presentError)) {
  setObjectName(QStringLiteral("PrepareDialog"));
  setWindowTitle(QStringLiteral("Melodie vorbereiten"));
  setAccessibleName(QStringLiteral("Melodie vorbereiten"));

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
  voicesLabel->setBuddy(voices_);

  auto* startLabel = new QLabel(QStringLiteral("&Erste Note:"), this);
  startNote_ = new QSpinBox(this);
  startNote_->setAccessibleName(QStringLiteral("Erste Note"));
  startNote_->setRange(1, 1);
  startLabel->setBuddy(startNote_);
  listen_ = new QPushButton(QStringLiteral("Stimme an&hören"), this);
  listen_->setAccessibleName(QStringLiteral("Stimme anhören"));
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
  setTabOrder(voices_, startNote_);
  setTabOrder(startNote_, listen_);
  setTabOrder(listen_, report_);
  setTabOrder(report_, save_);
  setTabOrder(save_, cancel_);

  connect(file_, &QPushButton::clicked, this, [this] { chooseFile(); });
  connect(voices_, &QListWidget::itemSelectionChanged, this, [this] {
    // Another voice is another melody: from its first note.
    const QSignalBlocker block(startNote_);
    startNote_->setValue(1);
    prepareAgain();
  });
  connect(startNote_, &QSpinBox::valueChanged, this, [this] { prepareAgain(); });
  connect(listen_, &QPushButton::clicked, this, [this] { runHandler([this] { listenToVoice(); }, presentError_); });
  connect(this, &QDialog::finished, this, [this] { player_->Stop(); });
  connect(save_, &QPushButton::clicked, this, [this] { saveAndOpen(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 480);
}

PrepareDialog::~PrepareDialog() { player_->Stop(); }

void PrepareDialog::startChooserAt(const QString& file) { openDialog_->FileName = file; }

bool PrepareDialog::chooseFile() {
  if (!openDialog_->Execute()) return false;
  bool read = false;
  runHandler(
      [&] {
        loadFile(openDialog_->Path());
        read = true;
      },
      presentError_);
  return read;
}

void PrepareDialog::loadFile(const std::string& path) { loadSong(std::make_shared<const mel::OpenSong>(path)); }

void PrepareDialog::loadSong(std::shared_ptr<const mel::OpenSong> open) {
  if (!open->song()) throw mel::MelodyError(open->songError());
  const std::string& path = open->path();
  open_ = std::move(open);
  song_ = open_->song();
  // "Andere Datei…" starts beside this one.
  openDialog_->SetPath(path);
  prepared_.reset();
  fileName_->setText(QFile::decodeName(path.c_str()));
  const QSignalBlocker block(voices_);
  voices_->clear();
  const mel::Suggestion suggested = mel::suggest(*song_);
  entries_ = suggested.list;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    voices_->addItem(str(mel::choiceLine(*song_, entries_, static_cast<int>(i))));
  voices_->setCurrentRow(suggested.entry);
  // Voices taking turns are suggested as the selection of each of them.
  if (suggested.entry >= 0 && entries_[static_cast<std::size_t>(suggested.entry)].voices.size() > 1) {
    const auto& turns = entries_[static_cast<std::size_t>(suggested.entry)].voices;
    voices_->setCurrentRow(turns.front(), QItemSelectionModel::ClearAndSelect);
    for (const int v : turns) voices_->item(v)->setSelected(true);
  }
  {
    const QSignalBlocker blockStart(startNote_);
    startNote_->setValue(1);
  }
  prepareAgain();
  voices_->setFocus();
}

void PrepareDialog::prepareAgain() {
  // What sounds is the melody that was chosen; another choice silences it.
  player_->Stop();
  prepared_.reset();
  save_->setEnabled(false);
  listen_->setEnabled(false);
  if (!song_) return;
  mel::PrepareOptions options;
  options.voice = voices_->currentRow();
  options.startNote = startNote_->value();
  // Several rows: their voices as one melody.
  const auto rows = voices_->selectionModel()->selectedRows();
  if (rows.size() > 1) {
    for (const QModelIndex& row : rows)
      for (const int v : entries_[static_cast<std::size_t>(row.row())].voices) options.together.push_back(v);
  } else if (rows.size() == 1) {
    options.voice = rows.front().row();
  }
  try {
    prepared_ = mel::prepare(*song_, options);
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
  startNote_->setMaximum(std::max(1, prepared_->report.lineNotes));
  save_->setEnabled(true);
  listen_->setEnabled(true);
}

void PrepareDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fitReport();
}

void PrepareDialog::fitReport() {
  // Each line wrapped at the box's width, as the box will show it.
  const int margin = static_cast<int>(report_->document()->documentMargin());
  const int lineWidth = std::max(1, report_->viewport()->width() - 2 * margin);
  const QFontMetrics metrics = report_->fontMetrics();
  int text = 0;
  for (const QString& line : report_->toPlainText().split(QLatin1Char('\n')))
    text += std::max(metrics.lineSpacing(),
                     metrics.boundingRect(QRect(0, 0, lineWidth, 1 << 20), Qt::TextWordWrap, line).height());
  const int wanted = text + 2 * (report_->frameWidth() + margin) + 4;
  const QScreen* screen = this->screen();
  const int cap = screen ? screen->availableGeometry().height() * 2 / 3 : 640;
  report_->setMinimumHeight(std::clamp(wanted, 160, cap));
  if (height() < sizeHint().height()) resize(width(), sizeHint().height());
}

std::vector<Tone> PrepareDialog::voiceTones() const {
  std::vector<Tone> tones;
  if (!prepared_) return tones;
  for (const mel::Step& step : prepared_->steps)
    tones.push_back({step.key, step.ticks * prepared_->tempo / mel::kOutDivision});
  return tones;
}

void PrepareDialog::listenToVoice() {
  if (player_->Playing()) {
    player_->Stop();
    return;
  }
  if (prepared_) player_->Play(voiceTones());
}

void PrepareDialog::saveAndOpen() {
  if (!prepared_) return;
  const QFileInfo source(QFile::decodeName(open_->path().c_str()));
  // Beside the source where that folder takes a file, else in the user's music.
  const QDir folder = QFileInfo(source.absolutePath()).isWritable() ? source.dir() : QDir(musicFolder());
  saveDialog_->FileName = folder.filePath(source.completeBaseName() + QStringLiteral("-handy.mid"));
  if (!saveDialog_->Execute()) return;
  bool written = false;
  runHandler([&] {
    const std::string target = saveDialog_->Path();
    // Qt has only asked whether to overwrite; the song itself never is.
    if (AtomicFile::sameFile(open_->path(), target))
      throw mel::MelodyError("„" + target + "“: " + AtomicFile::kWouldOverwriteInput);
    mel::writeFileAtomically(target, mel::writeMidi(*prepared_));
    savedPath_ = target;
    written = true;
  }, presentError_);
  if (written) accept();
}
