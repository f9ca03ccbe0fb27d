#include "PrepareDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/ExceptionBox.h"
#include "widgets/FileChooser.h"
#include "widgets/Label.h"

using namespace notenlotse;
namespace mel = notenlotse::melody;

PrepareDialog::PrepareDialog(const QString& filter, const QString& defaultExt, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PrepareDialog"));
  setWindowTitle(QStringLiteral("Melodie vorbereiten"));
  setAccessibleName(QStringLiteral("Melodie vorbereiten"));

  openDialog_ = new TOpenDialog(this);
  openDialog_->Filter = filter;
  openDialog_->DefaultExt = defaultExt;
  saveDialog_ = new TSaveDialog(this);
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

  auto* voicesLabel = new QLabel(QStringLiteral("&Stimmen (Spur, Kanal, Instrument: Noten, Tonumfang):"), this);
  voices_ = new QListWidget(this);
  voices_->setAccessibleName(QStringLiteral("Stimmen"));
  voices_->setSelectionMode(QAbstractItemView::SingleSelection);
  voicesLabel->setBuddy(voices_);

  auto* startLabel = new QLabel(QStringLiteral("&Erste Note:"), this);
  startNote_ = new QSpinBox(this);
  startNote_->setAccessibleName(QStringLiteral("Erste Note"));
  startNote_->setRange(1, 1);
  startLabel->setBuddy(startNote_);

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
  setTabOrder(startNote_, report_);
  setTabOrder(report_, save_);
  setTabOrder(save_, cancel_);

  connect(file_, &QPushButton::clicked, this, [this] { chooseFile(); });
  connect(voices_, &QListWidget::currentRowChanged, this, [this] {
    // Another voice is another melody: from its first note.
    const QSignalBlocker block(startNote_);
    startNote_->setValue(1);
    prepareAgain();
  });
  connect(startNote_, &QSpinBox::valueChanged, this, [this] { prepareAgain(); });
  connect(save_, &QPushButton::clicked, this, [this] { saveAndOpen(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 480);
}

PrepareDialog::~PrepareDialog() = default;

bool PrepareDialog::chooseFile() {
  if (!openDialog_->Execute()) return false;
  bool read = false;
  runHandler([&] {
    loadFile(QFile::encodeName(openDialog_->FileName).toStdString());
    read = true;
  });
  return read;
}

void PrepareDialog::loadFile(const std::string& path) {
  mel::Song song = mel::readSongFile(path);
  path_ = path;
  song_ = std::move(song);
  prepared_.reset();
  fileName_->setText(QFile::decodeName(path.c_str()));
  const QSignalBlocker block(voices_);
  voices_->clear();
  for (std::size_t i = 0; i < song_->voices.size(); ++i)
    voices_->addItem(str(mel::voiceLine(song_->voices[i], static_cast<int>(i) + 1)));
  voices_->setCurrentRow(mel::suggestVoice(*song_));
  {
    const QSignalBlocker blockStart(startNote_);
    startNote_->setValue(1);
  }
  prepareAgain();
  voices_->setFocus();
}

void PrepareDialog::prepareAgain() {
  prepared_.reset();
  save_->setEnabled(false);
  if (!song_) return;
  mel::PrepareOptions options;
  options.voice = voices_->currentRow();
  options.startNote = startNote_->value();
  try {
    prepared_ = mel::prepare(*song_, options);
  } catch (const mel::MelodyError& e) {
    report_->setPlainText(QString::fromUtf8(e.what()));
    return;
  }
  QStringList lines;
  for (const std::string& line : mel::reportLines(*song_, prepared_->report)) lines << str(line);
  report_->setPlainText(lines.join(QLatin1Char('\n')));
  // The first note can be any note of this voice's one-line melody.
  const QSignalBlocker block(startNote_);
  startNote_->setMaximum(std::max(1, prepared_->report.lineNotes));
  save_->setEnabled(true);
}

void PrepareDialog::saveAndOpen() {
  if (!prepared_) return;
  const QFileInfo source(QFile::decodeName(path_.c_str()));
  saveDialog_->FileName = source.dir().filePath(source.completeBaseName() + QStringLiteral("-handy.mid"));
  if (!saveDialog_->Execute()) return;
  bool written = false;
  runHandler([&] {
    const std::string target = QFile::encodeName(saveDialog_->FileName).toStdString();
    mel::writeFileAtomically(target, mel::writeMidi(*prepared_));
    savedPath_ = target;
    written = true;
  });
  if (written) accept();
}
