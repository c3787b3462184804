// What the mix stage's views show of the model: the loudness readout, the processor rows, the
// finishing choices, the bar, the banner and the listen row, each text and colour chosen here.
#include "ClockText.hpp"
#include "Utf8Text.hpp"
#include "ExportData.hpp"
#include "ExportTexts.hpp"
#include "Finish.hpp"
#include "MixData.hpp"
#include "MixFormat.hpp"
#include "MixTexts.hpp"
#include "OpenEpisode.hpp"

#include <algorithm>
#include <cmath>

namespace Corvane {

namespace {

using namespace Qt::StringLiterals;

using Utf8::text;

// Rounds to one decimal, halves away from zero: -0.96 becomes -1.0 and 0.25 becomes 0.3.
double tenths(double value) { return std::round(value * 10.0) / 10.0; }

}  // namespace

// The reading the cards are built from, chosen by the before/after switch. It is empty while
// measuring, after a failure and before the first measurement, and the texts below then stay empty
// as well.
std::optional<AudioCore::Loudness> MixData::shown() const {
  if (reading_.kind != Reading::Kind::measured) return std::nullopt;
  return after() ? reading_.measured->after : reading_.measured->before;
}

std::optional<QString> MixData::peakText() const {
  const auto loudness = shown();
  if (!loudness || !std::isfinite(loudness->truePeak)) return std::nullopt;
  // Rounded before the sign is chosen, so a peak of 0.04 reads as zero without a plus, while 0.06
  // gets one.
  const double peak = tenths(loudness->truePeak);
  return (peak > 0 ? text(MixTexts::plus) : QString()) + ExportData::signedText(peak, QLocale()) +
         text(MixTexts::dBTP);
}

std::optional<QString> MixData::rangeText() const {
  const auto loudness = shown();
  // The range also needs a finite integrated loudness, so the two go missing together, as for
  // silence.
  if (!loudness || !std::isfinite(loudness->integrated) || !std::isfinite(loudness->range)) return std::nullopt;
  return MixFormat::oneFraction(loudness->range) + text(MixTexts::lu);
}

std::optional<QString> MixData::floorText() const {
  const auto loudness = shown();
  if (!loudness || !std::isfinite(loudness->floor)) return std::nullopt;
  // The number is written without its sign and the typographic minus is put in front: -62.4
  // becomes "−62 dB".
  return text(MixTexts::minus) + QString::number(std::int64_t(std::round(std::fabs(loudness->floor)))) +
         text(MixTexts::dB);
}

QVariantList MixData::processorRows() const {
  QVariantList rows;
  for (const Processor& row : processors()) rows.push_back(row.variant());
  return rows;
}

QVariantList MixData::finishRows() const {
  const auto chosen = target();
  QVariantList rows;
  for (const int value : targets()) {
    // This one flag drives the icon, both colours and the selected state, so they can't disagree
    // within a row.
    const bool selected = chosen == value;
    rows.push_back(QVariantMap{{u"target"_s, value},
                               {u"title"_s, Finish::option(value)},
                               {u"selected"_s, selected},
                               {u"icon"_s, selected ? u"sf:largecircle.fill.circle"_s : u"sf:circle"_s},
                               {u"iconColor"_s, selected ? u"accentToken"_s : u"tertiaryLabelToken"_s},
                               {u"fill"_s, selected ? u"fillSelected"_s : u"clearToken"_s}});
  }
  return rows;
}

QVariantMap MixData::loudnessCard() const {
  const auto loudness = shown();
  const bool integrated = loudness && std::isfinite(loudness->integrated);
  // A missing value shows the dash in the faint colour, whatever colour the caller asked for.
  const auto valueRow = [](const char* label, const std::optional<QString>& value, const QString& color) {
    return QVariantMap{{u"label"_s, text(label)},
                       {u"value"_s, value.value_or(text(MixTexts::missing))},
                       {u"color"_s, value ? color : u"tertiaryLabelToken"_s}};
  };
  // Compares the rounded peak, so the colour agrees with the figure beside it: -0.96 is shown as
  // 1.0 below zero and counts as within the limit, -0.94 rounds to -0.9 and does not. A peak that
  // isn't finite has no text, and valueRow then ignores this colour.
  const bool safe = loudness && tenths(loudness->truePeak) <= -1.0;
  return {{u"busy"_s, reading_.kind == Reading::Kind::measuring},
          {u"failed"_s, reading_.kind == Reading::Kind::failed},
          {u"number"_s, integrated ? ExportData::signedText(loudness->integrated, QLocale()) : text(MixTexts::missing)},
          {u"numberColor"_s, loudness ? u"labelToken"_s : u"tertiaryLabelToken"_s},
          {u"rows"_s, QVariantList{valueRow(MixTexts::truePeak, peakText(), safe ? u"success"_s : u"destructive"_s),
                                   valueRow(MixTexts::loudnessRange, rangeText(), u"labelToken"_s),
                                   valueRow(MixTexts::noiseFloor, floorText(), u"labelToken"_s)}}};
}

QVariantMap MixData::bar() const {
  const bool on = after();
  // Tuning needs at least one voice and can't be asked for again while a measurement is under way;
  // the opacity dims the button by the same condition.
  const bool tunable = !voices(episode_->episode()).empty() && tuning_ != Tuning::working;
  return {{u"preset"_s, preset()},
          {u"beforeSelected"_s, !on},
          {u"afterSelected"_s, on},
          {u"beforeColor"_s, on ? u"secondaryLabelToken"_s : u"labelToken"_s},
          {u"afterColor"_s, on ? u"labelToken"_s : u"secondaryLabelToken"_s},
          {u"beforeFill"_s, on ? u"clearToken"_s : u"fillSelected"_s},
          {u"afterFill"_s, on ? u"fillSelected"_s : u"clearToken"_s},
          {u"tuneEnabled"_s, tunable},
          {u"tuneOpacity"_s, tunable ? 1.0 : 0.4}};
}

QVariantMap MixData::musicCard() const {
  const bool on = ducking();
  return {{u"shown"_s, hasMusic()},
          {u"names"_s, musicNames()},
          {u"ducking"_s, on},
          {u"switchColor"_s, on ? u"accentToken"_s : u"surfaceHigh"_s}};
}

// Rounds up to whole minutes of 2,880,000 frames: 2,880,000 give 1 and 2,880,001 give 2. Zero and
// negative lengths give 0, unlike voiceMinutes, which never goes below 1.
std::int64_t MixData::minutes(std::int64_t frames) { return (std::max<std::int64_t>(frames, 0) + 2879999) / 2880000; }

QVariantMap MixData::banner() const {
  switch (tuning_) {
    case Tuning::idle:
      // A hidden banner carries no other key, so readers have to look at "shown" first.
      return {{u"shown"_s, false}};
    case Tuning::working: {
      // The length comes from the player, so this counts the whole episode and not just its
      // voices. A count of 0 uses the plural text, like 2 and up.
      const auto count = minutes(episode_->player()->length());
      return {{u"shown"_s, true},
              {u"working"_s, true},
              {u"text"_s, count == 1 ? text(MixTexts::measuringMinute) : text(MixTexts::measuringMinutes).arg(count)},
              {u"fill"_s, u"accentSoft"_s}};
    }
    case Tuning::failed:
      // Leaves the switch for the failure banner below, which is thus also the function's final
      // return.
      break;
  }
  return {{u"shown"_s, true}, {u"working"_s, false}, {u"text"_s, text(MixTexts::tuningFailed)},
          {u"fill"_s, u"warningSoft"_s}};
}

QVariantMap MixData::listen() const {
  const bool playing = episode_->player()->isPlaying();
  // "Before" wins over everything. Only when "after" is chosen does the Studio sound switch decide
  // between the two remaining titles.
  const char* title = !after()          ? MixTexts::beforeTitle
                      : settings().on ? MixTexts::afterTitle
                                      : MixTexts::afterProcessedTitle;
  return {{u"title"_s, text(title)},
          {u"icon"_s, playing ? u"sf:pause.fill"_s : u"sf:play.fill"_s},
          {u"label"_s, text(playing ? MixTexts::pause : MixTexts::play)}};
}

QVariantMap MixData::advancedHeader() const {
  return {{u"chevron"_s, advanced_ ? u"sf:chevron.down"_s : u"sf:chevron.right"_s},
          {u"value"_s, text(advanced_ ? MixTexts::shownValue : MixTexts::hiddenValue)}};
}

// Fixed wording that depends on no episode state, keyed by the names under which it is looked up;
// renaming a key here breaks the lookup without a compile error.
QVariantMap MixData::texts() {
  return {{u"before"_s, text(MixTexts::before)},
          {u"after"_s, text(MixTexts::after)},
          {u"tuneForMe"_s, text(MixTexts::tuneForMe)},
          {u"tryAgain"_s, text(MixTexts::tryAgain)},
          {u"loudnessMatched"_s, text(MixTexts::loudnessMatched)},
          {u"loudness"_s, text(MixTexts::loudnessTitle)},
          {u"lufs"_s, text(MixTexts::lufsUnit)},
          {u"cannotMeasure"_s, text(MixTexts::cannotMeasure)},
          {u"finishFor"_s, text(ExportTexts::finishFor)},
          {u"advanced"_s, text(MixTexts::advanced)},
          {u"advancedNote"_s, text(MixTexts::advancedNote)},
          {u"music"_s, text(MixTexts::music)},
          {u"duck"_s, text(MixTexts::duckUnderVoice)},
          {u"studioSound"_s, text(MixTexts::studioSound)},
          {u"studioSoundNote"_s, text(MixTexts::studioSoundNote)},
          {u"strengthNote"_s, text(MixTexts::strengthNote)},
          {u"voicesNote"_s, text(MixTexts::voicesNote)},
          {u"rebuild"_s, text(MixTexts::rebuild)},
          {u"rebuildNote"_s, text(MixTexts::rebuildNote)},
          {u"rebuildVoice"_s, text(MixTexts::rebuildVoice)},
          {u"rebuildNeedsAccount"_s, text(MixTexts::rebuildNeedsAccount)},
          {u"rebuiltUndo"_s, text(MixTexts::rebuiltUndo)},
          {u"cancel"_s, text(MixTexts::cancel)},
          {u"listenGuarded"_s, text(MixTexts::listenGuarded)},
          {u"keepsLaughs"_s, text(MixTexts::keepsLaughs)}};
}

// Fits the measured shape to `count` bars by taking the highest value in each stretch, so short
// peaks survive where an average would flatten them. Ten values in four bars are split into 0-1,
// 2-4, 5-6 and 7-9.
std::vector<double> MixData::bars(const std::vector<double>& shape, int count) {
  if (count <= 0) return {};
  const std::size_t n = shape.size();
  std::vector<double> out(std::size_t(count), 0.0);
  // An empty shape gives a flat row of zeros, so the number of bars stays the same with or without
  // a measurement.
  if (n == 0) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t lo = i * n / out.size();
    const std::size_t next = (i + 1) * n / out.size();
    // With more bars than values a stretch could be empty, and max_element would then return an
    // end iterator that must not be read. Taking at least one value prevents that: two values in
    // four bars are used as first, first, second, second.
    const std::size_t hi = std::min(n, std::max(lo + 1, next));
    out[i] = *std::max_element(shape.begin() + std::ptrdiff_t(lo), shape.begin() + std::ptrdiff_t(hi));
  }
  return out;
}

