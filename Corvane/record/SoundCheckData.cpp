// The sound check's model: picking the microphone, its meter, and the check itself (the quiet
// room, then one sentence, recorded into a private folder that goes with the check, measured,
// kept with the show setup and remembered as the first source).
#include "SoundCheckData.hpp"

#include "AppRouter.hpp"
#include "RecordInput.hpp"
#include "RecordSource.hpp"
#include "Rehearsal.hpp"
#include "StudioSetup.hpp"

#include "VezuveVor/base/PrivateFolders.hpp"

#include "AudioCore/Capture.hpp"
#include "AudioCore/InputRig.hpp"

#include <QCoroTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <utility>

namespace Corvane {

namespace fs = std::filesystem;
using AudioCore::AudioDevice;
using AudioCore::AudioError;

namespace {

// The check's folder, removed with everything in it when the check ends, however it ends.
struct CheckFolder {
  fs::path path;
  CheckFolder() = default;
  // Not copyable, since the first copy to be destroyed would remove the folder while the other
  // still names it.
  CheckFolder(const CheckFolder&) = delete;
  CheckFolder& operator=(const CheckFolder&) = delete;
  // The path is set once the folder exists, so a check that made nothing removes nothing. As a
  // local of the check coroutine it is destroyed on each way out.
  ~CheckFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
};

// A private folder "corvane-soundcheck-" and an upper-case UUID under the base; false when it
// cannot be made (nothing of it left).
bool makeFolder(const fs::path& base, CheckFolder& folder) {
  if (base.empty() || !VezuveVor::makePrivateFolders(base)) return false;
  const auto name = "corvane-soundcheck-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
  const fs::path path = base / name;
  // mkdir fails when the name already exists, so a folder made by something else is never taken
  // over and later deleted.
  if (::mkdir(path.c_str(), 0700) != 0) return false;
  // Recorded before the permissions are set: if that step fails, the owner's destructor still
  // removes the new folder.
  folder.path = path;
  std::error_code error;
  // The umask can take bits away from the mode given to mkdir; replacing the permissions sets
  // exactly 0700.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
  return !error;
}

// A level of 1.0 reads 0 dB and 0.1 reads −20 dB. A level of 0, or no level at all, gives minus
// infinity, which gate() drops and which compares below the threshold as silence.
double decibels(const AudioCore::CaptureState& state) {
  const double level = state.levels.empty() ? 0.0 : double(state.levels.front());
  return 20 * std::log10(level);
}

bool broken(const AudioCore::CaptureState& state) { return state.deviceLost || state.writeErrors > 0; }

// The engine's capture of one device channel.
class LiveMicrophone : public SoundCheckData::Microphone {
 public:
  explicit LiveMicrophone(AudioCore::Capture capture) : capture_(std::move(capture)) {}
  void open() override { capture_.open(); }
  std::expected<void, AudioError> start(const fs::path& audio, const fs::path& peaks) override {
    return capture_.start({audio}, {peaks});
  }
  std::expected<void, AudioError> stop() override { return capture_.stop(); }
  AudioCore::CaptureState state() const override { return capture_.state(); }

