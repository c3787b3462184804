#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane {

// How numbers, lists and times are written for one locale and time zone (ICU). An empty locale
// is the process's own, an empty time zone the system's.
class LocaleFormat {
 public:
  explicit LocaleFormat(std::string locale = {}, std::string timeZone = {});

  // Exactly one digit after the locale's decimal mark, halves to the even tenth, the locale's
  // grouping.
  std::string oneDecimal(double value) const;
  // Rounded to one decimal, "−" before it when the rounded value is below zero, then its size
  // with exactly one digit after the decimal mark.
  std::string signedOneDecimal(double value) const;
  // The locale's conjunction list at standard width ("a, b and c").
  std::string list(const std::vector<std::string>& items) const;
  // The instant `seconds` after 1970-01-01 00:00 UTC in the time zone: full weekday, abbreviated
  // month, day, hour (with the locale's AM/PM where it keeps a 12-hour clock) and minute, in the
  // locale's order.
  std::string time(std::int64_t seconds) const;

  const std::string& locale() const { return locale_; }

 private:
  std::string locale_;
  std::string timeZone_;
};

}  // namespace Corvane
