/*
 * Records a short take from one microphone into a private folder, transcribes it and removes the
 * folder again. start() takes the phase from off to listening, done() through hearing back to off
 * with the result, and cancel() goes straight back to off. Opening, starting and stopping the
 * capture run on a pool of one thread, so they happen in the order they were queued. The
 * coroutines can outlive the object or a cancel, so they check for both after waiting before they
 * touch members.
 */
#include "Rehearsal.hpp"

#include "Launch.hpp"
#include "RecordInput.hpp"

#include "AudioCore/InputRig.hpp"
#include "StudioAudio/dictation/Dictation.hpp"

#include "VezuveVor/base/PrivateFolders.hpp"

#include <QPointer>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <sys/stat.h>

namespace Corvane {

namespace fs = std::filesystem;
using AudioCore::AudioDevice;

namespace {

// Failures are ignored, as there is nothing a caller could do about them. An empty path means no
// folder was made.
void removed(const fs::path& folder) {
  std::error_code ignored;
  if (!folder.empty()) fs::remove_all(folder, ignored);
}

// A new private folder for one rehearsal, or none (nothing of it left) when it cannot be made.
std::optional<fs::path> madeFolder() {
  const auto base = Rehearsal::place();
  if (base.empty()) return std::nullopt;
  if (!VezuveVor::makePrivateFolders(base)) return std::nullopt;
  const auto folder =
      base / ("corvane-rehearsal-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
  // mkdir fails when the name already exists, so the folder is known to be new. It is private from
  // the moment it appears.
  if (::mkdir(folder.c_str(), 0700) != 0) return std::nullopt;
  std::error_code error;
  // The umask can take bits away from the mode given to mkdir; this sets the owner's rights
  // exactly.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) {
    removed(folder);
    return std::nullopt;
  }
  return folder;
}

// The blocking steps of a capture, on the worker. (Made outside the coroutines: g++ 12 frees a
// lambda's captured path twice when the lambda is made inside a co_await expression.)
QFuture<bool> begun(QThreadPool* worker, std::shared_ptr<AudioCore::Capture> capture, fs::path folder) {
  return QtConcurrent::run(worker, [capture = std::move(capture), folder = std::move(folder)] {
    capture->open();
    return capture->start({folder / "rehearsal.caf"}, {folder / "rehearsal.peaks"}).has_value();
  });
}

QFuture<void> stopped(QThreadPool* worker, std::shared_ptr<AudioCore::Capture> capture) {
  // The lambda holds a share of the capture, so it lives until the stop has finished even if the
  // model lets go of it.
  return QtConcurrent::run(worker, [capture = std::move(capture)] { (void)capture->stop(); });
}

QFuture<std::optional<std::string>> transcribed(fs::path file, std::string language) {
  // Runs on the global pool rather than the worker, so a long transcription does not hold up a
  // stop queued there.
  return QtConcurrent::run([file = std::move(file), language = std::move(language)] {
    return StudioAudio::Dictation::transcribe(file, language);
  });
}

}  // namespace

std::optional<std::pair<std::string, std::int64_t>> Rehearsal::microphone(const std::vector<RecordSource>& remembered,
                                                                          const std::vector<AudioDevice>& devices) {
  std::vector<AudioDevice> present;
  for (const auto& device : devices)
    if (device.inputChannels > 0 && !device.isStream && !device.uid.starts_with(AudioCore::InputRig::uidPrefix))
      present.push_back(device);
  // The order of the remembered list decides, and programs in it are passed over. A remembered
  // microphone is taken even when it is a Bluetooth one.
  for (const auto& source : remembered)
    if (const auto* device = std::get_if<RecordSource::Device>(&source.origin))
      if (std::ranges::any_of(present, [&](const AudioDevice& each) { return each.uid == device->uid; }))
        return std::pair{device->uid, device->channel};
  // With nothing remembered present, a Bluetooth default is passed over: a headset as default
  // beside a built-in microphone gives the built-in one on channel 0, and a headset alone gives
  // none.
  for (const auto& device : present)
    if (device.isDefaultInput && !device.isBluetooth) return std::pair{device.uid, std::int64_t{0}};
  for (const auto& device : present)
    if (device.isBuiltIn) return std::pair{device.uid, std::int64_t{0}};
  return std::nullopt;
}

fs::path Rehearsal::place() {
  // The runtime folder only where the session gives one: Qt's stand-in for a missing one lies in
  // the shared temporary folder.
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const auto runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return fs::path(runtime.toStdString());
  }
  const QString& cache = Launch::current().caches;
  // An empty path makes madeFolder() give up, and start() then answers false.
  return cache.isEmpty() ? fs::path() : fs::path(cache.toStdString());
}