 private:
  AudioCore::Capture capture_;
};

// The blocking steps on a worker. (Made outside the coroutines: g++ 12 frees a lambda's captured
// path twice when the lambda is made inside a co_await expression.)
QFuture<std::expected<void, AudioError>> begun(std::shared_ptr<SoundCheckData::Microphone> mic, fs::path folder,
                                               bool open) {
  // The lambda owns a share of the microphone and its own path, so the worker can finish even when
  // the coroutine is gone. `open` is false when the meter has already opened this capture.
  return QtConcurrent::run([mic = std::move(mic), folder = std::move(folder), open] {
    if (open) mic->open();
    return mic->start(folder / "check.caf", folder / "check.peaks");
  });
}

QFuture<std::expected<void, AudioError>> stopped(std::shared_ptr<SoundCheckData::Microphone> mic) {
  return QtConcurrent::run([mic = std::move(mic)] { return mic->stop(); });
}

QFuture<std::expected<VezuveVor::SoundCheck, StudioAudio::SoundCheckError>> readCheck(
    SoundCheckData::Reading read, fs::path file, std::int64_t quiet, AudioDevice device,
    std::shared_ptr<std::stop_source> stop) {
  // The stop source is shared with the model, so leave() or the destructor can interrupt a reading
  // that is already running here.
  return QtConcurrent::run([read = std::move(read), file = std::move(file), quiet, device = std::move(device), stop] {
    return read(file, SoundCheckData::settle, quiet, device.uid, device.name, stop->get_token());
  });
}

}  // namespace

SoundCheckData::Input SoundCheckData::Input::live() {
  Input input;
  input.devices = [] {
    std::vector<AudioDevice> found;
    // Keeps devices that can record, leaving out streams and the aggregate devices known by the
    // rig's uid prefix.
    for (auto& device : AudioDevice::all())
      if (device.inputChannels > 0 && !device.isStream && !device.uid.starts_with(AudioCore::InputRig::uidPrefix))
        found.push_back(std::move(device));
    return found;
  };
  input.allowed = []() -> QCoro::Task<bool> {
    // Both locals live in the coroutine's frame, so they outlast the wait for the answer.
    const auto studio = RecordInput::studio();
    auto allowing = studio.allowed({});
    co_return co_await std::move(allowing);
  };
  // No system prompt guards the microphone on this desktop.
  input.allowedAlready = [] { return true; };
  input.capture = [](const AudioDevice& device) -> std::expected<std::shared_ptr<Microphone>, AudioError> {
    auto capture = AudioCore::Capture::open(device.uid, {0});
    if (!capture) return std::unexpected(capture.error());
    return std::make_shared<LiveMicrophone>(std::move(*capture));
  };
  input.record = [](const AudioDevice& device) {
    RecordSource::remember(RecordSource::choosing(RecordSource::remembered(), device));
  };
  input.read = [](const fs::path& file, std::int64_t settle, std::int64_t quiet, const std::string& mic,
                  const std::string& micName, std::stop_token stop) {
    return StudioAudio::readSoundCheck(file, settle, quiet, mic, micName, std::move(stop));
  };
  input.place = [] { return Rehearsal::place(); };
  input.now = [] { return std::chrono::steady_clock::now(); };
  input.sleep = [](std::chrono::milliseconds span) -> QCoro::Task<> { co_await QCoro::sleepFor(span); };
  return input;
}

SoundCheckData::SoundCheckData(StudioSetup* setup, Input input, QObject* parent)
    : SoundCheckModel(parent), setup_(setup), input_(std::move(input)) {}

SoundCheckData::SoundCheckData(QObject* parent) : SoundCheckData(nullptr, Input::live(), parent) {}

void SoundCheckData::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  // Without a router, or when its setup is of another type, the store is null: a check still runs,
  // but its result is not kept.
  setup_ = router ? qobject_cast<StudioSetup*>(router->setup()) : nullptr;
  Q_EMIT routerChanged();
}

SoundCheckData::~SoundCheckData() {
  // Interrupts a reading on the worker. The coroutine itself learns that the model is gone from
  // its QPointer.
  if (stop_) stop_->request_stop();
}

// Quiet levels of −62, −60 and −35 have the median −60 and give a gate of −48, so one loud moment
// does not raise it. With a median of −70 the sum is −58 and the lowest gate, −50, applies. An
// even count takes the upper of the two middle levels.
double SoundCheckData::gate(std::vector<double> quiet) {
  // Minus infinity from digital silence says nothing about the room, and a NaN would break the
  // ordering the sort needs. If nothing remains, the lowest gate is used.
  std::erase_if(quiet, [](double level) { return !std::isfinite(level); });
  double threshold = -std::numeric_limits<double>::infinity();
  if (!quiet.empty()) {
    std::ranges::sort(quiet);
    threshold = quiet[quiet.size() / 2] + gateAboveQuiet;
  }
  return std::max(threshold, lowestGate);
}

// A chosen uid that is no longer in the list counts as no choice.
std::optional<AudioDevice> SoundCheckData::chosen() const {
  if (!mic()) return std::nullopt;
  const auto found = std::ranges::find(mics(), *mic(), &AudioDevice::uid);
  return found == mics().end() ? std::nullopt : std::optional(*found);
}

