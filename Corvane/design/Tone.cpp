/*
 * Ties each tone to its text name and to the colour sets of its tag. Names are written in one
 * place, since the way back from text searches through the same function that makes it.
 */
#include "Tone.hpp"

using namespace Qt::StringLiterals;

namespace Corvane::Tones {

QString rawValue(Tone tone) {
  switch (tone) {
    case Tone::neutral:
      return u"neutral"_s;
    case Tone::accent:
      return u"accent"_s;
    case Tone::success:
      return u"success"_s;
    case Tone::warning:
      return u"warning"_s;
    case Tone::danger:
      return u"danger"_s;
    case Tone::record:
      return u"record"_s;
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // about a tone that was left out.
  return {};
}

std::optional<Tone> fromRaw(QStringView raw) {
  // A new tone must be added to `all` as well, or its name is never matched here.
  for (const Tone tone : all)
    if (raw == rawValue(tone)) return tone;
  return std::nullopt;
}

ToneColors tagColors(Tone tone) {
  switch (tone) {
    case Tone::neutral:
      return {u"fillSelected"_s, u"secondaryLabelToken"_s, u"secondaryLabelToken"_s};
    // Only the accent tone writes its words in a stronger colour than its icon.
    case Tone::accent:
      return {u"accentSoft"_s, u"accentToken"_s, u"accentStrong"_s};
    case Tone::success:
      return {u"successSoft"_s, u"success"_s, u"success"_s};
    case Tone::warning:
      return {u"warningSoft"_s, u"warning"_s, u"warning"_s};
    case Tone::danger:
      return {u"destructiveSoft"_s, u"destructive"_s, u"destructive"_s};
    case Tone::record:
      return {u"recordSoft"_s, u"record"_s, u"record"_s};
  }
  return {};
}

}  // namespace Corvane::Tones
