/*
 * Writes lists and numbers through ICU and falls back to plain Qt formatting when ICU reports an
 * error. Both functions turn the QLocale into an ICU locale, and text crosses between the
 * libraries as UTF-16 copies. One status value runs through the ICU calls of a function and is
 * tested before the result is used.
 */
#include "MixFormat.hpp"

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <memory>
#include <vector>

namespace Corvane::MixFormat {

namespace {

icu::Locale icuLocale(const QLocale& locale) { return icu::Locale(locale.name().toStdString().c_str()); }

// The length is passed explicitly, so the text is not cut at an embedded null character.
icu::UnicodeString unicode(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString qt(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

QString listed(const QStringList& items, const QLocale& locale) {
  if (items.isEmpty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::ListFormatter> formatter(
      icu::ListFormatter::createInstance(icuLocale(locale), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
  std::vector<icu::UnicodeString> parts;
  for (const QString& item : items) parts.push_back(unicode(item));
  icu::UnicodeString joined;
  if (formatter && U_SUCCESS(status)) formatter->format(parts.data(), int32_t(parts.size()), joined, status);
  // If ICU fails, the items are joined with commas alone, without an "and".
  if (!formatter || U_FAILURE(status)) return items.join(u", ");
  return qt(joined);
}

// Half to even means 0.25 gives 0.2 and 0.75 gives 0.8. Grouping is off, so 1234.5 gets no
// thousands separator.
QString oneFraction(double value, const QLocale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const auto formatter = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                             .precision(icu::number::Precision::fixedFraction(1))
                             .roundingMode(UNUM_ROUND_HALFEVEN)
                             .grouping(UNUM_GROUPING_OFF);
  const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
  if (U_FAILURE(status)) return locale.toString(value, 'f', 1);
  return qt(text);
}

}  // namespace Corvane::MixFormat
