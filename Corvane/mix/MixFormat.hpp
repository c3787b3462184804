#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The mix stage's numbers and lists as the user's locale writes them, through ICU.
namespace Corvane::MixFormat {

// "A", "A and B", "A, B, and C" at standard width; empty for none.
QString listed(const QStringList& items, const QLocale& locale = QLocale());
// Exactly one fraction digit, rounded half to even, in the locale's digits and decimal sign;
// the sign as the locale writes it. Not for non-finite values.
QString oneFraction(double value, const QLocale& locale = QLocale());

}  // namespace Corvane::MixFormat
