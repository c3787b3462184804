// The publish group: set_release, when and how the episode goes out.
#include "StudioTools.hpp"

#include "Change.hpp"
#include "OpenEpisode.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include <cctype>
#include <ctime>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::q;

// Reads `count` decimal digits (or, when `least` is smaller, between `least` and `count`) at
// `at`, moving past them.
std::optional<int> digits(const std::string& text, std::size_t& at, int least, int count) {
  int value = 0, read = 0;
  // The cast is needed because isdigit() is undefined for negative char values, which bytes
  // outside ASCII can be. The loop stops at `count` digits, so a longer run leaves its rest for
  // the caller's next check to reject.
  while (read < count && at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++read;
  }
  if (read < least) return std::nullopt;
  return value;
}

// Moves `at` on only when the character matches.
bool literal(const std::string& text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// One of the three patterns "yyyy-MM-dd HH:mm", "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd'T'HH:mm:ss" as
// a local time; none when the text is not wholly that pattern or names no real time.
std::optional<std::int64_t> localTime(const std::string& text, char separator, bool seconds) {
  // The one cursor that digits() and literal() both push forward; each check below starts where
  // the last one stopped, so their order is the pattern.
  std::size_t at = 0;
  std::tm local{};
  // The year needs exactly four digits, but the other fields take one or two, so "2031-3-7 9:05"
  // is read as well as "2031-03-07 09:05".
  const auto year = digits(text, at, 4, 4);
  if (!year || !literal(text, at, '-')) return std::nullopt;
  const auto month = digits(text, at, 1, 2);
  if (!month || !literal(text, at, '-')) return std::nullopt;
  const auto day = digits(text, at, 1, 2);
  if (!day || !literal(text, at, separator)) return std::nullopt;
  const auto hour = digits(text, at, 1, 2);
  if (!hour || !literal(text, at, ':')) return std::nullopt;
  const auto minute = digits(text, at, 1, 2);
  if (!minute) return std::nullopt;
  std::optional<int> second = 0;
  if (seconds) {
    if (!literal(text, at, ':')) return std::nullopt;
    second = digits(text, at, 1, 2);
    if (!second) return std::nullopt;
  }
  // Text left over is a mismatch. This is how a time with seconds fails the pattern without them
  // and goes on to the next try in releaseTime().
  if (at != text.size()) return std::nullopt;
  // Checked by hand because mktime() would carry an hour of 25 into the next day instead of
  // failing. `second` holds 0 when the pattern has no seconds.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  // std::tm counts years from 1900 and months from 0, so March 2031 is stored as 131 and 2.
  local.tm_year = *year - 1900;
  local.tm_mon = *month - 1;
  local.tm_mday = *day;
  local.tm_hour = *hour;
  local.tm_min = *minute;
  local.tm_sec = *second;
  // A negative value makes mktime() work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  // mktime() rewrites its argument in normal form, so the fields as asked for must be copied first
  // to be compared afterwards.
  const std::tm asked = local;
  const std::time_t made = std::mktime(&local);
  // A day past the month's end (30 February) comes back moved: it is no date.
  if (made == std::time_t(-1) || local.tm_mday != asked.tm_mday || local.tm_mon != asked.tm_mon) return std::nullopt;
  return std::int64_t(made);
}

}  // namespace

// The enum comes from Release::allLooks, in the words toString() gives. No argument is required,
// since publish() keeps whatever is not given.
QList<ProducerTool> StudioTools::publishTools() {
  json looks = json::array();
  for (const auto look : VezuveVor::Release::allLooks) looks.push_back(std::string(VezuveVor::toString(look)));
  return {ProducerTool(QStringLiteral("set_release"), q(Texts::releaseDescription),
                       json{{"when", {{"type", "string"}}},
                            {"explicit", {{"type", "boolean"}}},
                            {"look", {{"type", "string"}, {"enum", looks}}}},
                       {})};
}

// An empty result means "now", with no fixed time; text that cannot be read is a Refusal, never an
// empty result.
std::optional<std::int64_t> StudioTools::releaseTime(const std::string& when, std::int64_t now) {
  const std::string trimmed = ToolArguments::trimmed(when);
  std::string lower = trimmed;
  // The lower-case copy serves only the "now" test. The patterns get the trimmed text as written,
  // so their separator must be a capital T.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "now") return std::nullopt;
  std::optional<std::int64_t> at = localTime(trimmed, ' ', false);
  if (!at) at = localTime(trimmed, 'T', false);
  if (!at) at = localTime(trimmed, 'T', true);
  if (!at) throw Refusal{q(Texts::badWhen)};
  // A time equal to `now` counts as passed. The present is handed in, not read from the clock
  // here, so both values must be seconds since the epoch.
  if (*at <= now) throw Refusal{q(trimmed) + q(Texts::whenPassed)};
  return at;
}

// Starts from the episode's present release and overwrites only the fields given. The edit comes
// after all checks, so a bad look also leaves a newly given time unapplied.
std::optional<ProducerToolResult> StudioTools::publish(const QString& name, OpenEpisode& episode,
                                                       const ToolArguments& arguments, std::int64_t time) {
  if (name != QLatin1String("set_release")) return std::nullopt;
  VezuveVor::Release release = episode.episode().release;
  // Giving "now" assigns an empty time and so clears one set earlier; leaving "when" out keeps it.
  if (const json* when = arguments.at("when"); when && when->is_string())
    release.at = releaseTime(when->get<std::string>(), time);
  if (const auto flag = arguments.flag("explicit")) release.explicit_ = *flag;
  if (const json* look = arguments.at("look"); look && look->is_string()) {
    const auto chosen = VezuveVor::releaseLook(look->get<std::string>());
    if (!chosen) throw Refusal{q(Texts::badLook)};
    release.look = *chosen;
  }
  change(episode, VezuveVor::Edit::setRelease(release), Change::release);
  report(episode, ProducerChange::Release{.at = release.at,
                                          .isExplicit = release.explicit_,
                                          .look = std::string(VezuveVor::toString(release.look))});
  // The answer describes the whole release, including what this call left alone.
  return ProducerToolResult(q(Texts::releaseSet).arg(describe(release)));
}

}  // namespace Corvane
