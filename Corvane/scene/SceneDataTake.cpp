// Recording the scene's voice: one take of the whole script, followed line by line while it is
// written, dictated once more when it is done and stored as the scene's voice.
#include "AudioMessage.hpp"
#include "OpenEpisode.hpp"
#include "Rehearsal.hpp"
#include "SceneData.hpp"
#include "SceneTexts.hpp"

#include <StudioAudio/dictation/Dictation.hpp>
#include <StudioAudio/dictation/Hearing.hpp>
#include <VezuveVor/words/ScriptFollower.hpp>

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace Corvane {

using VezuveVor::SceneVideo;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::int64_t shortest = 48000;  // one second: a shorter take is not kept

// The blocking steps of a capture, on the pool. (Made outside the coroutines: g++ 12 frees a
// lambda's captured path twice when the lambda is made inside a co_await expression.)
QFuture<std::expected<void, AudioCore::AudioError>> begun(std::shared_ptr<AudioCore::Capture> capture, fs::path audio,
                                                          fs::path peaks) {
  // The lambda shares the capture, so it lives until the start is over, even when the model has
  // gone.
  return QtConcurrent::run([capture = std::move(capture), audio = std::move(audio), peaks = std::move(peaks)] {
    capture->open();
    return capture->start({audio}, {peaks});
  });
}

QFuture<void> stopped(std::shared_ptr<AudioCore::Capture> capture) {
  return QtConcurrent::run([capture = std::move(capture)] { (void)capture->stop(); });
}

// Follows the reading: each heard list moves the follower, and the line it names is lit.
QCoro::Task<> following(QPointer<SceneData> self, std::unique_ptr<RecordStream<HeardWords>> stream,
                        std::vector<std::string> lines, std::string language, std::stop_token stop,
                        std::function<void(std::size_t)> light) {
  // Without live hearing no line is lit, but the recording goes on.
  if (!stream) co_return;
  VezuveVor::ScriptFollower follower(lines, 0, language);
  while (!stop.stop_requested()) {
    auto heard = co_await stream->next();
    // Checked again after the wait, since the model may have gone or the take ended while the next
    // words were awaited.
    if (!self || stop.stop_requested() || !heard) break;
    light(follower.hear(*heard));
  }
}

}  // namespace

SceneData::Input SceneData::Input::live() {
  const auto rehearsal = Rehearsal::Input::live();
  Input input;
  input.allowed = rehearsal.allowed;
  input.capture = rehearsal.capture;
  input.hear = [](fs::path take, std::string language, std::stop_token stop) -> std::unique_ptr<RecordStream<HeardWords>> {
    const auto locale = StudioAudio::Dictation::prepare(language);
    if (!locale) return nullptr;
    return liveHearing(StudioAudio::Dictation::hear(take, *locale), std::move(stop));
  };
  // Has no captures: a coroutine lambda's captures live in the lambda object, not in the
  // coroutine, and would be gone if that object went during the wait. The arguments are copied
  // into the coroutine.
  input.words = [](fs::path file, std::string language) -> QCoro::Task<std::optional<std::vector<VezuveVor::TimedWord>>> {
    auto dictated = QtConcurrent::run([file = std::move(file), language = std::move(language)] {
      return StudioAudio::Dictation::words(file, language);
    });
    co_return co_await dictated;
  };
  input.language = [](std::string text) { return StudioAudio::Dictation::language(text); };
  return input;
}

// Can be called at different stages of a take: a file that isn't there is no error, and other
// errors are ignored. It needs no model, as cancel() runs it on the pool.
void SceneData::removeTake(const fs::path& audio, const fs::path& peaks) {
  std::error_code ignored;
  fs::remove(audio, ignored);
  fs::remove(peaks, ignored);
}

// Asks for permission, makes a capture, starts it on the pool and hands it to the model. After the
// permission and after the start it checks that the model is still there and that cancel() hasn't
// ended this attempt; a capture already started is then stopped and its files removed.
QCoro::Task<> SceneData::record() {
  if (phase_ != Phase::off || starting_ || finishing_ || !scene() || scene()->lines.empty() ||
      making_.kind == Making::Kind::working)
    co_return;
  QPointer<SceneData> self(this);
  stopPreview();
  setProblem(std::nullopt);
  // phase_ stays off until the capture runs, so this flag is what refuses a second record() in
  // between.
  starting_ = true;
  // With attempt_ at 3 this start is 4. A cancel() during a wait makes it 5, and 5 against 4 ends
  // the start.
  const auto attempt = ++attempt_;
  const bool allowed = co_await input_.allowed();
  if (!self) co_return;
  if (attempt_ != attempt) {  // cancelled meanwhile
    starting_ = false;
    co_return;
  }
  if (!allowed) {
    starting_ = false;
    setProblem(audioMessage(AudioCore::AudioError::permission));
    co_return;
  }
  const auto package = episode_->package();
  const auto id = VezuveVor::EntityID::make('s');
  // One id names the audio, the peaks and, in done(), the voice's source.
  Take take{id, package.takes() / (id.value + ".caf"), package.peaks() / (id.value + ".peaks")};
  auto made = input_.capture();
  // An error and a missing device differ: the first brings its own message, an empty capture says
  // that a microphone is needed.
  if (!made || !*made) {
    starting_ = false;
    setProblem(made ? SceneTexts::noMicrophone : audioMessage(made.error()));
    co_return;
  }
  auto capture = std::make_shared<AudioCore::Capture>(std::move(**made));
  std::error_code error;
  fs::create_directories(package.takes(), error);
  fs::create_directories(package.peaks(), error);
  auto starting = begun(capture, take.url, take.peaks);
  const auto started = co_await std::move(starting);
  if (!self || attempt_ != attempt) {
    // The model or the attempt went while the capture started: nothing of the take stays.
    auto stopping = stopped(capture);
    co_await std::move(stopping);
    removeTake(take.url, take.peaks);
    if (self) starting_ = false;
    co_return;
  }
  starting_ = false;
  if (!started) {
    removeTake(take.url, take.peaks);
    setProblem(audioMessage(started.error()));
    co_return;
  }
  // Until here cancel() finds no capture_ and works through attempt_ alone.
  capture_ = std::move(capture);
  take_ = take;
  // The phase comes before follow(), since a heard line is lit just while it is recording.
  setPhase(Phase::recording, 0);
  follow(take.url);
}

