/*
 * Reads a media file's length and audio rate, and names the app that recorded it when its metadata
 * gives one away. Tags whose key contains a known fragment supply candidate texts, which are then
 * searched for app names. Both searches run on lower-cased copies, so a fragment with a capital
 * letter in either table would match nothing.
 */
#include "StudioAudio/import/RecordingInfo.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "AudioCore/MediaInfo.hpp"
#include "StudioAudio/StudioAudioTexts.hpp"

namespace StudioAudio {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Metadata texts of the items whose key names the making software, one text per item.
std::vector<std::string> madeByTexts(const AudioCore::MediaInfo& info) {
  std::vector<std::string> texts;
  for (const auto& [key, value] : info.tags) {
    const std::string folded = lower(key);
    const bool names = std::ranges::any_of(RecordingInfo::madeBy,
                                           [&](std::string_view fragment) { return folded.contains(fragment); });
    if (names && !value.empty()) texts.push_back(value);
  }
  return texts;
}

}  // namespace

std::optional<std::string> RecordingInfo::originIn(std::span<const std::string> texts) {
  for (const std::string& text : texts) {
    // The first text that matches wins, and within one text the order of the table decides.
    const std::string folded = lower(text);
    for (const auto& [fragment, name] : Texts::recordingApps)
      if (folded.contains(fragment)) return std::string(name);
  }
  return std::nullopt;
}

std::optional<RecordingInfo> RecordingInfo::read(const std::filesystem::path& file) {
  const auto info = AudioCore::MediaInfo::read(file);
  // A file without audio or a duration gives no result, while an unknown origin only leaves that
  // field empty.
  if (!info || !info->hasAudio || !info->hasDuration) return std::nullopt;
  return RecordingInfo{info->seconds, info->audioRate, originIn(madeByTexts(*info))};
}

}  // namespace StudioAudio