void SoundCheckData::appear() {
  setMics(input_.devices ? input_.devices() : std::vector<AudioDevice>{});
  // A check passed before (opened again from Settings) leaves its step ticked.
  setKept(setup_ ? setup_->soundCheck() : std::nullopt);
  // A choice still in the list survives a second appearance. Otherwise the order is the microphone
  // of the kept check, the default input unless it is Bluetooth, the first built-in one, then the
  // first listed. That last resort may be Bluetooth, in which case openForMeter() leaves it
  // closed.
  if (!chosen()) {
    const auto& list = mics();
    std::optional<std::string> pick;
    const auto stored = setup_ ? setup_->soundCheck() : std::nullopt;
    if (stored && std::ranges::any_of(list, [&](const AudioDevice& d) { return d.uid == stored->mic; }))
      pick = stored->mic;
    if (!pick)
      if (auto d = std::ranges::find_if(list, [](const AudioDevice& d) { return d.isDefaultInput && !d.isBluetooth; });
          d != list.end())
        pick = d->uid;
    if (!pick)
      if (auto d = std::ranges::find_if(list, &AudioDevice::isBuiltIn); d != list.end()) pick = d->uid;
    if (!pick && !list.empty()) pick = list.front().uid;
    setMic(pick);
  }
  openForMeter();
}

void SoundCheckData::openForMeter() {
  // An open capture is left alone, so whoever wants another device must reset `capture_` first.
  if (capture_) return;
  const auto device = chosen();
  // The meter never asks for permission and never opens a Bluetooth microphone.
  if (!device || device->isBluetooth || !input_.allowedAlready || !input_.allowedAlready()) return;
  auto made = input_.capture(*device);
  if (!made) return;
  capture_ = *made;
  capture_->open();
}

void SoundCheckData::choose(const AudioDevice& device) {
  if (listening()) return;
  if (mic() == device.uid) return;
  setMic(device.uid);
  // Returning to ready also drops the previous result, which belonged to the other microphone.
  setPhase(Phase::ready);
  capture_.reset();
  openForMeter();
}

void SoundCheckData::listen() {
  if (listening()) return;
  const auto device = chosen();
  if (!device) return;
  // The phase changes only after permission is given, so listening() is still false until then. A
  // second call in that time raises `run_`, and the earlier check ends when its answer arrives.
  running_ = true;
  stop_ = std::make_shared<std::stop_source>();
  QCoro::connect(check(*device, ++run_), this, [] {});
}

void SoundCheckData::leave() {
  if (running_) {
    // Makes current() false, so the check stops at its next test. The coroutine holds its own
    // share of the microphone and can still stop it after `capture_` is let go here.
    running_ = false;
    if (stop_) stop_->request_stop();
  }
  capture_.reset();
}

std::optional<AudioCore::CaptureState> SoundCheckData::captureState() const {
  if (!capture_) return std::nullopt;
  return capture_->state();
}

QCoro::Task<bool> SoundCheckData::wait(std::uint64_t run) {
  QPointer<SoundCheckData> self(this);
  co_await input_.sleep(tick);
  // The pointer is tested first because current() reads members, and the model may have been
  // destroyed during the sleep.
  co_return self && current(run);
}

