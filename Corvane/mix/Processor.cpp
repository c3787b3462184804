/*
 * Turns the studio sound settings and a strength into eight display rows, and a row into the map
 * its view draws. A constant table, indexed by the step's enum value, holds each step's texts,
 * icon and place in the settings. `rows` walks the steps in chain order, scales each stored amount
 * by the strength and words the result by step. Loudness has no place in the table's settings
 * column, so it is built first and apart.
 */
#include "Processor.hpp"
#include "Utf8Text.hpp"

#include "MixFormat.hpp"
#include "MixTexts.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

using Sound = VezuveVor::StudioSound;
using namespace Qt::StringLiterals;

// A null field marks what the table cannot give: `path` for loudness, and `detail` for compress,
// whose text is made in `rows` because it carries the ratio.
struct Entry {
  const char* raw;
  const char* name;
  const char* icon;
  Sound::Step Sound::*path;
  const char* detail;
};

// The order must match `Step::Case`, since `entry` indexes by its value. A swapped line would give
// a step another one's name and setting.
constexpr Entry entries[] = {
    {"clean", MixTexts::clean, "sf:waveform.path", &Sound::clean, MixTexts::cleanDetail},
    {"room", MixTexts::room, "sf:house", &Sound::room, MixTexts::roomDetail},
    {"breaths", MixTexts::breaths, "sf:wind", &Sound::breaths, MixTexts::breathsDetail},
    {"tone", MixTexts::tone, "sf:slider.horizontal.3", &Sound::tone, MixTexts::toneDetail},
    {"deess", MixTexts::deess, "sf:s.circle", &Sound::deess, MixTexts::deessDetail},
    {"level", MixTexts::level, "sf:arrow.up.and.down", &Sound::level, MixTexts::levelDetail},
    {"compress", MixTexts::compress, "sf:rectangle.compress.vertical", &Sound::compress, nullptr},
    {"loudness", MixTexts::loudness, "sf:speaker.wave.3", nullptr, MixTexts::loudnessDetail},
};

const Entry& entry(Processor::Step step) { return entries[step.value()]; }

using Utf8::text;

// The minus sign, the nearest whole number of `maximum` × e / 1000, " dB".
QString decibels(int maximum, std::int64_t effective) {
  // Halves round away from zero: 15 at 500 is 7.5 and shows 8. Nothing caps the result, so an
  // amount above 1000 goes past `maximum` although the bar stops at full.
  const double value = std::round(double(maximum) * double(effective) / 1000.0);
  return text(MixTexts::minus) + QString::number(std::int64_t(value)) + text(MixTexts::dB);
}

}  // namespace

const std::array<Processor::Step, 8>& Processor::Step::allCases() {
  static const std::array<Step, 8> all{clean, room, breaths, tone, deess, level, compress, loudness};
  return all;
}

std::optional<Processor::Step> Processor::Step::fromRawValue(std::string_view text) {
  for (const Step step : allCases())
    if (step.rawValue() == text) return step;
  return std::nullopt;
}

std::string_view Processor::Step::rawValue() const { return entry(*this).raw; }
QString Processor::Step::name() const { return text(entry(*this).name); }
QString Processor::Step::icon() const { return text(entry(*this).icon); }
Processor::Step::Path Processor::Step::path() const { return entry(*this).path; }

std::vector<Processor> Processor::rows(const Sound& settings, int strength, const QLocale& locale) {
  const int shown = std::clamp(strength, 0, 100);
  std::vector<Processor> rows;
  for (const Step step : Step::allCases()) {
    Processor row{step};
    if (step == Step::loudness) {
      row.on = settings.loudness;
      // The target is in hundredths: −1600 gives 1400 / 1750 = 0.8, and −1250 fills the bar. A
      // higher target passes 1 and is clamped only in `variant`.
      row.amount = double(settings.target + 3000) / 1750.0;
      row.value = settings.loudness
                      ? text(MixTexts::minus) + QString::number(std::abs(settings.target) / 100) + text(MixTexts::lufs)
                      : text(MixTexts::off);
      row.detail = text(MixTexts::loudnessDetail);
      rows.push_back(row);
      // Loudness must leave the loop here, as its null `path` would be dereferenced below.
      continue;
    }
    const Sound::Step& setting = settings.*step.path();
    // The amounts apply as stored at the usual strength.
    const std::int64_t e = std::int64_t(setting.amount) * shown / Sound::usualStrength;
    row.on = setting.on;
    // Only the upper end is capped here; `variant` clamps both ends for the bar.
    row.amount = std::min(double(e) / 1000.0, 1.0);
    if (entry(step).detail) row.detail = text(entry(step).detail);
    switch (step.value()) {
      case Step::clean:
        row.value = decibels(32, e);
        break;
      case Step::room:
        // Among the steps in this switch, only room swaps its value for the off text; the others
        // keep theirs when switched off.
        row.value = setting.on ? decibels(15, e) : text(MixTexts::off);
        break;
      case Step::breaths:
        row.value = decibels(20, e);
        break;
      case Step::deess:
        row.value = decibels(12, e);
        break;
      case Step::tone:
        // The bounds belong to the lower word: 650 is still warm and 300 still subtle.
        row.value = text(e > 650 ? MixTexts::warmer : e > 300 ? MixTexts::warm : MixTexts::subtle);
        break;
      case Step::level:
        // Thousandths become a whole percent by integer division, so 567 shows 56, and anything
        // above 1000 shows 100.
        row.value = QString::number(std::min<std::int64_t>(e, 1000) / 10) + text(MixTexts::percent);
        break;
      case Step::compress: {
        // An amount of 500 gives 1 + 6 × 0.5, a ratio of 4. At 250 the ratio is 2.5 and the detail
        // still says gentle.
        const QString ratio = MixFormat::oneFraction(1.0 + 6.0 * double(e) / 1000.0, locale);
        row.value = ratio + text(MixTexts::ratioOne);
        row.detail = text(e > 250 ? MixTexts::firm : MixTexts::gentle) + ratio + text(MixTexts::toOne);
        break;
      }
      case Step::loudness:
        break;
    }
    rows.push_back(row);
  }
  return rows;
}

QVariantMap Processor::variant() const {
  // The size is passed because a string view does not promise a closing zero.
  return {{u"step"_s, QString::fromUtf8(step.rawValue().data(), qsizetype(step.rawValue().size()))},
          {u"name"_s, step.name()},
          {u"detail"_s, detail},
          {u"icon"_s, step.icon()},
          {u"on"_s, on},
          {u"amount"_s, amount},
          {u"bar"_s, std::clamp(amount, 0.0, 1.0)},
          {u"value"_s, value},
          {u"iconColor"_s, on ? u"labelToken"_s : u"tertiaryLabelToken"_s},
          {u"nameColor"_s, on ? u"labelToken"_s : u"secondaryLabelToken"_s},
          {u"meterColor"_s, on ? u"accentToken"_s : u"quaternaryLabelToken"_s},
          {u"switchColor"_s, on ? u"accentToken"_s : u"surfaceHigh"_s}};
}

}  // namespace Corvane
