/*
 * Imports a media file into an audio file and a peaks file, piece by piece. create begins the job,
 * step is repeated while it reports more work, and finish ends it and gives the frame count.
 */
#include "AudioCore/Importer.hpp"

namespace AudioCore {

std::expected<Importer, AudioError> Importer::create(const std::filesystem::path& from,
                                                     const std::filesystem::path& audio,
                                                     const std::filesystem::path& peaks, double speed) {
  std::uint32_t channels = 0;
  std::int64_t estimated = 0;
  cv_status status = CV_OK;
  cv_import* raw = cv_import_begin(from.c_str(), audio.c_str(), peaks.c_str(), speed, &channels, &estimated, &status);
  if (raw == nullptr) return std::unexpected(audioError(status).value_or(AudioError::format));
  return Importer(raw, static_cast<int>(channels), estimated);
}

Importer::Importer(cv_import* handle, int count, std::int64_t estimated)
    : channels(count), estimatedFrames(estimated), raw_(handle) {}

std::expected<Importer::Step, AudioError> Importer::step(std::int64_t frames) {
  const std::uint32_t count = toU32(frames);
  if (finished()) return std::unexpected(AudioError::state);
  std::int64_t done = 0;
  const cv_status status = cv_import_step(raw(), count, &done);
  // Read before the status is checked, so replaced_ is refreshed even when the step fails.
  replaced_ = cv_import_replaced(raw());
  if (auto ok = check(status); !ok) return std::unexpected(ok.error());
  // CV_MORE passes check as a success and becomes true here, while CV_OK becomes false.
  return Step{status == CV_MORE, done};
}

std::expected<std::int64_t, AudioError> Importer::finish(bool keep) {
  if (finished()) return std::unexpected(AudioError::state);
  std::int64_t frames = 0;
  // release hands the handle over, so the import is over even if cv_import_end reports an error.
  if (auto ok = check(cv_import_end(raw_.release(), keep, &frames)); !ok) return std::unexpected(ok.error());
  return frames;
}

}  // namespace AudioCore
