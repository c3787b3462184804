#include "VezuveVor/words/ProducerClock.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <locale.h>

#include "VezuveVor/time/Frames.hpp"

namespace VezuveVor::ProducerClock {

std::string text(std::int64_t frames) {
  long long count = frames < 0 ? 0 : frames;
  long long seconds = (count / 48000) % 60, minutes = (count / 2880000) % 60, hours = count / 172800000;
  char buffer[64];
  if (frames < 172800000)
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", minutes, seconds);
  else
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", hours, minutes, seconds);
  return buffer;
}

std::string seconds(std::int64_t frames) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", double(frames) / double(framesPerSecond));
  return buffer;
}

namespace {

// A component that reads in full as a number in the usual notation: digits with an optional
// fraction and exponent, no sign other than a leading minus, no spaces.
std::optional<double> number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  for (char c : part)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return std::nullopt;
  if (part.front() == '+') return std::nullopt;
  // strtod in the C locale, since not every standard library converts floating-point text
  // with from_chars; the characters above rule out what strtod reads beyond the usual notation.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  std::string text(part);
  char* end = nullptr;
  errno = 0;
  double value = strtod_l(text.c_str(), &end, c);
  if (end != text.c_str() + text.size() || (errno == ERANGE && (std::isinf(value) || value == 0))) return std::nullopt;
  return value;
}

bool whole(double value) { return std::floor(value) == value; }

}  // namespace

std::optional<std::int64_t> frames(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return std::nullopt;
  std::size_t end = text.find_last_not_of(" \t");
  text = text.substr(begin, end - begin + 1);

  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    std::size_t colon = text.find(':', at);
    parts.push_back(text.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at));
    if (colon == std::string_view::npos) break;
    at = colon + 1;
  }
  if (parts.size() > 3) return std::nullopt;

  double value = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto component = number(parts[i]);
    if (!component || !std::isfinite(*component) || *component < 0) return std::nullopt;
    bool last = i + 1 == parts.size();
    if (!last && !whole(*component)) return std::nullopt;
    if (i > 0 && *component >= 60) return std::nullopt;
    value = value * 60 + *component;
  }
  double scaled = std::trunc(value * double(framesPerSecond));
  // Positions beyond what a signed 64-bit frame count holds are refused like any other bad text.
  if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0) return std::nullopt;
  return std::int64_t(scaled);
}

}  // namespace VezuveVor::ProducerClock
