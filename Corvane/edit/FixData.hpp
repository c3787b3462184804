#pragma once

#include "Change.hpp"
#include "RecordInput.hpp"
#include "RecordSource.hpp"
#include "TimelineContent.hpp"

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/AudioDevice.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/package/RecordingNote.hpp"
#include "VezuveVor/time/Cut.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

class Desk;
class OpenEpisode;

// Recording a new stretch of voice straight into the edit stage: a phrase of the transcript
// recorded again in place (the old one kept under a cut), or a new take at the playhead on the
// user's own voice track. The user first hears up to 3 seconds of the episode before the spot,
// then recording starts by itself; the stopped take is placed as one undo step. The edit stage's
// model makes one per open episode and owns it. Main thread.
class FixData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the edit stage's model")
  Q_PROPERTY(int shown READ shownValue NOTIFY shownChanged)
  Q_PROPERTY(QVariantMap strip READ strip NOTIFY stripChanged)
 public:
  enum class State { idle, listening, recording, done };

  // What is recorded: placed at the raw frame `at` (room is made there), replacing the raw range
  // `over` (none for a new take), on `track`, in plan part `part`, heard from the edited frame
  // `heard`, where the lead-in ends and the new-take marker starts.
  struct Target {
    std::int64_t at = 0;
    std::optional<VezuveVor::Cut> over;
    QString quote;
    VezuveVor::EntityID track;
    std::optional<VezuveVor::EntityID> part;
    std::int64_t heard = 0;
    bool operator==(const Target&) const = default;
  };

  // How the microphone is reached: whether it may be used, a recorder on the microphone that
  // suits a track's name, and the remembered record sources.
  struct Input {
    std::function<QCoro::Task<bool>()> allowed;
    std::function<std::expected<std::unique_ptr<TakeRecorder>, AudioCore::AudioError>(
        const VezuveVor::EpisodePackage&, const std::string&)>
        make;
    std::function<std::vector<RecordSource>()> remembered;

    static Input studio();
    // The source to record a track of that name: the remembered device source of that shown
    // name, else the first remembered one present, else the default input unless Bluetooth,
    // else the first built-in input, else the first input; none without an input.
    static std::optional<RecordSource> microphone(const std::string& name, const std::vector<RecordSource>& remembered,
                                                  const std::vector<AudioCore::AudioDevice>& devices);
  };

  static constexpr std::int64_t leadIn = 144000;  // 3 seconds at 48 kHz

  explicit FixData(std::shared_ptr<OpenEpisode> episode, Input input = Input::studio(), QObject* parent = nullptr);
  ~FixData() override;

  State state() const { return state_; }
  const std::optional<Target>& target() const { return target_; }
  std::int64_t length() const { return length_; }
  // The state as shown: done only while the placed take is still there and is the next undo.
  State shown() const;
  int shownValue() const { return int(shown()); }
  std::optional<TimelineContent::NewTake> newTake() const;
  // What the strip shows: its mark, label, clock and buttons.
  QVariantMap strip() const;

  // Recording at the playhead on the user's own voice track; none without a voice track.
  std::optional<Target> hereTarget() const;
  // Starts the lead-in and the recording; ignored while listening, recording or stopping.
  void begin(Target target);
  // Ends a recording and places it; a second call waits for the first. Nothing in the lead-in.
  QCoro::Task<> stop();
  // Abandons the lead-in or the recording; nothing of it enters the episode.
  void cancel();
  // The strip's Undo: while the placed take is shown done, undoes it once.
  Q_INVOKABLE void undo();
  Q_INVOKABLE void stopFromStrip();
  Q_INVOKABLE void cancelFromStrip() { cancel(); }

  // The user's own voice track: the one named like the first remembered device source, else the
  // first voice track.
  static std::optional<VezuveVor::EntityID> ownTrack(const VezuveVor::Episode& episode,
                                                     const std::vector<RecordSource>& remembered);

  void setCommit(std::function<bool(const VezuveVor::Edit&, Change)> commit) { commit_ = std::move(commit); }
  void setWarn(std::function<void(const QString&)> warn) { warn_ = std::move(warn); }
  void setDesk(Desk* desk);
  bool stopping() const { return stopping_; }

 Q_SIGNALS:
  void stateChanged();
  void targetChanged();
  void lengthChanged();
  void shownChanged();
  void stripChanged();
  // What the timeline marks changed.
  void newTakeChanged();
  void stopped();

 private:
  const VezuveVor::Episode& current() const;
  QCoro::Task<> listenThenRecord(std::uint64_t run);
  QCoro::Task<bool> leadInTo(std::int64_t heard, std::uint64_t run);
  QCoro::Task<> follow(std::uint64_t watch);
  QCoro::Task<> finish(std::shared_ptr<TakeRecorder> recorder, Target target);
  static QCoro::Task<> ending(QPointer<FixData> self);
  // Stops a recorder and removes its take files and notes; nothing enters the episode.
  static QCoro::Task<> discard(std::shared_ptr<TakeRecorder> recorder, std::vector<VezuveVor::RecordingNote> notes,
                               VezuveVor::EpisodePackage package);
  void fail(const QString& text);
  void warn(const QString& text);
  void setState(State state);
  void setTarget(std::optional<Target> target);
  void setLength(std::int64_t length);
  void tellShown();

  std::shared_ptr<OpenEpisode> episode_;
  State state_ = State::idle;
  std::optional<Target> target_;
  std::int64_t length_ = 0;
  std::function<bool(const VezuveVor::Edit&, Change)> commit_ = [](const VezuveVor::Edit&, Change) { return false; };
  std::function<void(const QString&)> warn_ = [](const QString&) {};
  QPointer<Desk> desk_;
  Input input_;
  std::shared_ptr<TakeRecorder> recorder_;
  std::vector<VezuveVor::RecordingNote> notes_;
  // Each run of listen-then-record and of following has a number; cancelling moves it on, and
  // a task that finds its number gone ends at its next look.
  std::uint64_t run_ = 0;
  std::uint64_t watch_ = 0;
  bool stopping_ = false;
  std::optional<std::pair<VezuveVor::EntityID, Change>> placed_;
  State shownLast_ = State::idle;
  QVariantMap stripLast_;
  std::optional<TimelineContent::NewTake> newTakeLast_;
};

}  // namespace Corvane
