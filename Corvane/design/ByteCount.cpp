#include "ByteCount.hpp"

#include "DesignTexts.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace Corvane {

QString byteCount(std::int64_t bytes, const QLocale& locale) {
  if (bytes == 0) return DesignTexts::zeroBytes;
  const std::int64_t size = bytes < 0 ? -bytes : bytes;
  const QString sign = bytes < 0 ? locale.negativeSign() : QString();
  if (size < 1000) return sign + QString::number(size) + (size == 1 ? DesignTexts::byte : DesignTexts::bytes);
  struct Unit {
    const char* name;
    int decimals;
  };
  static constexpr std::array<Unit, 6> units{{{" KB", 0}, {" MB", 1}, {" GB", 2}, {" TB", 2}, {" PB", 2}, {" EB", 2}}};
  double value = static_cast<double>(size) / 1000.0;
  std::size_t unit = 0;
  // The unit whose rounded value stays under a thousand.
  while (unit + 1 < units.size()) {
    const double scale = std::pow(10.0, units[unit].decimals);
    if (std::round(value * scale) / scale < 1000.0) break;
    value /= 1000.0;
    ++unit;
  }
  // At most three significant digits, so sizes that are alike read alike (152 MB, never 152.1 MB
  // beside it), within the unit's decimals.
  const int digits = value >= 100 ? 0 : value >= 10 ? 1 : 2;
  const int decimals = std::min(units[unit].decimals, digits);
  const double scale = std::pow(10.0, decimals);
  value = std::round(value * scale) / scale;
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  QString number = plain.toString(value, 'f', decimals);
  if (decimals > 0) {
    const QString point = plain.decimalPoint();
    while (number.endsWith(plain.zeroDigit())) number.chop(1);
    if (number.endsWith(point)) number.chop(point.size());
  }
  return sign + number + QString::fromLatin1(units[unit].name);
}

}  // namespace Corvane
