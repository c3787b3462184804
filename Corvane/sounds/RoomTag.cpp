#include "RoomTag.hpp"

#include <QCoreApplication>
#include <cmath>
#include <cstdint>

namespace Corvane {

RoomTag::Look RoomTag::look(double decibels) {
  const auto tr = [](const char* key) { return QCoreApplication::translate("Corvane", key); };
  // Room levels are measured, so always finite; anything else reads as a noisy room of no number.
  QString number = QStringLiteral("\u2014");
  if (std::isfinite(decibels) && std::abs(decibels) < 1e15) {
    const auto whole = static_cast<std::int64_t>(std::round(std::abs(decibels)));
    number = (decibels < 0 ? QStringLiteral("\u2212") : QString()) + QString::number(whole);
  }
  number += QStringLiteral(" dB");
  if (decibels <= -50) return {tr("Room %1, quiet").arg(number), QStringLiteral("success")};
  if (decibels <= -40) return {tr("Room %1, some noise").arg(number), QStringLiteral("neutral")};
  return {tr("Room %1, noisy").arg(number), QStringLiteral("warning")};
}

}  // namespace Corvane
