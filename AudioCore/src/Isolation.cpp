/*
 * Runs an isolation job from one file to another in budgeted steps, which the caller repeats while
 * more is reported and then ends with finish.
 */
#include "AudioCore/Isolation.hpp"

namespace AudioCore {

std::expected<Isolation, AudioError> Isolation::create(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
  std::int64_t frames = 0;
  cv_status status = CV_OK;
  cv_isolate* raw = cv_isolate_begin(from.c_str(), to.c_str(), &frames, &status);
  if (raw == nullptr) return std::unexpected(createError(status));
  return Isolation(raw, frames);
}

std::expected<Isolation::Step, AudioError> Isolation::step(std::int64_t budget) {
  const std::uint32_t count = toU32(budget);
  if (finished()) return std::unexpected(AudioError::state);
  std::int64_t done = 0;
  const cv_status status = cv_isolate_step(raw_.get(), count, &done);
  if (auto ok = check(status); !ok) return std::unexpected(ok.error());
  // check lets CV_MORE through as success, so the flag has to come from the raw status.
  return Step{status == CV_MORE, done};
}

std::expected<void, AudioError> Isolation::finish(bool keep) {
  if (finished()) return std::unexpected(AudioError::state);
  // Ownership passes to cv_isolate_end whatever it returns, so finish gets one attempt.
  return check(cv_isolate_end(raw_.release(), keep));
}

}  // namespace AudioCore
