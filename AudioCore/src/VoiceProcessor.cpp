/*
 * Processes a voice recording into a new file in budgeted steps. create flattens the chosen
 * settings and begins the job, step is repeated while it reports more, and finish ends it with
 * loudness readings from before and after.
 */
#include "AudioCore/VoiceProcessor.hpp"

namespace AudioCore {

std::expected<VoiceProcessor, AudioError> VoiceProcessor::create(const std::filesystem::path& recording,
                                                                 const std::optional<std::filesystem::path>& isolated,
                                                                 const VoiceSteps& steps,
                                                                 const std::filesystem::path& to) {
  // Filled by position, so the order here must follow the fields of cv_voice_steps.
  const cv_voice_steps flat{steps.clean, steps.room,  steps.breaths,  steps.tone,
                            steps.deess, steps.level, steps.compress, steps.speech};
  std::int64_t frames = 0;
  cv_status status = CV_OK;
  cv_studio* raw =
      cv_studio_begin(recording.c_str(), isolated ? isolated->c_str() : nullptr, &flat, to.c_str(), &frames, &status);
  if (raw == nullptr) return std::unexpected(audioError(status).value_or(AudioError::format));
  return VoiceProcessor(raw, frames);
}

std::expected<VoiceProcessor::Step, AudioError> VoiceProcessor::step(std::int64_t budget) {
  // The budget is converted before the finished check, so an out-of-range value aborts even then.
  const std::uint32_t count = toU32(budget);
  if (finished()) return std::unexpected(AudioError::state);
  std::int64_t done = 0;
  const cv_status status = cv_studio_step(raw_.get(), count, &done);
  if (auto ok = check(status); !ok) return std::unexpected(ok.error());
  return Step{status == CV_MORE, done};
}

std::expected<VoiceProcessor::Readings, AudioError> VoiceProcessor::finish(bool keep) {
  if (finished()) return std::unexpected(AudioError::state);
  cv_loudness before{}, after{};
  // release gives the handle up first, so the readings are lost if ending fails.
  if (auto ok = check(cv_studio_end(raw_.release(), keep, &before, &after)); !ok) return std::unexpected(ok.error());
  return Readings{Loudness::from(before), Loudness::from(after)};
}

}  // namespace AudioCore
