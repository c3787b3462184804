#pragma once

#include "RecordInput.hpp"
#include "RecordSource.hpp"
#include "SourceChoices.hpp"
#include "VoiceHistory.hpp"

#include "PromptMode.hpp"

#include "Desk.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/EditError.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Mark.hpp"
#include "VezuveVor/document/Rundown.hpp"
#include "VezuveVor/words/PointFollower.hpp"
#include "VezuveVor/words/RetakeCue.hpp"
#include "VezuveVor/words/ScriptFollower.hpp"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QUuid>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_set>
#include <vector>

namespace Corvane {


class OpenEpisode;

// The record stage's model of one open episode: the sources it records, the plan part being
// recorded with the prompter's place, the running take and what it leaves pending until it goes
// into the episode, and one message for the screen. Every change of the episode goes through
// OpenEpisode::apply as one undo step. Main thread only; every property notifies only when its
// value really changes.
class RecordData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The episode screen makes the record stage's model.")
  Q_PROPERTY(int stateKind READ stateKind NOTIFY stateChanged)
  Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
  Q_PROPERTY(bool prompter READ prompter WRITE setPrompter NOTIFY prompterChanged)
  Q_PROPERTY(int mode READ modeIndex WRITE setModeIndex NOTIFY modeChanged)
  Q_PROPERTY(QString partID READ partText NOTIFY partIDChanged)
  Q_PROPERTY(int currentLine READ currentLine NOTIFY currentLineChanged)
  Q_PROPERTY(int currentPoint READ currentPoint NOTIFY planChanged)
  Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
  Q_PROPERTY(qint64 elapsed READ elapsed NOTIFY elapsedChanged)
  Q_PROPERTY(qint64 takeStart READ takeStart NOTIFY takeStartChanged)
  Q_PROPERTY(qint64 partLength READ partLength NOTIFY planChanged)
  Q_PROPERTY(QVariantList partChips READ chipList NOTIFY planChanged)
  Q_PROPERTY(QVariantList points READ pointList NOTIFY planChanged)
  Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
  Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY newNameChanged)
  Q_PROPERTY(bool hearsNothing READ hearsNothing NOTIFY hearsNothingChanged)
  Q_PROPERTY(QVariant room READ roomValue NOTIFY roomChanged)
  // What the record screen's views show (RecordDataViews.cpp); see RecordLooks for the texts.
  Q_PROPERTY(bool recording READ isRecording NOTIFY stateChanged)
  Q_PROPERTY(bool starting READ isStarting NOTIFY stateChanged)
  Q_PROPERTY(int sourceCount READ sourceCount NOTIFY sourcesChanged)
  // Said while a show of two records from one source with no other input or channel here: they
  // share it.
  Q_PROPERTY(QString sharedInput READ sharedInput NOTIFY sharedInputChanged)
  Q_PROPERTY(QString sourcesText READ sourcesText NOTIFY sourcesChanged)
  Q_PROPERTY(QVariantList sourceRows READ sourceRows NOTIFY sourceRowsChanged)
  Q_PROPERTY(qreal meterWidth READ meterWidth NOTIFY sourcesChanged)
  Q_PROPERTY(bool canToggleAdding READ canToggleAdding NOTIFY sourceRowsChanged)
  Q_PROPERTY(QVariantList choiceColumns READ choiceColumns NOTIFY choiceColumnsChanged)
  Q_PROPERTY(QString roomLabel READ roomLabel NOTIFY roomChanged)
  Q_PROPERTY(QString roomTone READ roomTone NOTIFY roomChanged)
  Q_PROPERTY(QString prompt READ prompt NOTIFY promptChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY planChanged)
  Q_PROPERTY(QStringList scriptLines READ scriptLineList NOTIFY planChanged)
  Q_PROPERTY(int markers READ markerCount NOTIFY planChanged)
  Q_PROPERTY(int retakes READ retakeCount NOTIFY planChanged)
  Q_PROPERTY(QString markersText READ markersText NOTIFY planChanged)
  Q_PROPERTY(QString retakesText READ retakesText NOTIFY planChanged)
  Q_PROPERTY(QString laneName READ laneName NOTIFY planChanged)
  Q_PROPERTY(QString laneColor READ laneColor NOTIFY planChanged)
  Q_PROPERTY(QString language READ language NOTIFY planChanged)
  // The spoken-language chips ({code, label}: "Detect it", the commonest languages heard here and
  // the chosen one) and the other languages heard, by name.
  Q_PROPERTY(QVariantList languageChips READ languageChips NOTIFY planChanged)
  Q_PROPERTY(QVariantList moreLanguages READ moreLanguages NOTIFY planChanged)
  Q_PROPERTY(QString moreLanguagesTitle READ moreLanguagesTitle CONSTANT)
  Q_PROPERTY(QString clock READ clock NOTIFY planChanged)

 public:
  using Input = RecordInput;
  // Sources one take records at most.
  static constexpr std::size_t mostSources = 8;

  struct State {
    enum class Kind { failed, ready, starting, recording };
    Kind kind = Kind::ready;
    QString failure;  // failed only
    static State ready() { return {Kind::ready, {}}; }
    static State starting() { return {Kind::starting, {}}; }
    static State recording() { return {Kind::recording, {}}; }
    static State failed(QString text) { return {Kind::failed, std::move(text)}; }
    bool operator==(const State&) const = default;
  };

  // One chip of the parts row; no id only for the one chip of an empty rundown.
  struct PartChip {
    std::optional<VezuveVor::EntityID> id;
    int number = 1;
    std::string title;
    std::int64_t length = 0;
    bool done = false;
    bool current = false;
    bool operator==(const PartChip&) const = default;
  };

  // One talking point as the prompter shows it.
  struct PointLine {
    VezuveVor::EntityID id;
    std::string text;
    std::string detail;
    bool said = false;
    bool operator==(const PointLine&) const = default;
  };

  // Starts on the first part still to record, with the remembered sources of the input.
  RecordData(std::shared_ptr<OpenEpisode> episode, Desk* desk, Input input, State state, QObject* parent = nullptr);
  ~RecordData() override;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  Desk* desk() const { return desk_; }
  const Input& input() const { return input_; }

  const State& state() const { return state_; }
  int stateKind() const { return int(state_.kind); }
  const std::vector<AudioCore::AudioDevice>& devices() const { return devices_; }
  const std::vector<RecordSource>& sources() const { return sources_; }
  bool adding() const { return adding_; }
  const QString& newName() const { return newName_; }
  void setNewName(const QString& name);
  const SourceChoices& choices() const { return choices_; }
  std::int64_t elapsed() const { return elapsed_; }
  const std::optional<QString>& warning() const { return warning_; }
  bool prompter() const { return prompter_; }
  void setPrompter(bool shown);
  PromptMode mode() const { return mode_; }
  void setMode(PromptMode mode);
  int modeIndex() const { return int(mode_); }
  void setModeIndex(int mode) { setMode(mode == int(PromptMode::script) ? PromptMode::script : PromptMode::points); }
  const std::optional<VezuveVor::EntityID>& partID() const { return partID_; }
  QString partText() const { return partID_ ? QString::fromStdString(partID_->value) : QString(); }
  int currentLine() const { return currentLine_; }
  bool paused() const { return paused_; }
  const std::optional<VezuveVor::Part>& pendingPart() const { return pendingPart_; }
  const std::unordered_set<VezuveVor::EntityID>& pendingSaid() const { return pendingSaid_; }
  const std::vector<VezuveVor::Mark>& pendingMarks() const { return pendingMarks_; }
  std::int64_t takeStart() const { return takeStart_; }
  const VoiceHistory& voice() const { return voice_; }
  const std::optional<double>& room() const { return room_; }
  QVariant roomValue() const { return room_ ? QVariant(*room_) : QVariant(); }
  bool hearsNothing() const { return hearsNothing_; }

  // The chosen part: in the rundown, else the pending part of the running take; none when no
  // part is chosen or it names no part.
  const VezuveVor::Part* part() const;
  // The first part without takes; the last part when every part has one; none without parts.
  static std::optional<VezuveVor::EntityID> firstUnrecorded(const VezuveVor::Episode& episode);

  // What the warning banner shows, the first that applies: the model's warning, the silent
  // microphone (until dismissed), the episode's notice, a failed state.
  std::optional<QString> message() const;
  QString messageText() const { return message().value_or(QString()); }
  // The banner's close button: takes away what message() shows, one at a time.
  Q_INVOKABLE void dismissMessage();

  // The plan side: what the prompter and the parts row show, and the ticks and marks.
  std::vector<PointLine> points() const;
  int currentPoint() const;
  std::vector<PartChip> partChips() const;
  std::int64_t partLength() const;
  std::int64_t recorded(const VezuveVor::EntityID& part) const;
  int marks(VezuveVor::Mark::Kind kind) const;
  // Chooses the part, unless a take runs, recording is paused or it is chosen already.
  void show(const VezuveVor::EntityID& part);
  Q_INVOKABLE void show(const QString& part) { show(VezuveVor::EntityID{part.toStdString()}); }
  // Marks the point said: pending while a take runs, else one "Plan Change" step.
  void tick(const VezuveVor::EntityID& point);
  Q_INVOKABLE void tick(const QString& point) { tick(VezuveVor::EntityID{point.toStdString()}); }
  // Drops a mark at the running take's current position; nothing outside a take.
  void drop(VezuveVor::Mark::Kind kind);
  Q_INVOKABLE void dropMarker() { drop(VezuveVor::Mark::Kind::marker); }
  Q_INVOKABLE void dropRetake() { drop(VezuveVor::Mark::Kind::retake); }
  // The next part without takes after the part, wrapping round; none when all have takes.
  static std::optional<VezuveVor::EntityID> toRecord(const VezuveVor::Episode& episode,
                                                     const std::optional<VezuveVor::EntityID>& after);

  // The text of a refused change.
  static QString text(const VezuveVor::EditError& error);

  QVariantList chipList() const;
  QVariantList pointList() const;

  // The views' values (RecordDataViews.cpp).
  bool isRecording() const { return state_.kind == State::Kind::recording; }
  bool isStarting() const { return state_.kind == State::Kind::starting; }
  int sourceCount() const { return int(sources_.size()); }
  QString sourcesText() const;
  // One row per source: id, caption, whereFrom, icon, device (whether it can move).
  QVariantList sourceRows() const;
  qreal meterWidth() const;
  // "Add a source": closed with 8 sources it cannot open (open it can always close).
  bool canToggleAdding() const;
  // The add panel's three columns: icon, title, empty text, rows (name, detail, enabled).
  QVariantList choiceColumns() const;
  Q_INVOKABLE void addChoice(int column, int row);
  // The source menu: one entry per place it may move to (title, checked); move and remove.
  Q_INVOKABLE QVariantList moveRows(const QString& source) const;
  Q_INVOKABLE void moveSource(const QString& source, int row);
  Q_INVOKABLE void removeSource(const QString& source);
  QString roomLabel() const;
  QString roomTone() const;
  // What the main area shows while the prompter is on: "script", "points" or "note".
  QString prompt() const;
  QString heading() const;
  std::vector<std::string> scriptLines() const;
  QStringList scriptLineList() const;
  int markerCount() const { return marks(VezuveVor::Mark::Kind::marker); }
  int retakeCount() const { return marks(VezuveVor::Mark::Kind::retake); }
  QString markersText() const;
  QString retakesText() const;
  QString laneName() const;
  QString laneColor() const;
  QString language() const;
  QVariantList languageChips() const;
  QVariantList moreLanguages() const;
  static QString moreLanguagesTitle();
  QString clock() const;
  // The pause button and the R key; the record button (true: every part is recorded now).
  Q_INVOKABLE void pauseKey() { recordKey(); }
  Q_INVOKABLE void pressRecord();
  Q_INVOKABLE void nextKey();
  Q_INVOKABLE void goToPart(const QString& part);
  Q_INVOKABLE void addPart();

  // The takes. start() records every source onto its voice track from the episode's next take
  // position, in the chosen part (a pending new one when none is chosen); stop() commits the
  // take as one "Recording" step, every caller waiting for the same commit; pause() stops and
  // keeps the pause until the next start. recordButton() gives true when, after the take it
  // ended, every part has takes. go(), newPart() and next() stop a running take around the
  // change and record on into the new part.
  QCoro::Task<> start();
  QCoro::Task<> stop();
  QCoro::Task<> pause();
  QCoro::Task<bool> recordButton();
  QCoro::Task<> go(VezuveVor::EntityID to);
  QCoro::Task<> newPart();
  QCoro::Task<> next();
  // The record screen came and went: devices read and watched, the inputs opened for the
  // meters, the voice listened to and dictation made ready; then all of it let go, a running
  // take stopped and committed.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();
  // The record key and the pause button: pause while recording, nothing while starting, else start.
  Q_INVOKABLE void recordKey();

  // The sources. Edits of the list are refused while a take runs (moves and removals also
  // while paused), past 8 sources and for the last one; each stores the list and opens the
  // inputs again.
  Q_INVOKABLE void toggleAdding();
  void add(const SourceChoices::Choice& choice);
  std::vector<SourceChoices::Choice> moves(const QUuid& source) const;
  void move(const QUuid& source, const SourceChoices::Choice& to);
  void remove(const QUuid& source);
  // The live level of the source at this position in dB, none without an open recorder.
  std::optional<double> level(int index) const;
  Q_INVOKABLE QVariant levelOf(int index) const;
  // Reads the devices and fits the sources to them: the first source moves to the home device
  // when its own is gone, others are left out with a warning.
  void refreshDevices();
  // The show's people (the show store's), before the stage first shows: a show of two fits a
  // source to each where the computer has two inputs or an interface of two channels.
  void setPeople(StudioSetup::People people) { people_ = people; }
  QString sharedInput() const;
  // Whether the device of a source is no longer among the devices.
  bool sourceDeviceGone() const;
  void openForMeter();
  void listenToVoice();
  void watchDevices();
  // The voice track of every source in source order, adding missing ones as one "Track Change".
  std::expected<std::vector<VezuveVor::EntityID>, VezuveVor::EditError> tracksForSources();
  // The loudest level of the sources that are devices (programs never count), or none.
  std::optional<float> microphonesPeak(const AudioCore::CaptureState& state) const;
  // A peak of the running take at a frame: two seconds of exact zeros mean no sound arrives.
  void hear(float peak, std::int64_t at);
  // One turn of the meter cycle (every 50 ms while the screen shows).
  void meterCycle(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
  static std::optional<double> roomReading(const std::vector<double>& levels);

  // Following speech: the plan's language (the episode's, else the plan text's, else the
  // user's), the spoken language set as one "Language Change", dictation made ready, a take
  // followed, words used and forgotten.
  std::string planLanguage() const;
  void speak(const std::string& code);
  Q_INVOKABLE void speak(const QString& code) { speak(code.toStdString()); }
  QCoro::Task<> prepareSpeech();
  void follow(const std::vector<VezuveVor::RecordingNote>& notes);
  void heard(const HeardWords& words);
  void stopFollowing();
  std::optional<std::string> readyLanguage() const { return speech_ ? speech_->ready : std::nullopt; }
  bool following() const { return following_.has_value(); }
  const std::optional<std::filesystem::path>& takeToFollow() const { return takeToFollow_; }
  bool hasRecorder() const { return recorder_ != nullptr; }

 Q_SIGNALS:
  void stateChanged();
  void devicesChanged();
  void sourcesChanged();
  void sharedInputChanged();
  void addingChanged();
  void newNameChanged();
  void choicesChanged();
  void elapsedChanged();
  void warningChanged();
  void prompterChanged();
  void modeChanged();
  void partIDChanged();
  void currentLineChanged();
  void pausedChanged();
  void pendingChanged();
  void takeStartChanged();
  void roomChanged();
  void hearsNothingChanged();
  void messageChanged();
  // Anything the parts row, the points or the part's length are made from.
  void planChanged();
  // A take's commit ended (applied, refused or failed).
  void committed();
  void sourceRowsChanged();
  void choiceColumnsChanged();
  void promptChanged();
  // The record button ended the recording and every part has takes.
  void allRecorded();

 private:
  template <class T>
  bool change(T& field, T value, void (RecordData::*signal)()) {
    if (field == value) return false;
    field = std::move(value);
    Q_EMIT(this->*signal)();
    return true;
  }
  void setState(State state);
  void setWarning(std::optional<QString> warning);
  // The sources of a stage with none yet: the home device, and for a show of two a second one.
  std::vector<RecordSource> firstSources(const AudioCore::AudioDevice& home);
  // A show of two with one device source: the other person's source added where there is an
  // input for it (another microphone, else the first one's second channel), both named.
  void seatBoth(std::vector<RecordSource>& sources) const;
  // A show of two with two device sources: an unnamed first is "You", an unnamed second the
  // co-host or guest.
  void namePeople(std::vector<RecordSource>& sources) const;
  void setPartID(std::optional<VezuveVor::EntityID> part);
  void setCurrentLine(int line) { change(currentLine_, line, &RecordData::currentLineChanged); }
  void setPaused(bool paused) { change(paused_, paused, &RecordData::pausedChanged); }
  void setElapsed(std::int64_t frames);
  void setHearsNothing(bool silent);
  void setSilenceDismissed(bool dismissed);
  void tellPending();
  // A marker at each change of the input's stream in `changedAt` not marked yet.
  void markChanges(const std::vector<std::int64_t>& changedAt, std::vector<VezuveVor::Mark>& marks);
  // The mode that suits a newly chosen part: script for a script-only part, points for one
  // with points, else unchanged.
  void suitMode();
  const VezuveVor::Episode& document() const;

  void tellMessage();
  void connectViews();
  void setAdding(bool adding) { change(adding_, adding, &RecordData::addingChanged); }
  void setSources(std::vector<RecordSource> sources) { change(sources_, std::move(sources), &RecordData::sourcesChanged); }
  void setRoom(std::optional<double> room) { change(room_, room, &RecordData::roomChanged); }
  void setTakeStart(std::int64_t at) { change(takeStart_, at, &RecordData::takeStartChanged); }
  void closeInputs();
  void edited(std::vector<RecordSource> sources);
  static QCoro::Task<> watchTake(QPointer<RecordData> self, std::uint64_t generation);
  // A source's device went away during the take: the take ends there and says so.
  static QCoro::Task<> deviceGone(QPointer<RecordData> self);
  static QCoro::Task<> meterLoop(QPointer<RecordData> self, std::uint64_t generation);
  static QCoro::Task<> deviceLoop(QPointer<RecordData> self, std::uint64_t generation,
                                  std::unique_ptr<RecordStream<bool>> changes);
  static QCoro::Task<> wordLoop(QPointer<RecordData> self, std::uint64_t generation,
                                std::unique_ptr<RecordStream<HeardWords>> words);
  static QCoro::Task<> stopping(QPointer<RecordData> self);
  void hearTake();
  void endFollow();  // the dictation followed ends, and any word loop with it
  void endDeviceWatch();
  void failStart(QString text);

  // What a take leaves for its commit, taken from the model when the take stops.
  struct Pending {
    std::optional<VezuveVor::Part> part;
    std::unordered_set<VezuveVor::EntityID> said;
    std::vector<VezuveVor::Mark> marks;
  };
  QCoro::Task<> finish(std::shared_ptr<TakeRecorder> recorder);
  QCoro::Task<VezuveVor::Edit> withSting(VezuveVor::Edit edit);
  VezuveVor::Edit withPending(VezuveVor::Edit edit, const Pending& pending) const;
  void dropPending(const Pending& pending);

  State state_;
  std::vector<AudioCore::AudioDevice> devices_;
  std::vector<RecordSource> sources_;
  bool adding_ = false;
  QString newName_;
  SourceChoices choices_;
  std::int64_t elapsed_ = 0;
  std::optional<QString> warning_;
  bool prompter_ = true;
  PromptMode mode_ = PromptMode::points;
  std::optional<VezuveVor::EntityID> partID_;
  int currentLine_ = 0;
  bool paused_ = false;
  std::optional<VezuveVor::Part> pendingPart_;
  std::unordered_set<VezuveVor::EntityID> pendingSaid_;
  std::vector<VezuveVor::Mark> pendingMarks_;
  std::int64_t takeStart_ = 0;
  std::size_t changesMarked_ = 0;  // of the running take's stream changes
  VoiceHistory voice_;
  std::optional<double> room_;
  std::shared_ptr<OpenEpisode> episode_;
  Input input_;
  QPointer<Desk> desk_;
  bool shown_ = true;
  bool hearsNothing_ = false;
  StudioSetup::People people_ = StudioSetup::People::solo;
  bool seated_ = false;  // both people of a show of two had a source of their own
  bool silenceDismissed_ = false;
  std::optional<QString> message_;  // what messageChanged last told
  std::shared_ptr<TakeRecorder> recorder_;
  // Each long-lived task ends when its generation moves on (cancelled or replaced).
  std::uint64_t watchGeneration_ = 0;
  std::uint64_t listenGeneration_ = 0;
  std::uint64_t pluggingGeneration_ = 0;
  std::stop_source pluggingStop_;  // ends the device watch, a connection to the sound server of its own
  std::uint64_t followGeneration_ = 0;
  std::stop_source followStop_;  // ends the take's dictation, which holds a recogniser and a thread
  bool stopping_ = false;
  bool devicesChanged_ = false;
  std::optional<std::int64_t> silentSince_;
  struct Speech {
    std::string asked;
    std::optional<std::string> ready;
  };
  std::optional<Speech> speech_;
  std::optional<std::filesystem::path> takeToFollow_;
  struct Following {
    std::string language;
  };
  std::optional<Following> following_;
  // From the first take on, the recognisers that hear the takes stay loaded while the model lives
  // (the episode is open): loading them again for every take took and gave back some 90 MB for
  // the live dictation and the Whisper model's size, a million blocks in all.
  std::shared_ptr<const void> keptHearing_;
  std::optional<VezuveVor::PointFollower> pointFollower_;
  std::optional<VezuveVor::ScriptFollower> scriptFollower_;
  std::optional<VezuveVor::RetakeListener> retakeListener_;
  // The part of a take being committed, still the chosen part until it is in the rundown.
  std::optional<VezuveVor::Part> committing_;
};

}  // namespace Corvane
