/*
 * Reads a media file's basic properties and tags into a MediaInfo value, holding the file open
 * only during the call.
 */
#include "AudioCore/MediaInfo.hpp"

#include <memory>

#include "cv_media.h"

namespace AudioCore {

std::expected<MediaInfo, AudioError> MediaInfo::read(const std::filesystem::path& file) {
  cv_media_info flat{};
  cv_status status = CV_OK;
  // The deleter closes the handle on each way out and is not called when opening gave null.
  std::unique_ptr<cv_media, decltype(&cv_media_close)> media(cv_media_open(file.c_str(), &flat, &status),
                                                             &cv_media_close);
  if (!media) return std::unexpected(createError(status));
  MediaInfo info;
  info.hasAudio = flat.has_audio != 0;
  info.hasDuration = flat.has_duration != 0;
  info.hasPicture = flat.has_picture != 0;
  info.seconds = flat.seconds;
  info.audioRate = flat.audio_rate;
  info.tags.reserve(flat.tags);
  for (std::uint32_t i = 0; i < flat.tags; ++i) {
    const char* key = nullptr;
    const char* value = nullptr;
    // A tag that cannot be read is skipped, so tags may end up shorter than flat.tags.
    if (cv_media_tag(media.get(), i, &key, &value) == CV_OK) info.tags.emplace_back(key, value);
  }
  return info;
}

}  // namespace AudioCore
