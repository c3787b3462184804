// Following speech while recording: the language, dictation made ready, the take's file heard
// live, and what the words tick, move and mark.
#include "RecordData.hpp"

#include "OpenEpisode.hpp"

#include "StudioAudio/dictation/Dictation.hpp"

#include <QLocale>

namespace Corvane {

using VezuveVor::EntityID;

namespace {

// A retake cue marks where the retake begins: a little before the cue's first word.
constexpr std::int64_t cueLead = 14400;

}  // namespace

std::string RecordData::planLanguage() const {
  // An episode with its own language keeps it. Otherwise the language is detected from the points,
  // details and script lines of the whole rundown, then taken from the system locale, and is "en"
  // when the locale gives no code or "C".
  const auto& episode = document();
  if (!episode.language.empty()) return episode.language;
  std::string plan;
  for (const auto& part : episode.rundown.parts) {
    for (const auto& point : part.points) plan += point.text + " " + point.detail + "\n";
    for (const auto& line : part.scriptLines()) plan += line + "\n";
  }
  if (auto found = StudioAudio::Dictation::language(plan)) return *found;
  const QString code = QLocale::languageToCode(QLocale().language());
  return code.isEmpty() || code == u"C" ? "en" : code.toStdString();
}

void RecordData::speak(const std::string& code) {
  if (code == document().language) return;
  (void)episode_->apply(VezuveVor::Edit::setLanguage(code), Change::language);
  prepareSpeech();
}

// Sets speech_ before it waits, so a second call for the same language returns at once even while
// the first still waits. Until the answer comes, ready is empty and hearTake follows nothing.
QCoro::Task<> RecordData::prepareSpeech() {
  const std::string language = planLanguage();
  if (speech_ && speech_->asked == language) co_return;
  speech_ = Speech{language, std::nullopt};
  if (!input_.speech) co_return;
  QPointer<RecordData> self(this);
  auto ready = co_await input_.speech(language);
  // The language may have changed during the wait; an answer to an older question is dropped,
  // since the newer call brings its own.
  if (!self || !speech_ || speech_->asked != language) co_return;
  speech_->ready = std::move(ready);
  hearTake();
}

void RecordData::follow(const std::vector<VezuveVor::RecordingNote>& notes) {
  stopFollowing();
  // Only a microphone or an interface input is dictated, never another program's sound.
  const auto device = std::find_if(sources_.begin(), sources_.end(), [](const RecordSource& s) { return s.isDevice(); });
  // The notes come in source order, so the device's place among the sources is also its note's:
  // with an app first and a microphone second, at is 1 and notes[1] names the file.
  const auto at = std::size_t(device - sources_.begin());
  if (device == sources_.end() || at >= notes.size()) return;
  takeToFollow_ = episode_->package().url / notes[at].source.file;
  hearTake();
}

// Both follow and prepareSpeech call this, and whichever comes last starts the hearing: a take may
// begin before its language is ready. A call with the language already followed changes nothing;
// another language starts the hearing and the followers anew.
void RecordData::hearTake() {
  if (state_.kind != State::Kind::recording || !takeToFollow_) return;
  if (!speech_ || !speech_->ready) {
    endFollow();
    // Cleared so that the same language, once ready again, is not taken for one still being
    // followed.
    following_.reset();
    return;
  }
  const std::string language = *speech_->ready;
  if (following_ && following_->language == language) return;
  endFollow();
  std::vector<VezuveVor::PointFollower::Given> given;
  std::unordered_set<EntityID> covered;
  for (const auto& line : points()) {
    given.push_back({line.id, line.text + " " + line.detail});
    if (line.said) covered.insert(line.id);
  }
  pointFollower_.emplace(given, std::move(covered), language);
  const auto* chosen = part();
  const auto lines = chosen ? chosen->scriptLines() : std::vector<std::string>{};
  // The line is clamped before the cast, because -1 as a size_t would be a huge index.
  scriptFollower_.emplace(lines, std::size_t(std::max(currentLine_, 0)), language);
  retakeListener_.emplace(language);
  following_ = Following{language};
  // The generation passed here is the one endFollow has just raised, so loops of earlier hearings
  // no longer match it. Without a hear operation the stream is null and wordLoop returns at once.
  wordLoop(this, followGeneration_, input_.hear ? input_.hear(*takeToFollow_, language, followStop_.get_token()) : nullptr);
}

// Words already on their way from the old stream are dropped by the raised generation. A stop
// source stays stopped once asked, so the next hearing needs a fresh one.
void RecordData::endFollow() {
  ++followGeneration_;
  followStop_.request_stop();
  followStop_ = std::stop_source{};
}

QCoro::Task<> RecordData::wordLoop(QPointer<RecordData> self, std::uint64_t generation,
                                   std::unique_ptr<RecordStream<HeardWords>> words) {
  if (!words) co_return;
  while (true) {
    auto heard = co_await words->next();
    if (!self || self->followGeneration_ != generation || !heard) co_return;
    if (!heard->empty()) self->heard(*heard);
  }
}

void RecordData::heard(const HeardWords& words) {
  if (state_.kind != State::Kind::recording) return;
  if (pointFollower_)
    for (const auto& point : pointFollower_->hear(words)) tick(point);
  // Speech only moves the script forward; a line at or before the current one is ignored.
  if (scriptFollower_)
    if (const auto line = int(scriptFollower_->hear(words)); line > currentLine_) setCurrentLine(line);
  if (retakeListener_)
    if (const auto cue = retakeListener_->hear(words)) {
      // With the take at 480000 and a cue at 48000 the mark lands on 513600. A cue at 9600 would
      // give 475200, before the take, and is held at 480000.
      pendingMarks_.push_back(
          {EntityID::make('m'), VezuveVor::Mark::Kind::retake, std::max(takeStart_, takeStart_ + *cue - cueLead)});
      tellPending();
    }
}

void RecordData::stopFollowing() {
  endFollow();
  following_.reset();
  takeToFollow_.reset();
  pointFollower_.reset();
  scriptFollower_.reset();
  retakeListener_.reset();
}

}  // namespace Corvane