QVariantList MixData::bars(int count) const {
  static const std::vector<double> none;
  // Anything but a finished measurement counts as an empty shape, which the overload above turns
  // into `count` zeros.
  const auto& shape = reading_.kind == Reading::Kind::measured ? reading_.measured->shape : none;
  QVariantList values;
  for (const double value : bars(shape, count)) values.push_back(value);
  return values;
}

QString MixData::listenTime(std::int64_t position, std::int64_t length) {
  const std::int64_t shownLength = std::max<std::int64_t>(length, 1);
  // The position is held at the length, so a player slightly past the end doesn't show more time
  // than there is. The length itself is printed unchanged.
  return clockText(std::min(position, shownLength)) + text(MixTexts::timeSeparator) + clockText(length);
}

// The played share, from 0 to 1: position 24,000 of 96,000 gives 0.25. Raising the length to at
// least 1 avoids a division by zero for an empty episode, which gives 0 at position 0.
double MixData::played(std::int64_t position, std::int64_t length) {
  const std::int64_t shownLength = std::max<std::int64_t>(length, 1);
  return double(std::clamp<std::int64_t>(position, 0, shownLength)) / double(shownLength);
}

QVariantMap MixData::playhead() const {
  const Player* player = episode_->player();
  // Both are read once, so the bar and the time text describe the same moment.
  const std::int64_t position = player->position();
  const std::int64_t length = player->length();
  return {{u"played"_s, played(position, length)}, {u"time"_s, listenTime(position, length)}};
}

void MixData::togglePlay() {
  Player* player = episode_->player();
  if (player->isPlaying())
    player->pause();
  else
    player->play();
}

}  // namespace Corvane
