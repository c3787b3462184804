#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace Corvane {

// A size as files are counted: 1000-based units, bytes below a kilobyte ("1 byte", "12 bytes"),
// whole kilobytes, megabytes to one decimal and larger units to two, trailing zeros dropped
// ("1.5 MB", "2 GB"), nothing at all as "Zero KB"; numbers in the locale's digits.
QString byteCount(std::int64_t bytes, const QLocale& locale = QLocale());

}  // namespace Corvane
