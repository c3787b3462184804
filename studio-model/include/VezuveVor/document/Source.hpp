#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"

namespace VezuveVor {

// One audio file of the package.
struct Source {
  enum class Kind { recording, imported, library };

  // The video that belongs with the audio, when the audio was taken from a movie.
  struct Video {
    static constexpr std::int64_t asIs = 1000000000;  // pace of a video in step with its audio

    std::string file;   // package-relative path
    std::int64_t pace;  // nanoseconds of video per second of audio, 1 or more

    // Seconds into the video at the given source frame.
    double seconds(std::int64_t frame) const;
    bool operator==(const Video&) const = default;
  };

  EntityID id;
  Kind kind;
  std::string file;  // package-relative path, "/" between folders
  int channels;
  std::int64_t frames;
  std::string name;
  std::optional<Video> video;

  // "peaks/" + id + ".peaks"
  std::string peaksFile() const;

  nlohmann::json toJson() const;
  static std::expected<Source, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const Source&) const = default;
};

std::string_view toString(Source::Kind kind);
std::optional<Source::Kind> sourceKind(std::string_view text);

}  // namespace VezuveVor
