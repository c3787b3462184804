/*
 * Puts a sound check's numbers into words: short tags for noise, voice and echo, a sentence of
 * advice, and the detail line under a microphone's name. Each tag function tests its worst or
 * overriding case in a fixed order and returns at the first match, so the order of the tests is
 * part of the result. The functions keep no state; translated texts are looked up at each call.
 */
#include "SoundCheckResults.hpp"

#include "RecordTexts.hpp"
#include "SourceChoices.hpp"

#include <QCoreApplication>
#include <unicode/numberformatter.h>
#include <cmath>
#include <cstdint>

namespace Corvane::SoundCheckResults {

namespace {

QString tr(const char* key) { return QCoreApplication::translate("Corvane", key); }

const QString warn = QStringLiteral("sf:exclamationmark");
const QString check = QStringLiteral("sf:checkmark");

}  // namespace

QString decibels(double level) {
  // The size limit keeps the cast below within the range of a 64-bit integer; infinities and NaN
  // show a dash too.
  if (!std::isfinite(level) || std::abs(level) > 1e15) return QStringLiteral("\u2014 dB");
  const auto whole = static_cast<std::int64_t>(std::round(level));
  // Uses the true minus sign: −47.6 becomes “−48 dB”. A level of −0.3 rounds to negative zero,
  // which the cast turns into a plain 0 without a sign.
  return (whole < 0 ? QStringLiteral("\u2212") + QString::number(-whole) : QString::number(whole)) +
         QStringLiteral(" dB");
}

std::optional<Tag> noise(const VezuveVor::SoundCheck& result) {
  if (!result.noise) return std::nullopt;
  const double floor = *result.noise;
  const QString level = decibels(floor);
  // A hum outranks the level, so even a floor of −60 with a hum is a warning.
  if (result.hum > 0)
    return Tag{tr("Noise %1 · hum at %2 Hz").arg(level, QString::number(result.hum)), warn, QStringLiteral("warning")};
  // The limits belong to the better side: −50 is quiet, −45 and −40 are some noise, and −39 is
  // noisy.
  if (floor <= -50) return Tag{tr("Noise %1 · quiet").arg(level), check, QStringLiteral("success")};
  if (floor <= -40) return Tag{tr("Noise %1 · some noise").arg(level), {}, QStringLiteral("neutral")};
  return Tag{tr("Noise %1 · noisy").arg(level), warn, QStringLiteral("warning")};
}

Tag voice(const VezuveVor::SoundCheck& result) {
  // Goes first because the lines below read `voice` without testing it again.
  if (!result.voice || result.spoken < 0.4) return {tr("No voice heard"), warn, QStringLiteral("warning")};
  // Clipping is tested before loudness, so a voice at −40 with a peak of −0.2 is reported as
  // clipping, and the tag shows the peak instead of the voice level.
  if (result.peak && *result.peak >= -0.5)
    return {tr("Voice %1 · clipping").arg(decibels(*result.peak)), warn, QStringLiteral("warning")};
  if (*result.voice < -36) return {tr("Voice %1 · too quiet").arg(decibels(*result.voice)), warn, QStringLiteral("warning")};
  return {tr("Voice %1 · good").arg(decibels(*result.voice)), check, QStringLiteral("success")};
}

std::optional<Tag> echo(const VezuveVor::SoundCheck& result) {
  // Written as a negation so that NaN, like zero, gives no tag. Above that, 0.3 is dry, 0.4 is a
  // little echo and 0.5 is echoey.
  if (!(result.echo > 0)) return std::nullopt;
  if (result.echo < 0.4) return Tag{tr("Dry room"), check, QStringLiteral("success")};
  if (result.echo < 0.5) return Tag{tr("A little echo"), {}, QStringLiteral("neutral")};
  return Tag{tr("Echoey room"), warn, QStringLiteral("warning")};
}

std::vector<Tag> tags(const VezuveVor::SoundCheck& result) {
  std::vector<Tag> row;
  if (auto tag = noise(result)) row.push_back(*tag);
  // The voice has a tag even when none was heard, so the row is never empty.
  row.push_back(voice(result));
  if (auto tag = echo(result)) row.push_back(*tag);
  return row;
}

QString advice(VezuveVor::SoundCheck::Advice advice) {
  using Advice = VezuveVor::SoundCheck::Advice;
  switch (advice) {
    case Advice::none:
      return {};
    case Advice::silent:
      return tr("We didn't hear you speak. Check that this is the mic you talk into, then listen again.");
    case Advice::clipping:
      return tr("Your voice is clipping, and that can't be fixed afterwards. Turn the mic's gain down until the meter "
                "stays out of the red, then listen again.");
    case Advice::quiet:
      return tr("Your voice is quiet. Move closer to the mic or turn its gain up, then listen again.");
    case Advice::hum:
      return tr("There's a hum, probably a fan or a fridge. We'll remove it, but switching it off will always sound "
                "better.");
    case Advice::noisy:
      return tr("The room is noisy. Studio sound will clean it, but a quieter room or a closer mic will always sound "
                "better.");
    case Advice::echo:
      return tr("The room echoes. Soft things around you, like a rug, curtains or a sofa, help more than any setting.");
  }
  return {};
}

QString microphoneDetail(const AudioCore::AudioDevice& device, const QLocale& locale) {
  using Connection = AudioCore::AudioDevice::Connection;
  // Bluetooth comes before the connection and the rate, since the warning replaces both.
  if (device.isBluetooth) return RecordTexts::bluetoothNotForRecording;
  if (device.connection == Connection::builtIn) return SourceChoices::text(Connection::builtIn);
  const QString connection = SourceChoices::text(device.connection);
  // Without a usable rate the connection stands alone; the negated test also catches NaN.
  if (!(device.rate > 0) || !std::isfinite(device.rate)) return connection;
  UErrorCode status = U_ZERO_ERROR;
  // At most one decimal, in the locale's own style: 48000 reads “48” and 44100 reads “44.1” in
  // English or “44,1” in German.
  const auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.name().toStdString().c_str()))
                             .precision(icu::number::Precision::maxFraction(1));
  const icu::UnicodeString number = formatter.formatDouble(device.rate / 1000, status).toString(status);
  // The length is passed because ICU's buffer need not end in a null. If formatting failed, Qt's
  // own number with four significant digits stands in.
  QString rate = U_SUCCESS(status)
                     ? QString(reinterpret_cast<const QChar*>(number.getBuffer()), number.length())
                     : QString::number(device.rate / 1000, 'g', 4);
  rate += QStringLiteral(" kHz");
  return connection.isEmpty() ? rate : connection + QStringLiteral(" · ") + rate;
}

}  // namespace Corvane::SoundCheckResults
