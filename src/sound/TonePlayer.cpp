/*
 * Turns tones into a song in memory for player_ and follows it by comparing rendered ticks with
 * the tones' start ticks. onTick runs on the rendering thread, so it queues its notices for this
 * object's thread instead of emitting signals. Each notice carries the sequence number it was made
 * under, and one that Stop has since outdated is dropped.
 */
#include "sound/TonePlayer.h"

#include <QMetaObject>
#include <numeric>

namespace notenlotse {

TTonePlayer::TTonePlayer(AudioOutput output) : player_(std::move(output)) {
  player_.setTickWatcher([this](int tick) { onTick(tick); });
  player_.matchLoudness(kPhoneProgram, kToneVelocity, kPianoVelocity);
}

TTonePlayer::~TTonePlayer() {
  // Whoever listens may be half gone already.
  blockSignals(true);
  Stop();
}

void TTonePlayer::Play(const NoteList& list, std::int64_t tempo) {
  std::vector<int> entries;
  const std::vector<Tone> tones = entryTones(list, tempo, &entries);
  Play(tones, std::move(entries));
}

void TTonePlayer::Play(const std::vector<Tone>& tones, std::vector<int> entries) {
  Stop();
  // Any mismatch in length, not just an empty list, renumbers: three tones with two entries become
  // 0, 1, 2.
  if (entries.size() != tones.size()) {
    entries.resize(tones.size());
    std::iota(entries.begin(), entries.end(), 0);
  }
  const std::vector<std::uint8_t> song = toneSong(tones);
  player_.OpenSong(std::vector<char>(song.begin(), song.end()));
  {
    std::lock_guard lock(lock_);
    starts_ = toneStartTicks(tones);
    entries_ = std::move(entries);
    next_ = 0;
    ended_ = false;
  }
  // Set only once OpenSong has succeeded, so a throw leaves no stopped() owed.
  running_ = true;
  player_.Play();
}

void TTonePlayer::Stop() {
  {
    std::lock_guard lock(lock_);
    ended_ = true;
    ++sequence_;
  }
  // Outside the lock: Close waits for the driver's thread to end, and that thread may itself be
  // waiting for lock_ in onTick.
  player_.Close();
  if (running_) {
    running_ = false;
    emit stopped();
  }
}

void TTonePlayer::onTick(int tick) {
  std::lock_guard lock(lock_);
  if (ended_) return;
  const int sequence = sequence_;
  // Every entry whose time has come, in order, even two within one block.
  while (next_ < entries_.size() && starts_[next_] <= tick) {
    const int entry = entries_[next_++];
    QMetaObject::invokeMethod(
        this,
        [this, sequence, entry] {
          if (sequence == sequence_) emit entryStarted(entry);
        },
        Qt::QueuedConnection);
  }
  if (tick >= starts_.back()) {
    ended_ = true;
    QMetaObject::invokeMethod(this, [this, sequence] { finish(sequence); }, Qt::QueuedConnection);
  }
}

void TTonePlayer::finish(int sequence) {
  if (sequence != sequence_ || !running_) return;
  running_ = false;
  emit stopped();
}

}  // namespace notenlotse
