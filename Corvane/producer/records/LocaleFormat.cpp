/*
 * Writes numbers, lists and times through ICU, building a new formatter on each call from the
 * stored locale name. ICU calls given an already failed status do nothing, so one check can cover
 * several steps. A failure in oneDecimal, list or time gives empty text.
 */
#include "LocaleFormat.hpp"

#include "RecordTexts.hpp"

#include <cmath>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/listformatter.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace Corvane {

namespace {

icu::Locale icuLocale(const std::string& name) {
  return name.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(name.c_str());
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

LocaleFormat::LocaleFormat(std::string locale, std::string timeZone)
    : locale_(std::move(locale)), timeZone_(std::move(timeZone)) {}

std::string LocaleFormat::oneDecimal(double value) const {
  UErrorCode status = U_ZERO_ERROR;
  const auto formatter = icu::number::NumberFormatter::withLocale(icuLocale(locale_))
                             .precision(icu::number::Precision::fixedFraction(1))
                             .roundingMode(UNUM_ROUND_HALFEVEN);
  const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
  if (U_FAILURE(status)) return {};
  return utf8(text);
}

// Rounds first, halves away from zero, so the sign is judged on what will be shown: -0.04 becomes
// -0.0, which is not below zero, and gets no minus. -0.25 becomes -0.3 here, whereas oneDecimal
// alone takes 0.25 to 0.2.
std::string LocaleFormat::signedOneDecimal(double value) const {
  const double rounded = std::round(value * 10) / 10;
  const std::string digits = oneDecimal(std::fabs(rounded));
  return rounded < 0 ? std::string(RecordTexts::minus) + digits : digits;
}

std::string LocaleFormat::list(const std::vector<std::string>& items) const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::ListFormatter> formatter(
      icu::ListFormatter::createInstance(icuLocale(locale_), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
  if (U_FAILURE(status) || !formatter) return {};
  std::vector<icu::UnicodeString> texts;
  texts.reserve(items.size());
  for (const auto& item : items) texts.push_back(icu::UnicodeString::fromUTF8(item));
  icu::UnicodeString joined;
  formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
  if (U_FAILURE(status)) return {};
  return utf8(joined);
}

std::string LocaleFormat::time(std::int64_t seconds) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icuLocale(locale_);
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return {};
  // The skeleton names the fields, not their order: `j` asks for the locale's preferred hour
  // cycle, and the generator arranges the whole.
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"EEEEMMMdjmm"), status);
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  // The format takes ownership of the zone. ICU answers a name it does not know with a zone that
  // behaves as GMT, not with null.
  if (!timeZone_.empty())
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone_)));
  // Milliseconds as a double hold every second of the calendar's range exactly.
  icu::UnicodeString text;
  // Casting before multiplying avoids 64-bit integer overflow; 86400 becomes 86400000.0, the start
  // of 2 January 1970 UTC.
  format.format(static_cast<UDate>(seconds) * 1000.0, text);
  return utf8(text);
}

}  // namespace Corvane
