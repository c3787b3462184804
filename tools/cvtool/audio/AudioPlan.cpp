/*
 * Turns a JSON plan into opened source takes and an arrangement of segments, gain points and a
 * length. loadAudioPlan opens the takes in list order, then fills each segment through field,
 * which checks type and range and keeps the default where a key is absent. The furthest segment
 * end is gathered on the way and serves as the length unless the plan gives one. The checks along
 * the way end the load with a sentence to show the person.
 */
#include "AudioPlan.hpp"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// An absent key counts as success and leaves out as it was, so the caller sets the default
// beforehand. False means the value is there but has the wrong type or does not fit T; out is then
// untouched too. Floating-point fields also take whole numbers.
template <class T>
bool field(const nlohmann::json& j, const char* key, T& out) {
  if (!j.contains(key)) return true;
  const auto& v = j.at(key);
  if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) return false;
    out = v.get<T>();
  } else {
    if (!v.is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each
    // kind is compared in its own type. For a 32-bit unsigned T, 4294967296 is refused instead of
    // wrapping to 0.
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(u);
    } else {
      const auto i = v.get<std::int64_t>();
      // The lower bound judges negatives; for an unsigned T it is 0, so -5 is refused. For a
      // signed T, -5 is raised to 0 before the unsigned comparison, where it would otherwise look
      // like a huge number.
      if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          static_cast<std::uint64_t>(std::max<std::int64_t>(i, 0)) >
              static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        return false;
      out = static_cast<T>(i);
    }
  }
  return true;
}

}  // namespace

std::expected<AudioPlan, std::string> loadAudioPlan(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::unexpected("cannot read " + file.string());
  // The false turns parse exceptions off; broken JSON comes back as a discarded value, tested
  // next.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::unexpected(file.string() + " is not a JSON object");
  AudioPlan plan;
  plan.sources = std::make_shared<AudioCore::Sources>();
  const auto folder = file.parent_path();
  if (!j.contains("sources") || !j["sources"].is_array() || j["sources"].size() > CV_SOURCE_SLOTS)
    return std::unexpected("\"sources\" must be a list of at most 4096 take paths");
  std::uint32_t slot = 0;
  for (const auto& s : j["sources"]) {
    if (!s.is_string()) return std::unexpected("every source must be a path");
    std::filesystem::path p = s.get<std::string>();
    if (p.is_relative()) p = folder / p;
    if (auto ok = plan.sources->open(slot, p); !ok) return std::unexpected("cannot open the take " + p.string());
    ++slot;
  }
  if (j.contains("segments") && !j["segments"].is_array()) return std::unexpected("\"segments\" must be a list");
  std::int64_t end = 0;
  for (const auto& s : j.value("segments", nlohmann::json::array())) {
    if (!s.is_object()) return std::unexpected("every segment must be an object");
    // Omitted fields stay zero, except gain, which starts at 1 so that a segment without one keeps
    // its level.
    cv_segment g{};
    g.gain = 1.0f;
    const bool ok = field(s, "source", g.source) && field(s, "track", g.track) && field(s, "start", g.start) &&
                    field(s, "length", g.length) && field(s, "source_start", g.source_start) &&
                    field(s, "loop_length", g.loop_length) && field(s, "loop_phase", g.loop_phase) &&
                    field(s, "fade_in", g.fade_in) && field(s, "fade_out", g.fade_out) &&
                    field(s, "fade_in_before", g.fade_in_before) && field(s, "fade_in_whole", g.fade_in_whole) &&
                    field(s, "fade_out_after", g.fade_out_after) && field(s, "fade_out_whole", g.fade_out_whole) &&
                    field(s, "fade_in_curve", g.fade_in_curve) && field(s, "fade_out_curve", g.fade_out_curve) &&
                    field(s, "gain", g.gain) && field(s, "level_first", g.level_first) &&
                    field(s, "level_count", g.level_count) && field(s, "duck_first", g.duck_first) &&
                    field(s, "duck_count", g.duck_count);
    if (!ok) return std::unexpected("a segment field is not a number in range");
    // Subtracting from the maximum avoids an overflow in the test itself, and the length is
    // already known not to be negative there. The sum below therefore fits in 64 bits.
    if (g.length < 0 || g.start > std::numeric_limits<std::int64_t>::max() - g.length)
      return std::unexpected("a segment has a bad length");
    // The latest end counts, not that of the last segment listed: segments over 0 to 100 and 50 to
    // 70 give 100.
    end = std::max(end, g.start + g.length);
    plan.arrangement.segments.push_back(g);
  }
  for (const auto& p : j.value("points", nlohmann::json::array())) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number())
      return std::unexpected("every point must be [frame, gain]");
    plan.arrangement.points.push_back(cv_point{p[0].get<std::int64_t>(), p[1].get<float>()});
  }
  plan.arrangement.length = end;
  if (!field(j, "length", plan.arrangement.length)) return std::unexpected("\"length\" must be a whole number");
  return plan;
}
