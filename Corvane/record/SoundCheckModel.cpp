/*
 * Holds the state the sound check's views read and turns it into plain values and rows for QML.
 * The derived model changes that state through the protected setters, which compare first and then
 * signal, so repeating a value causes no update. Texts and tones come from SoundCheckResults, and
 * the meter's level is computed afresh from the capture at each call.
 */
#include "SoundCheckModel.hpp"

#include "LevelFollower.hpp"
#include "RecordTexts.hpp"
#include "SoundCheckResults.hpp"

#include <QVariantMap>
#include <cmath>

namespace Corvane {

std::optional<double> SoundCheckModel::inputLevel() const {
  const auto state = captureState();
  if (!state || state->levels.empty()) return std::nullopt;
  // A level of 0.5 gives about −6 dB; a level of 0 gives minus infinity, handled next.
  const double level = 20 * std::log10(double(state->levels.front()));
  // Digital silence is a level, the floor's, not a missing one.
  if (std::isinf(level) && level < 0) return LevelFollower::floor;
  return level;
}

void SoundCheckModel::chooseAt(int index) {
  if (index < 0 || index >= int(mics_.size())) return;
  // A copy, because choose() is handed a reference and may change the list while it is still in
  // use.
  const AudioCore::AudioDevice device = mics_[std::size_t(index)];
  choose(device);
}

QVariantList SoundCheckModel::micRows() const {
  QVariantList rows;
  for (const auto& device : mics_)
    rows.push_back(QVariantMap{{QStringLiteral("uid"), QString::fromStdString(device.uid)},
                               {QStringLiteral("name"), QString::fromStdString(device.name)},
                               {QStringLiteral("detail"), SoundCheckResults::microphoneDetail(device)},
                               {QStringLiteral("selected"), mic_ && *mic_ == device.uid}});
  return rows;
}

QString SoundCheckModel::phaseName() const {
  switch (phase_) {
    case Phase::ready:
      return QStringLiteral("ready");
    case Phase::quiet:
      return QStringLiteral("quiet");
    case Phase::speaking:
      return QStringLiteral("speaking");
    case Phase::failed:
      return QStringLiteral("failed");
    case Phase::measured:
      return QStringLiteral("measured");
  }
  return {};
}

QVariantList SoundCheckModel::resultTags() const {
  QVariantList row;
  if (!result_) return row;
  for (const auto& tag : SoundCheckResults::tags(*result_))
    row.push_back(QVariantMap{{QStringLiteral("label"), tag.label},
                              {QStringLiteral("icon"), tag.icon},
                              {QStringLiteral("tone"), tag.tone}});
  return row;
}

QString SoundCheckModel::advice() const { return result_ ? SoundCheckResults::advice(result_->advice()) : QString(); }

double SoundCheckModel::fieldLevel() const {
  switch (phase_) {
    case Phase::quiet:
      return 0.06;
    case Phase::speaking:
      return 0.2;
    case Phase::measured:
      // A hum or noise above −40 dB keeps the field livelier, in line with the warning tags;
      // exactly −40 counts as calm.
      if (result_ && (result_->hum > 0 || (result_->noise && *result_->noise > -40))) return 0.1;
      return 0.03;
    case Phase::ready:
    case Phase::failed:
      break;
  }
  return 0.03;
}

QString SoundCheckModel::failureText() { return RecordTexts::cantHearMic; }

void SoundCheckModel::setMics(std::vector<AudioCore::AudioDevice> mics) {
  if (mics == mics_) return;
  mics_ = std::move(mics);
  Q_EMIT micsChanged();
}

void SoundCheckModel::setMic(std::optional<std::string> mic) {
  if (mic == mic_) return;
  mic_ = std::move(mic);
  Q_EMIT micChanged();
  // `micRows` carries the selected flag but is announced by this signal, so without it the old row
  // would stay marked.
  Q_EMIT micsChanged();  // the rows' selection
}

void SoundCheckModel::setKept(std::optional<VezuveVor::SoundCheck> kept) {
  if (kept == kept_) return;
  kept_ = std::move(kept);
  // heardVoice() falls back on the kept result and is announced with the phase, although the phase
  // itself has not changed.
  Q_EMIT phaseChanged();
}

void SoundCheckModel::setPhase(Phase phase, std::optional<VezuveVor::SoundCheck> result) {
  // Dropped before the comparison, so a result passed with another phase neither is stored nor
  // counts as a change. Measuring again with a different result is still announced.
  if (phase != Phase::measured) result.reset();
  if (phase == phase_ && result == result_) return;
  phase_ = phase;
  result_ = std::move(result);
  Q_EMIT phaseChanged();
}

}  // namespace Corvane

#include "moc_SoundCheckModel.cpp"
