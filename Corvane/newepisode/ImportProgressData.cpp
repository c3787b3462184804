/*
 * Turns the state of an import into the texts and step rows that show it. The current Bringing is
 * kept in bringing_, and setBringing signals a change only when the value differs. The texts and
 * rows are worked out from a Bringing on each call, with nothing cached, so a reader has to ask
 * again after changed.
 */
#include "ImportProgressData.hpp"
#include "Utf8Text.hpp"

#include "NewEpisodeTexts.hpp"

#include <QVariantMap>
#include <cmath>

namespace Corvane {

namespace {

using Utf8::text;

// Whole seconds, halves away from zero; hours only from a whole hour of unrounded length.
QString lengthText(double seconds) {
  // Negative lengths count as zero.
  const auto whole = static_cast<long long>(std::round(std::max(seconds, 0.0)));
  const long long h = whole / 3600, m = (whole % 3600) / 60, s = whole % 60;
  if (seconds >= 3600) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
  // Minutes come from the whole length, not from m: 3599.6 seconds rounds to 3600 but stays in
  // this branch, giving "60:00" where m would give "0:00".
  return QStringLiteral("%1:%2").arg(whole / 60).arg(s, 2, 10, QChar(u'0'));
}

}  // namespace

void ImportProgressData::setBringing(Bringing bringing) {
  if (bringing_ == bringing) return;
  bringing_ = std::move(bringing);
  Q_EMIT changed();
}

QString ImportProgressData::name(const Bringing& bringing) {
  const auto& names = bringing.names;
  if (names.isEmpty()) return {};
  if (names.size() == 1) return names.first();
  if (names.size() == 2) return text(NewEpisodeTexts::twoNames).arg(names[0], names[1]);
  // The count leaves out the file already named, so four files give the first name and 3.
  return text(NewEpisodeTexts::moreNames).arg(names[0]).arg(names.size() - 1);
}

QString ImportProgressData::meta(const Bringing& bringing, const QLocale& locale) {
  // One space keeps the line's height until the length is known.
  if (!bringing.seconds) return QStringLiteral(" ");
  QString caption = lengthText(*bringing.seconds);
  if (bringing.rate) {
    const double khz = *bringing.rate / 1000;
    // The tolerance absorbs rounding from the division. 48000 shows as 48 and 44100 as 44.1, with
    // the locale's decimal sign.
    const bool whole = std::fabs(khz - std::round(khz)) < 1e-9;
    caption += text(NewEpisodeTexts::rateText).arg(locale.toString(khz, 'f', whole ? 0 : 1));
  }
  if (bringing.origin) caption += text(NewEpisodeTexts::fromOrigin).arg(*bringing.origin);
  return caption;
}

std::vector<ImportProgressData::Step> ImportProgressData::stepsOf(const Bringing& bringing) {
  std::vector<Step> steps{
      {bringing.step == Bringing::Step::copying ? Mark::working : Mark::done, text(NewEpisodeTexts::copied)}};
  const auto n = bringing.names.size();
  // A single recording has nothing to be lined up with, so it gets only the copying row.
  if (n < 2) return steps;
  switch (bringing.step) {
    case Bringing::Step::copying:
      steps.push_back({Mark::waiting, text(NewEpisodeTexts::lining).arg(n)});
      break;
    case Bringing::Step::liningUp:
      steps.push_back({Mark::working, text(NewEpisodeTexts::lining).arg(n)});
      break;
    case Bringing::Step::done:
      // Of three files, one not lined up gives a warning with 2 of 3; all three give the text for
      // none.
      if (bringing.notLinedUp <= 0)
        steps.push_back({Mark::done, text(NewEpisodeTexts::linedUp).arg(n)});
      else if (bringing.notLinedUp < n)
        steps.push_back({Mark::warning, text(NewEpisodeTexts::partlyLinedUp).arg(n - bringing.notLinedUp).arg(n)});
      else
        steps.push_back({Mark::warning, text(NewEpisodeTexts::noneLinedUp)});
      break;
  }
  return steps;
}

QVariantList ImportProgressData::steps() const {
  QVariantList rows;
  // Marks go out as plain ints, so the numeric values of Mark are part of what readers of these
  // rows depend on.
  for (const Step& step : stepsOf(bringing_))
    rows.append(QVariantMap{{QStringLiteral("mark"), int(step.mark)}, {QStringLiteral("label"), step.label}});
  return rows;
}

}  // namespace Corvane

#include "moc_ImportProgressData.cpp"
