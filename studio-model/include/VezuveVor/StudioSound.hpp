#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/EntityID.hpp"

namespace VezuveVor {

// Studio-sound settings of an episode.
struct StudioSound {
  // One processing step; an off step keeps its amount.
  struct Step {
    bool on;
    int amount;  // 0...1000, tenths of a percent at strength 70

    nlohmann::json toJson() const;
    static std::expected<Step, std::string> fromJson(const nlohmann::json& json);
    bool operator==(const Step&) const = default;
  };

  // A per-voice-track strength override.
  struct Voice {
    EntityID track;
    int strength;  // 0...100

    nlohmann::json toJson() const;
    static std::expected<Voice, std::string> fromJson(const nlohmann::json& json);
    bool operator==(const Voice&) const = default;
  };

  // Results of the hosted voice rebuild.
  struct Rebuild {
    // A stretch of a rebuilt source where the words heard differ from the original's.
    struct GuardedSpot {
      EntityID source;
      std::int64_t start;  // source frames
      std::int64_t end;
      std::string original;
      std::string rebuilt;

      nlohmann::json toJson() const;
      static std::expected<GuardedSpot, std::string> fromJson(const nlohmann::json& json);
      bool operator==(const GuardedSpot&) const = default;
    };

    std::map<std::string, std::string> files;  // source id -> package-relative rebuilt file
    std::vector<GuardedSpot> guarded;

    nlohmann::json toJson() const;
    static std::expected<Rebuild, std::string> fromJson(const nlohmann::json& json);
    bool operator==(const Rebuild&) const = default;
  };

  bool on;
  int strength;  // 0...100
  Step clean;
  Step room;
  Step breaths;
  Step tone;
  Step deess;
  Step level;
  Step compress;
  bool loudness;
  int target;  // hundredths of a LUFS, -3000...-500
  std::vector<Voice> voices;
  std::optional<Rebuild> rebuild;

  // The settings a new episode starts from.
  static const StudioSound& standard();

  nlohmann::json toJson() const;
  static std::expected<StudioSound, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const StudioSound&) const = default;
};

} // namespace VezuveVor
