/*
 * Checks the sound settings, turns them into per-track step amounts, and tunes them to measured
 * recordings. A track's strength is its own entry in voices or else the overall strength, and
 * amounts() scales every switched-on step by it. Tuning derives strengths from noise floor and
 * echo, then switches compress and room by the measurements. The methods that change settings
 * return a new copy and leave the object as it was.
 */
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "VezuveVor/base/RuleTexts.hpp"
#include "VezuveVor/document/StudioSound.hpp"

namespace VezuveVor {

namespace {

// Pairs a step's name with a pointer to its member, so one loop can visit all steps of any
// settings object.
struct NamedStep {
  const char* name;
  StudioSound::Step StudioSound::*step;
};

// The steps in the order they run; every per-step list follows it.
constexpr NamedStep steps[] = {
    {"clean", &StudioSound::clean},       {"room", &StudioSound::room},   {"breaths", &StudioSound::breaths},
    {"tone", &StudioSound::tone},         {"deess", &StudioSound::deess}, {"level", &StudioSound::level},
    {"compress", &StudioSound::compress},
};

// Both bounds are allowed values.
bool outside(std::int64_t value, std::int64_t low, std::int64_t high) { return value < low || value > high; }

// Rounded to the nearest whole number (halves away from zero) after clamping, so the
// conversion to an integer is always defined.
int roundedWithin(double value, int low, int high) {
  // Clamping does not remove a NaN, and converting one to int is undefined, so it becomes the
  // lower bound.
  if (std::isnan(value)) return low;
  return int(std::round(std::clamp(value, double(low), double(high))));
}

}  // namespace

bool StudioSound::Amounts::none() const {
  return clean == 0 && room == 0 && breaths == 0 && tone == 0 && deess == 0 && level == 0 && compress == 0;
}

// The seven amounts in a fixed order, each after its letter, so equal amounts give equal keys.
// Compress uses k because c is taken by clean: 550, 0, 400, 500, 350, 700 and 0 give
// "c550r0b400t500d350l700k0".
std::string StudioSound::Amounts::key() const {
  return "c" + std::to_string(clean) + "r" + std::to_string(room) + "b" + std::to_string(breaths) + "t" +
         std::to_string(tone) + "d" + std::to_string(deess) + "l" + std::to_string(level) + "k" +
         std::to_string(compress);
}

// Gathers every broken rule instead of stopping at the first. The caller supplies the kind of each
// track, since the settings know only track ids.
std::vector<std::string> StudioSound::problems(const std::unordered_map<EntityID, Track::Kind>& kinds) const {
  std::vector<std::string> problems;
  if (outside(strength, 0, 100)) problems.push_back(std::string(ruleTexts::soundStrength) + std::to_string(strength));
  for (const auto& [name, step] : steps) {
    int amount = (this->*step).amount;
    if (outside(amount, 0, 1000))
      problems.push_back(std::string(ruleTexts::sound) + name + " " + std::to_string(amount));
  }
  if (outside(target, -3000, -500)) problems.push_back(std::string(ruleTexts::soundTarget) + std::to_string(target));

  std::unordered_set<EntityID> seen;
  for (const Voice& voice : voices) {
    std::string prefix = std::string(ruleTexts::soundVoice) + voice.track.value;
    auto kind = kinds.find(voice.track);
    if (kind == kinds.end() || kind->second != Track::Kind::voice)
      problems.push_back(prefix + std::string(ruleTexts::notAVoiceTrack));
    // The set refuses an id it already holds, so the second and later entries for a track are
    // reported.
    if (!seen.insert(voice.track).second) problems.push_back(prefix + std::string(ruleTexts::twice));
    if (outside(voice.strength, 0, 100))
      problems.push_back(prefix + std::string(ruleTexts::strength) + std::to_string(voice.strength));
  }
  return problems;
}

// The first entry for the track wins; a track without one follows the overall strength.
int StudioSound::strengthOf(const EntityID& track) const {
  for (const Voice& voice : voices)
    if (voice.track == track) return voice.strength;
  return strength;
}

// Without a track, the overall strength moves and the voices shift along with it; with a track,
// only that track's entry changes. In both cases an entry equal to the overall strength is left
// out.
StudioSound StudioSound::withStrength(int value, const std::optional<EntityID>& track) const {
  StudioSound changed = *this;
  value = std::clamp(value, 0, 100);
  if (!track) {
    // Taken in 64 bits because a stored strength may be any int. Going from 70 to 90 shifts a
    // voice at 75 to 95; going to 100 clamps it to 100, which equals the new overall value, so its
    // entry goes.
    std::int64_t difference = std::int64_t(value) - strength;
    changed.voices.clear();
    for (const Voice& voice : voices) {
      int moved = int(std::clamp<std::int64_t>(voice.strength + difference, 0, 100));
      if (moved != value) changed.voices.push_back(Voice{voice.track, moved});
    }
    changed.strength = value;
  } else {
    std::erase_if(changed.voices, [&](const Voice& voice) { return voice.track == *track; });
    if (value != strength) changed.voices.push_back(Voice{*track, value});
  }
  return changed;
}

std::optional<StudioSound::Amounts> StudioSound::amounts(const EntityID& track) const {
  if (!on) return std::nullopt;
  std::int64_t s = strengthOf(track);
  auto of = [&](const Step& step) -> std::int64_t {
    // Multiplies before dividing to keep precision: an amount of 550 stays 550 at the usual
    // strength and becomes 275 at half of it. Stronger settings can exceed the step's own amount.
    return step.on ? std::int64_t(step.amount) * s / usualStrength : 0;
  };
  return Amounts{of(clean), of(room), of(breaths), of(tone), of(deess), of(level), of(compress)};
}

int StudioSound::strengthForFloor(double floor) {
  if (!std::isfinite(floor)) return usualStrength;
  // Counts in steps of 5: a floor of -60 gives 14 and so 70, -50 gives 18 and so 90, and -80 gives
  // 6, which is raised to 8 and so 40.
  double steps = (2 * (floor + 60) + 70) / 5;
  // Clamped before rounding so that any finite floor converts safely: 8 and 20 steps of 5
  // are the bounds 40 and 100.
  return roundedWithin(steps, 8, 20) * 5;
}

// Finds tracks that echo clearly more than the driest one. Only echoes above zero take part, which
// also leaves out NaN, and with fewer than two there is nothing to compare.
std::set<EntityID> StudioSound::echoier(std::span<const std::pair<EntityID, Recorded>> recorded) {
  std::vector<const std::pair<EntityID, Recorded>*> measured;
  for (const auto& pair : recorded)
    if (pair.second.echo > 0) measured.push_back(&pair);
  if (measured.size() <= 1) return {};
  double driest = measured.front()->second.echo;
  for (const auto* pair : measured) driest = std::min(driest, pair->second.echo);
  // A track must be both moreEcho above the driest and at least at dry, so differences among dry
  // recordings do not count.
  double threshold = std::max(driest + moreEcho, dry);
  std::set<EntityID> tracks;
  for (const auto* pair : measured)
    if (pair->second.echo >= threshold) tracks.insert(pair->first);
  return tracks;
}

StudioSound StudioSound::tuned(std::span<const std::pair<EntityID, Recorded>> recorded) const {
  StudioSound result = *this;
  std::set<EntityID> echoy = echoier(recorded);
  std::vector<int> strengths;
  for (const auto& [track, measured] : recorded) {
    // An echoing track gets 10 more, capped at 100 in the next line.
    int s = strengthForFloor(measured.floor) + (echoy.contains(track) ? 10 : 0);
    strengths.push_back(std::min(s, 100));
  }
  if (!recorded.empty()) {
    if (strengths.size() == 1) {
      result.strength = strengths.front();
    } else {
      double sum = 0;
      for (int s : strengths) sum += s;
      // The mean is rounded to a multiple of 5: strengths 70 and 85 average 77.5, which is 15.5
      // steps, rounded to 16 and so 80. Both then differ from it and get entries of their own.
      result.strength = roundedWithin(sum / double(strengths.size()) / 5, 0, 20) * 5;
    }
    result.voices.clear();
    for (std::size_t i = 0; i < recorded.size(); ++i)
      if (strengths[i] != result.strength) result.voices.push_back(Voice{recorded[i].first, strengths[i]});
  }

  // With no recordings this is false, so compress goes off while strength and voices stay as they
  // were.
  result.compress.on = std::ranges::any_of(recorded, [](const auto& pair) { return pair.second.range > wideRange; });

  std::optional<double> loudest;
  for (const auto& [track, measured] : recorded)
    if (!std::isnan(measured.echo) && (!loudest || measured.echo > *loudest)) loudest = measured.echo;
  if (loudest && *loudest >= ringing) {
    result.room.on = true;
    // The loudest echo sets the amount: 0.7 gives 500, while values up to 0.5 give 300 and values
    // from 1.2 give 1000. Switching the room step off leaves its amount untouched.
    result.room.amount = roundedWithin((*loudest - 0.5) * 1000 + 300, 300, 1000);
  } else {
    result.room.on = false;
  }

  result.on = true;
  result.clean.on = true;
  return result;
}

}  // namespace VezuveVor
