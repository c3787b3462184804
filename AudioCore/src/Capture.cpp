/*
 * Records from a capture handle into audio and peaks files, one pair per source. start and stop
 * request a transition, then poll through settled until the phase moves on and take the outcome
 * from the state they read. Destruction is handed to the LetGo queue, and the feeds of a fake
 * capture travel along with the handle. The fake functions drive or inspect a simulated device.
 */
#include "AudioCore/Capture.hpp"

#include "cv_fakes.h"

#include <algorithm>
#include <thread>

#include "AudioCore/LetGo.hpp"

namespace AudioCore {

Capture::Capture(cv_capture* handle, int count) : sources(count), raw_(handle) {}

std::expected<Capture, AudioError> Capture::open(std::optional<std::string> deviceUID,
                                                 const std::vector<std::int64_t>& channels) {
  std::vector<std::uint32_t> numbers;
  for (auto c : channels) numbers.push_back(toU32(c));
  cv_status status = CV_OK;
  cv_capture* raw = cv_capture_create(deviceUID ? deviceUID->c_str() : nullptr, numbers.data(),
                                      toU32(static_cast<std::int64_t>(numbers.size())), &status);
  if (raw == nullptr) return std::unexpected(createError(status));
  return Capture(raw, static_cast<int>(numbers.size()));
}

Capture Capture::fake(std::int64_t cycle, std::int64_t count) {
  cv_capture* raw = required(cv_capture_create_fake(toU32(cycle), toU32(count), nullptr));
  return Capture(raw, static_cast<int>(count));
}

void Capture::letGo(cv_capture* handle) {
  LetGo::post([handle] { cv_capture_destroy(handle); });
}

Capture::~Capture() {
  // Without feeds nothing has to be kept alive beside the handle, so cleanup is left to raw_.
  if (!feeds_ || !raw_) return;
  // Releasing raw_ keeps it from destroying the handle a second time; keep then holds the feeds
  // until cv_capture_destroy has returned.
  cv_capture* handle = raw_.release();
  LetGo::post([handle, keep = std::move(feeds_)] { cv_capture_destroy(handle); });
}

void Capture::feedFake(FakeFeed feed) {
  // Every feed given stays alive with the capture: the input thread may still be in the last.
  if (!feeds_) feeds_ = std::make_shared<std::vector<std::unique_ptr<FakeFeed>>>();
  FakeFeed* context = nullptr;
  if (feed) {
    // Each feed sits in its own allocation, so the address given out as context survives growth of
    // the vector.
    feeds_->push_back(std::make_unique<FakeFeed>(std::move(feed)));
    context = feeds_->back().get();
  }
  const auto call = [](void* held, float* out, std::uint32_t frames, std::uint32_t count, std::int64_t at) {
    (*static_cast<FakeFeed*>(held))(std::span<float>(out, std::size_t{frames} * count), count, at);
  };
  // The plus sign turns the captureless lambda into a function pointer, which gives both branches
  // one type. An empty feed passes two nulls, while earlier feeds stay stored.
  cv_capture_fake_feed(raw(), context != nullptr ? +call : nullptr, context);
}

void Capture::open() { cv_capture_open(raw()); }

void Capture::pauseBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

cv_capture_state Capture::settled(cv_capture_phase after) const {
  // There is no time limit: the loop ends only when the phase differs from after.
  cv_capture_state s{};
  cv_capture_read_state(raw(), &s);
  while (s.phase == after) {
    pause();
    cv_capture_read_state(raw(), &s);
  }
  return s;
}

std::expected<void, AudioError> Capture::start(const std::vector<std::filesystem::path>& audio,
                                               const std::vector<std::filesystem::path>& peaks) {
  if (audio.size() != static_cast<std::size_t>(sources) || peaks.size() != static_cast<std::size_t>(sources))
    return std::unexpected(AudioError::argument);
  std::vector<std::string> audioPaths, peaksPaths;
  for (const auto& p : audio) audioPaths.push_back(p.string());
  for (const auto& p : peaks) peaksPaths.push_back(p.string());
  std::vector<const char*> a, k;
  // Pointers are taken only once the string vectors are complete, because growth could move the
  // strings and leave the pointers dangling.
  for (const auto& p : audioPaths) a.push_back(p.c_str());
  for (const auto& p : peaksPaths) k.push_back(p.c_str());
  if (auto ok = check(cv_capture_start(raw(), a.data(), k.data())); !ok) return ok;
  const auto s = settled(CV_CAPTURE_STARTING);
  if (s.phase == CV_CAPTURE_RECORDING) return {};
  // A start that settles in another phase with a success status must still fail, hence the
  // fallback to state.
  return std::unexpected(audioError(s.status).value_or(AudioError::state));
}

std::expected<void, AudioError> Capture::stop() {
  if (auto ok = check(cv_capture_stop(raw())); !ok) return ok;
  const auto s = settled(CV_CAPTURE_STOPPING);
  return check(s.status);
}

CaptureState Capture::state() const {
  cv_capture_state s{};
  cv_capture_read_state(raw(), &s);
  CaptureState c;
  c.recording = s.phase == CV_CAPTURE_RECORDING;
  c.deviceLost = s.device_lost != 0;
  // The copy stops at CV_CAPTURE_MAX_CHANGES even when changes counts higher.
  c.changedAt.assign(s.changed_at, s.changed_at + std::min<std::uint32_t>(s.changes, CV_CAPTURE_MAX_CHANGES));
  c.framesWritten = s.frames;
  c.dropped = s.dropped;
  c.writeErrors = s.write_errors;
  c.levels.assign(s.levels, s.levels + sources);
  return c;
}

std::int64_t Capture::fakeProduced() const { return cv_capture_fake_produced(raw()); }
void Capture::setFakeRate(std::int64_t rate) { cv_capture_fake_set_rate(raw(), toU32(rate)); }
std::optional<std::int64_t> Capture::fakeRateChangedAt() const {
  const auto v = cv_capture_fake_rate_changed_at(raw());
  // A negative value means no change was seen; 0 is passed on as a real position.
  if (v < 0) return std::nullopt;
  return v;
}
void Capture::loseFakeDevice() { cv_capture_fake_lose_device(raw()); }
void Capture::holdFakeStop() { cv_capture_fake_hold_stop(raw()); }
void Capture::releaseFakeStops() { cv_capture_fake_release_stops(); }
// Waits for the handles already queued, so a caller knows their destruction has finished.
void Capture::lettingGo() { LetGo::drain(); }

float fakeSignal(std::int64_t frame) { return cv_fake_signal(frame); }
float fakeSignal(std::int64_t source, std::int64_t frame) { return cv_fake_source_signal(toU32(source), frame); }

}  // namespace AudioCore