void SceneData::startRecording() { QCoro::connect(record(), this, [] {}); }

void SceneData::follow(fs::path take) {
  std::vector<std::string> lines;
  if (scene())
    for (const auto& line : scene()->lines) lines.push_back(line.text);
  const auto language = this->language();
  following_.request_stop();
  // The old token stays stopped, so the new following needs its own source.
  following_ = std::stop_source();
  auto stream = input_.hear ? input_.hear(std::move(take), language, following_.get_token()) : nullptr;
  QPointer<SceneData> self(this);
  QCoro::connect(following(self, std::move(stream), std::move(lines), language, following_.get_token(),
                           [self](std::size_t line) {
                             if (self && self->phase_ == Phase::recording) self->setCurrent(line);
                           }),
                 this, [] {});
}

QCoro::Task<> SceneData::done() {
  if (phase_ != Phase::recording || !capture_ || !take_ || finishing_) co_return;
  QPointer<SceneData> self(this);
  following_.request_stop();
  // From here the take is kept: a cancel() no longer removes it.
  finishing_ = true;
  setPhase(Phase::hearing, std::nullopt);
  // Local copies serve the steps after the waits; the members are cleared once the capture has
  // stopped.
  const auto capture = capture_;
  const Take take = *take_;
  auto stopping = stopped(capture);
  co_await std::move(stopping);
  if (!self) co_return;
  const std::int64_t frames = capture->state().framesWritten;
  capture_.reset();
  take_.reset();
  // 47999 frames are dropped with a message, 48000 are kept. A take without a single frame is
  // dropped without a message.
  if (frames < shortest) {
    removeTake(take.url, take.peaks);
    finishing_ = false;
    setProblem(frames > 0 ? std::optional(SceneTexts::tooShort) : std::nullopt);
    setPhase(Phase::off, std::nullopt);
    co_return;
  }
  const auto language = this->language();
  auto dictating = input_.words ? input_.words(take.url, language)
                                : []() -> QCoro::Task<std::optional<std::vector<VezuveVor::TimedWord>>> {
    co_return std::nullopt;
  }();
  auto words = co_await std::move(dictating);
  if (!self) co_return;
  finishing_ = false;
  if (scene()) {
    VezuveVor::Source source{take.id, VezuveVor::Source::Kind::recording, "takes/" + take.id.value + ".caf", 1, frames,
                             SceneTexts::voiceName.toStdString(), std::nullopt};
    // Copied after the dictation, so script edits made during it are kept beside the new voice.
    SceneVideo changed = *scene();
    // Without words the voice is still stored, with an empty list and so without captions.
    changed.voice = SceneVideo::Voice{std::move(source), words.value_or(std::vector<VezuveVor::TimedWord>{})};
    apply(changed);
  } else {
    removeTake(take.url, take.peaks);  // the scene went meanwhile: the take has no place
  }
  // Comes last, because canMake() and record() need this phase: both stay refused until the voice
  // is in the scene.
  setPhase(Phase::off, std::nullopt);
}

void SceneData::finishRecording() { QCoro::connect(done(), this, [] {}); }

void SceneData::cancel() {
  following_.request_stop();
  // Ends a start that is still waiting and has no capture_ yet; the part below ends a take that is
  // running. While done() finishes, neither takes the audio away.
  ++attempt_;
  if (capture_ && take_ && !finishing_) {
    auto capture = std::move(capture_);
    const Take take = *take_;
    take_.reset();
    setPhase(Phase::off, std::nullopt);
    // Stopped and removed on the pool, also when the model goes meanwhile; a failed stop too.
    (void)QtConcurrent::run([capture = std::move(capture), take] {
      (void)capture->stop();
      removeTake(take.url, take.peaks);
    });
  }
}

}  // namespace Corvane
