#pragma once

#include "AudioCore/AudioDevice.hpp"
#include "AudioCore/CaptureState.hpp"
#include "VezuveVor/mix/SoundCheck.hpp"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <string>
#include <vector>

namespace Corvane {

// What the sound check's views read of the sound check's model and call on it: the microphones
// offered (`mics`), the chosen one (`mic`, a device uid), where the check stands (`phase`, with
// its result once measured) and the open capture the input meter follows. The model derives from
// it, keeps these three through the setters (each announces only a real change) and does the
// work in `choose` and `listen`; the views start, own and cancel nothing. Main thread only.
class SoundCheckModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The sound check's model gives it.")
  // One entry per microphone in order: {uid, name, detail, selected}.
  Q_PROPERTY(QVariantList micRows READ micRows NOTIFY micsChanged)
  Q_PROPERTY(int micCount READ micCount NOTIFY micsChanged)
  Q_PROPERTY(QString mic READ micText NOTIFY micChanged)
  // "ready", "quiet", "speaking", "failed" or "measured".
  Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
  Q_PROPERTY(bool listening READ listening NOTIFY phaseChanged)
  Q_PROPERTY(bool measured READ measured NOTIFY phaseChanged)
  // Measured with a voice heard, or before a new result the kept one heard one: what ticks the
  // step, since a check that heard nobody is not done.
  Q_PROPERTY(bool heardVoice READ heardVoice NOTIFY phaseChanged)
  // The result's tags in order ({label, icon, tone}) and its one sentence of advice ("" for none);
  // empty unless measured.
  Q_PROPERTY(QVariantList resultTags READ resultTags NOTIFY phaseChanged)
  Q_PROPERTY(QString advice READ advice NOTIFY phaseChanged)
  // How lively the room field moves in this phase (0.03 … 0.2).
  Q_PROPERTY(double fieldLevel READ fieldLevel NOTIFY phaseChanged)
  Q_PROPERTY(QString failureText READ failureText CONSTANT)
 public:
  enum class Phase { ready, quiet, speaking, failed, measured };

  using QObject::QObject;

  const std::vector<AudioCore::AudioDevice>& mics() const { return mics_; }
  const std::optional<std::string>& mic() const { return mic_; }
  Phase currentPhase() const { return phase_; }
  // The result, only while measured.
  const std::optional<VezuveVor::SoundCheck>& result() const { return result_; }

  // Makes the device the chosen microphone; the model ignores it while listening or when it is
  // the chosen one already.
  virtual void choose(const AudioCore::AudioDevice& device) = 0;
  // Runs the check on the chosen microphone; the model ignores it while listening or when the
  // choice names no listed device.
  Q_INVOKABLE virtual void listen() = 0;
  // The state of the capture open on the chosen microphone; none without one.
  virtual std::optional<AudioCore::CaptureState> captureState() const = 0;

  // The input meter's raw level: 20 × log10 of the capture's first level (a level of 0 reads as
  // the meter's floor); none without a capture or without levels.
  std::optional<double> inputLevel() const;

  // The row at this position of `micRows` chosen (nothing for a position out of the list).
  Q_INVOKABLE void chooseAt(int index);

  QVariantList micRows() const;
  int micCount() const { return int(mics_.size()); }
  QString micText() const { return mic_ ? QString::fromStdString(*mic_) : QString(); }
  QString phaseName() const;
  bool listening() const { return phase_ == Phase::quiet || phase_ == Phase::speaking; }
  bool measured() const { return phase_ == Phase::measured; }
  bool heardVoice() const {
    const auto& last = result_ ? result_ : kept_;
    return last && last->advice() != VezuveVor::SoundCheck::Advice::silent;
  }
  QVariantList resultTags() const;
  QString advice() const;
  double fieldLevel() const;
  static QString failureText();

 Q_SIGNALS:
  void micsChanged();
  void micChanged();
  void phaseChanged();

 protected:
  void setMics(std::vector<AudioCore::AudioDevice> mics);
  void setMic(std::optional<std::string> mic);
  // A result goes with `measured` only.
  void setPhase(Phase phase, std::optional<VezuveVor::SoundCheck> result = std::nullopt);
  // The result of an earlier check, kept with the show setup.
  void setKept(std::optional<VezuveVor::SoundCheck> kept);

 private:
  std::vector<AudioCore::AudioDevice> mics_;
  std::optional<std::string> mic_;
  Phase phase_ = Phase::ready;
  std::optional<VezuveVor::SoundCheck> result_;
  std::optional<VezuveVor::SoundCheck> kept_;
};

}  // namespace Corvane