QCoro::Task<> SoundCheckData::check(AudioDevice device, std::uint64_t run) {
  QPointer<SoundCheckData> self(this);
  const bool allowed = co_await input_.allowed();
  // The same test follows the awaits below: first that the model still exists, then that this run
  // is still the current one.
  if (!self || !current(run)) co_return;
  if (!allowed) {
    running_ = false;
    setPhase(Phase::failed);
    co_return;
  }
  setPhase(Phase::quiet);

  CheckFolder folder;
  std::shared_ptr<Microphone> mic;
  bool cancelled = false;
  // Each step below either goes on or leaves the loop with `ok` false.
  bool ok = false;
  do {
    if (!makeFolder(input_.place ? input_.place() : fs::path(), folder)) break;
    folder_ = folder.path;
    // Takes over the capture the meter has open. Without one, a new capture is made and also put
    // in `capture_`, so that the meter can follow the check.
    mic = capture_;
    const bool fresh = !mic;
    if (fresh) {
      auto made = input_.capture(device);
      if (!made) break;
      mic = *made;
      capture_ = mic;
    }
    const auto started = co_await begun(mic, folder.path, fresh);
    if (!self) break;
    if (!current(run)) {
      cancelled = true;
      break;
    }
    if (!started) break;

    // The quiet room.
    std::vector<double> quiet;
    const auto quietStart = input_.now();
    bool lost = false;
    // With a tick of 50 ms, ten seconds give at most about 200 levels. A lost device or a write
    // error ends the check as failed, not as cancelled.
    while (input_.now() - quietStart < input_.quiet) {
      if (!co_await wait(run)) {
        cancelled = true;
        break;
      }
      const auto state = mic->state();
      if (broken(state)) {
        lost = true;
        break;
      }
      quiet.push_back(decibels(state));
    }
    if (cancelled || lost || !self) break;
    // The frames written so far mark where the quiet part of the recording ends; the reading needs
    // this to tell the room from the voice.
    const std::int64_t quietEnd = mic->state().framesWritten;
    setPhase(Phase::speaking);

    // The sentence: enough voice, then a long enough silence, or the time is up. Each reading
    // stands for the time since the one before it, however late the tick came.
    const double threshold = gate(quiet);
    // Voice adds up over the whole sentence, while silence starts again at each voiced reading. At
    // exact 50 ms ticks, 12 voiced readings (600 ms) and then 24 silent ones (1200 ms) end it
    // after 1.8 seconds. Pauses between words therefore do not end it early.
    std::chrono::steady_clock::duration voice{0}, silence{0};
    const auto sentenceStart = input_.now();
    auto readAt = sentenceStart;
    while (readAt - sentenceStart < input_.longest) {
      if (!co_await wait(run)) {
        cancelled = true;
        break;
      }
      const auto before = std::exchange(readAt, input_.now());
      const auto state = mic->state();
      if (broken(state)) {
        lost = true;
        break;
      }
      if (decibels(state) >= threshold) {
        voice += readAt - before;
        silence = {};
      } else {
        silence += readAt - before;
      }
      // When too little voice is heard, the loop runs to `longest` and the recording is still
      // measured.
      if (voice >= voiceNeeded && silence >= silenceEnds) break;
    }
    if (cancelled || lost || !self) break;

    // The recorder must have handled the stop before the file is read.
    const auto ended = co_await stopped(mic);
    if (!self) break;
    if (!current(run)) {
      cancelled = true;
      break;
    }
    if (!ended) break;
    const auto result = co_await readCheck(input_.read, folder.path / "check.caf", quietEnd, device, stop_);
    if (!self) break;
    if (!current(run)) {
      cancelled = true;
      break;
    }
    if (!result) {
      // A reading interrupted through the stop source counts as a cancelled check and leads back
      // to ready, not to failed.
      cancelled = result.error().kind == StudioAudio::SoundCheckError::Kind::cancelled;
      break;
    }
    if (setup_) setup_->keep(*result);
    if (input_.record) input_.record(device);
    // The running state and the folder are cleared before the phase is announced, so a slot that
    // reacts to `measured` finds the check over and may start another. The stopped capture stays
    // in `capture_`, and the next check starts it without opening it again.
    running_ = false;
    folder_.reset();
    setPhase(Phase::measured, *result);
    ok = true;
  } while (false);
  if (ok) co_return;

  // The failure path: the capture is stopped before it is let go.
  if (mic) {
    // Also reached when the start failed or the recording had already been stopped, so a
    // Microphone's `stop` must cope with not recording.
    const auto stopping = stopped(mic);
    if (!self) co_return;  // the model went: the stop runs on by itself
    co_await stopping;
  }
  if (!self) co_return;
  folder_.reset();
  // leave() or choose() may have let go of this capture or put another in its place during the
  // wait; a newer one must stay.
  if (capture_ == mic) capture_.reset();
  running_ = false;
  if (cancelled) {
    setPhase(Phase::ready);
    co_return;
  }
  setPhase(Phase::failed);
  // The failed capture has been released above, so this opens a new one for the meter. A cancelled
  // check returns before this point and leaves the microphone closed.
  openForMeter();
}

}  // namespace Corvane

#include "moc_SoundCheckData.cpp"
