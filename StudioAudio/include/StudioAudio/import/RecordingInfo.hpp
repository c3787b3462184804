#pragma once
// A look at an audio or video file before it is brought in: its length, sample rate and the
// application that made it. Reads only the container (tracks, duration, metadata).
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace StudioAudio {

struct RecordingInfo {
  double seconds = 0;  // the file's duration
  double rate = 0;     // sample rate of the first audio track, Hz
  std::optional<std::string> origin;

  // Fragments that mark a metadata key as naming the software that made the file, tested in
  // this order against the key in lower case.
  static constexpr std::array<std::string_view, 9> madeBy{"software",    "encod", "%a9too", "\xC2\xA9too", "%a9swr",
                                                          "\xC2\xA9swr", "tsse",  "tenc",   "isft"};

  // Nothing when the file has no readable audio track. Never fails otherwise.
  static std::optional<RecordingInfo> read(const std::filesystem::path& file);
  // The first recording application that one of the texts names, in text order.
  static std::optional<std::string> originIn(std::span<const std::string> texts);

  bool operator==(const RecordingInfo&) const = default;
};

}  // namespace StudioAudio
