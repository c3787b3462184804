#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/EntityID.hpp"
#include "VezuveVor/Moment.hpp"
#include "VezuveVor/Source.hpp"

namespace VezuveVor {

// One word heard in a recording, timed from the recording's first frame.
struct TimedWord {
  std::string text;
  std::int64_t start;
  std::int64_t end;

  nlohmann::json toJson() const;
  static std::expected<TimedWord, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const TimedWord&) const = default;
};

// The scene video of an episode.
struct SceneVideo {
  struct Line {
    EntityID id;  // prefix l
    std::string beat;
    std::string text;

    nlohmann::json toJson() const;
    static std::expected<Line, std::string> fromJson(const nlohmann::json& json);
    bool operator==(const Line&) const = default;
  };

  // The host's recorded reading.
  struct Voice {
    Source source;
    std::vector<TimedWord> words;

    nlohmann::json toJson() const;
    static std::expected<Voice, std::string> fromJson(const nlohmann::json& json);
    bool operator==(const Voice&) const = default;
  };

  std::vector<Line> lines;
  std::optional<Voice> voice;
  Moment::Behind behind;  // never video
  Moment::Captions captions;
  std::optional<double> captionScale;
  std::optional<std::vector<std::string>> sceneArt;
  std::optional<bool> sceneMotion;

  nlohmann::json toJson() const;
  static std::expected<SceneVideo, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const SceneVideo&) const = default;
};

} // namespace VezuveVor
