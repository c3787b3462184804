#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Moment.hpp"
#include "VezuveVor/document/Source.hpp"

namespace VezuveVor {

struct Episode;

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

  // The most words a scene script may hold over all its lines.
  static constexpr std::int64_t mostWords = 150;
  // The reading pace assumed while no reading exists: 19,200 frames a word.
  static constexpr std::int64_t wordsPerMinute = 150;

  std::vector<Line> lines;
  std::optional<Voice> voice;
  Moment::Behind behind;  // never video
  Moment::Captions captions;
  std::optional<double> captionScale;
  std::optional<std::vector<std::string>> sceneArt;
  std::optional<bool> sceneMotion;

  // The words of a text: the pieces between white-space characters.
  static std::int64_t count(std::string_view text);
  // The words of the whole script.
  std::int64_t words() const;
  // The reading's frames, or the script read at the assumed pace.
  std::int64_t length() const;
  // Where each line begins, in proportion to the words before it.
  std::vector<std::int64_t> lineStarts() const;
  // The scene's rule breaches, in a fixed order.
  std::vector<std::string> problems() const;
  // The reading as an episode of its own, played with the episode's studio sound; nothing
  // without a reading.
  std::optional<Episode> played(const Episode& episode) const;

  nlohmann::json toJson() const;
  static std::expected<SceneVideo, std::string> fromJson(const nlohmann::json& json);
  bool operator==(const SceneVideo&) const = default;
};

}  // namespace VezuveVor
