#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Track.hpp"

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

  // The strength at which step amounts apply as stored.
  static constexpr int usualStrength = 70;
  // A loudness range above this switches compress on when tuning.
  static constexpr double wideRange = 10.0;
  // An echo at or above this switches room on when tuning.
  static constexpr double ringing = 0.5;
  // The lowest echo that can count as echoier than the other tracks.
  static constexpr double dry = 0.4;
  // How far above the driest track an echo must be to count as echoier.
  static constexpr double moreEcho = 0.15;

  // The effective amount of each step for one voice track.
  struct Amounts {
    std::int64_t clean;
    std::int64_t room;
    std::int64_t breaths;
    std::int64_t tone;
    std::int64_t deess;
    std::int64_t level;
    std::int64_t compress;

    // All seven are 0.
    bool none() const;
    // "c550r0b400t500d350l700k0": names the processed file made with these amounts.
    std::string key() const;
    bool operator==(const Amounts&) const = default;
  };

  // What a voice track's recording shows, as measured.
  struct Recorded {
    double floor;  // noise floor in dB; minus infinity when none was measured
    double range;  // loudness range in LU
    double echo;   // 0 or less: none measured; 0.5 and above rings
    bool operator==(const Recorded&) const = default;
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

  // The rules these settings break, given the kind of every track of the episode.
  std::vector<std::string> problems(const std::unordered_map<EntityID, Track::Kind>& kinds) const;
  // The strength that applies to a track: its override, else the overall strength.
  int strengthOf(const EntityID& track) const;
  // A copy with the strength set overall (no track) or for one track; clamped to 0...100.
  StudioSound withStrength(int value, const std::optional<EntityID>& track) const;
  // The effective step amounts for a track, or nothing when studio sound is off.
  std::optional<Amounts> amounts(const EntityID& track) const;
  // The strength that suits a noise floor in dB: 70 at -60 dB, 40...100 in steps of 5.
  static int strengthForFloor(double floor);
  // The tracks that are clearly echoier than the driest measured one.
  static std::set<EntityID> echoier(std::span<const std::pair<EntityID, Recorded>> recorded);
  // The settings tuned to what the voice tracks recorded.
  StudioSound tuned(std::span<const std::pair<EntityID, Recorded>> recorded) const;

  nlohmann::json toJson() const;
  static std::expected<StudioSound, std::string> fromJson(const nlohmann::json& json);

  bool operator==(const StudioSound&) const = default;
};

}  // namespace VezuveVor

template <>
struct std::hash<VezuveVor::StudioSound::Amounts> {
  std::size_t operator()(const VezuveVor::StudioSound::Amounts& a) const noexcept {
    std::size_t h = 0;
    for (std::int64_t v : {a.clean, a.room, a.breaths, a.tone, a.deess, a.level, a.compress})
      h = h * 1000003u ^ std::hash<std::int64_t>{}(v);
    return h;
  }
};