Rehearsal::Input Rehearsal::Input::live() {
  Input input;
  // The record stage's own permission for capture.
  input.allowed = []() -> QCoro::Task<bool> {
    const auto studio = RecordInput::studio();
    auto allowing = studio.allowed({});
    co_return co_await std::move(allowing);
  };
  input.capture = []() -> std::expected<std::optional<AudioCore::Capture>, AudioCore::AudioError> {
    const auto chosen = microphone(RecordSource::remembered(), AudioDevice::all());
    // No microphone is an empty optional, not an error; start() answers false to both.
    if (!chosen) return std::optional<AudioCore::Capture>();
    auto capture = AudioCore::Capture::open(chosen->first, {chosen->second});
    if (!capture) return std::unexpected(capture.error());
    return std::optional<AudioCore::Capture>(std::move(*capture));
  };
  input.transcribe = [](fs::path file, std::string language) -> QCoro::Task<std::optional<std::string>> {
    auto said = transcribed(std::move(file), std::move(language));
    co_return co_await said;
  };
  return input;
}

Rehearsal::Rehearsal(Input input, QObject* parent) : QObject(parent), input_(std::move(input)) {
  // A single thread makes the pool a queue: a stop cannot overtake the start before it. The
  // negative expiry keeps that thread alive between tasks.
  worker_.setMaxThreadCount(1);
  worker_.setExpiryTimeout(-1);
}

// A rehearsal still running is stopped and its folder removed before the model is gone.
Rehearsal::~Rehearsal() {
  if (capture_) clearAway(std::move(capture_), folder_.value_or(fs::path()));
  // Blocks until the queued stop and the removal of the folder are done.
  worker_.waitForDone();
}

void Rehearsal::setPhase(Phase phase) {
  if (phase_ == phase) return;
  phase_ = phase;
  Q_EMIT phaseChanged();
}

void Rehearsal::clearAway(std::shared_ptr<AudioCore::Capture> capture, fs::path folder) {
  (void)QtConcurrent::run(&worker_, [capture = std::move(capture), folder = std::move(folder)] {
    (void)capture->stop();
    removed(folder);
  });
}

QCoro::Task<bool> Rehearsal::start() {
  // The phase stays off until the capture runs, so starting_ is what turns away a second call
  // during the waits below.
  if (phase_ != Phase::off || starting_) co_return false;
  QPointer<Rehearsal> self(this);
  starting_ = true;
  const bool allowed = co_await input_.allowed();
  // After a wait the model may be gone, so self is looked at before any member.
  if (!self) co_return false;
  starting_ = false;
  if (!allowed) co_return false;
  const auto folder = madeFolder();
  if (!folder) co_return false;
  auto made = input_.capture();
  if (!made || !*made) {
    removed(*folder);
    co_return false;
  }
  auto capture = std::make_shared<AudioCore::Capture>(std::move(**made));
  starting_ = true;
  auto starting = begun(&worker_, capture, *folder);
  const bool started = co_await starting;
  if (!self) {
    capture.reset();  // let go on the engine's own queue, which ends the take
    removed(*folder);
    co_return false;
  }
  starting_ = false;
  if (!started) {
    removed(*folder);
    co_return false;
  }
  // Both members are set before the phase changes, so whoever hears the signal can call done() or
  // cancel() at once.
  capture_ = std::move(capture);
  folder_ = *folder;
  setPhase(Phase::listening);
  co_return true;
}

QCoro::Task<std::optional<Rehearsal::Heard>> Rehearsal::done(std::string language) {
  if (phase_ != Phase::listening || !capture_ || !folder_) co_return std::nullopt;
  QPointer<Rehearsal> self(this);
  // The local copies outlast a cancel. While this share is held no new capture can have the same
  // address, so comparing it with capture_ also tells a cancelled rehearsal from one started
  // since.
  const auto capture = capture_;
  const auto folder = *folder_;
  setPhase(Phase::hearing);
  auto stopping = stopped(&worker_, capture);
  co_await stopping;
  // Gone or cancelled meanwhile: whoever dropped the rehearsal removes its folder.
  if (!self || capture_ != capture) co_return std::nullopt;
  // Read after the stop, when the take is no longer growing.
  const auto frames = capture->state().framesWritten;
  const auto take = folder / "rehearsal.caf";
  auto transcribing = input_.transcribe(take, language);
  const auto answer = co_await std::move(transcribing);
  // A transcription that gave nothing counts as empty text and still yields a result; none is
  // returned only when the rehearsal was not listening, was cancelled or is gone.
  const auto said = answer.value_or(std::string());
  if (!self || capture_ != capture) co_return std::nullopt;
  Heard heard{said, VezuveVor::RehearsalReading(said, frames)};
  // Everything is let go before the phase turns off, so a listener to the signal may start the
  // next rehearsal straight away.
  capture_.reset();
  folder_.reset();
  removed(folder);
  setPhase(Phase::off);
  co_return heard;
}

void Rehearsal::cancel() {
  if (!capture_) return;
  // Taking the capture out of the member is also what makes a waiting done() return none.
  auto capture = std::move(capture_);
  capture_.reset();
  const auto folder = folder_.value_or(fs::path());
  folder_.reset();
  setPhase(Phase::off);
  // The phase is already off here; the blocking stop and the removal follow on the worker, behind
  // a stop that done() may have queued.
  clearAway(std::move(capture), folder);
}

}  // namespace Corvane

#include "moc_Rehearsal.cpp"
