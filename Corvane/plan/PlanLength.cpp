#include "PlanLength.hpp"

#include "PlanStageTexts.hpp"

#include <QCoreApplication>

namespace Corvane::PlanLength {

namespace {

constexpr std::int64_t framesPerSecond = 48'000;

}  // namespace

std::int64_t minutes(std::int64_t frames) {
  const std::int64_t seconds = frames / framesPerSecond;
  return seconds >= 0 ? (seconds + 30) / 60 : -((30 - seconds) / 60);
}

QString about(std::int64_t frames) {
  if (frames < minute) return PlanStageTexts::local(PlanStageTexts::underAMinute);
  return PlanStageTexts::local(PlanStageTexts::aboutMinutes).arg(minutes(frames));
}

QString tag(std::int64_t frames) {
  if (frames >= minute) return PlanStageTexts::local(PlanStageTexts::minutes).arg(minutes(frames));
  const std::int64_t seconds = std::max<std::int64_t>(0, frames / framesPerSecond);
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace Corvane::PlanLength
