/*
 * Turns a loudness target into the text shown for it, from a table of known targets or else from
 * the number itself.
 */
#include "Finish.hpp"

#include "ExportData.hpp"
#include "ExportTexts.hpp"

#include <QLocale>

namespace Corvane::Finish {

namespace {

struct Named {
  int target;
  const char* name;
  const char* option;
};

// Targets are in hundredths of LUFS, and the same four as in Finish::targets.
constexpr Named named[] = {
    {-1600, ExportTexts::podcastApps, ExportTexts::podcastAppsOption},
    {-1400, ExportTexts::youTube, ExportTexts::youTubeOption},
    {-1800, ExportTexts::quietSpeech, ExportTexts::quietSpeechOption},
    {-2300, ExportTexts::broadcast, ExportTexts::broadcastOption},
};

QString plain(int target) {
  // Dividing by 100.0 keeps the fraction: -1650 gives "−16.5 LUFS".
  return ExportData::signedText(target / 100.0, QLocale()) + QString::fromUtf8(ExportTexts::lufs);
}

}  // namespace

QString name(int target) {
  for (const Named& entry : named)
    if (entry.target == target) return QString::fromUtf8(entry.name);
  return plain(target);
}

QString option(int target) {
  for (const Named& entry : named)
    if (entry.target == target) return QString::fromUtf8(entry.option);
  return plain(target);
}

}  // namespace Corvane::Finish
