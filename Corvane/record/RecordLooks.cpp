/*
 * Turns the record model's plain values into the texts, icon names and widths its screen shows.
 * The functions keep no state and change nothing, so each result follows from the arguments and
 * the translation in use. For sources and choices the kind of origin decides first: an app, an
 * interface input or a microphone. Lengths of time come in as frames and are cut down to whole
 * seconds before they are split into minutes and hours.
 */
#include "RecordLooks.hpp"

#include <QCoreApplication>
#include <algorithm>

namespace Corvane::RecordLooks {

namespace {

constexpr std::int64_t framesPerSecond = 48000;

// The key is looked up at run time and is itself the English text, which is what shows when there
// is no translation.
QString tr(const char* key) { return QCoreApplication::translate("Corvane", key); }
QString text(const std::string& s) { return QString::fromStdString(s); }
// Pads to two digits and never cuts: 7 gives "07", 123 stays "123".
QString two(std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

}  // namespace

double meterWidth(std::size_t sources) {
  if (sources <= 2) return 250;
  if (sources == 3) return 92;
  return 56;
}

// A name given to the source wins. Without one, the first source reads "You" if it is a device; an
// app in first place keeps its label.
QString caption(const RecordSource& source, std::size_t index) {
  if (source.name) return text(*source.name);
  if (index == 0 && source.isDevice()) return tr("You");
  return text(source.label);
}

QString inputName(const std::string& label, std::int64_t channel) {
  // Channels count from 0, so channel 0 reads "input 1". Both values go into one arg call, which
  // fills them in a single pass; a label that itself contains "%2" is left as it is.
  return tr("%1 · input %2").arg(text(label), QString::number(channel + 1));
}

QString whereFrom(const RecordSource& source, const std::vector<AudioCore::AudioDevice>& devices) {
  if (!source.isDevice()) return tr("Computer audio · %1").arg(text(source.label));
  const auto& device = std::get<RecordSource::Device>(source.origin);
  if (device.line) return inputName(source.label, device.channel);
  const auto listed = std::find_if(devices.begin(), devices.end(),
                                   [&](const AudioCore::AudioDevice& d) { return d.uid == device.uid; });
  // The connection is added only for a microphone found in the device list with a known kind of
  // connection. One that is unplugged shows its label alone.
  if (listed != devices.end() && listed->connection != AudioCore::AudioDevice::Connection::other)
    return tr("%1 · %2").arg(text(source.label), SourceChoices::text(listed->connection));
  return text(source.label);
}

QString icon(const RecordSource::Origin& origin) {
  if (const auto* device = std::get_if<RecordSource::Device>(&origin))
    return device->line ? QStringLiteral("sf:cable.connector") : QStringLiteral("sf:mic");
  return QStringLiteral("sf:laptopcomputer");
}

QString place(const SourceChoices::Choice& choice) {
  if (const auto* device = std::get_if<RecordSource::Device>(&choice.origin); device && device->line)
    return inputName(choice.label, device->channel);
  return text(choice.label);
}

QString detail(const SourceChoices::Choice& choice) {
  switch (choice.detail) {
    case SourceChoices::Detail::playing:
      return tr("Playing now");
    case SourceChoices::Detail::open:
      return tr("Open");
    case SourceChoices::Detail::connection:
      break;
  }
  return SourceChoices::text(choice.connection);
}

// None below one frame. 3600000 frames are 75 seconds and give "1:15"; from 172800000 frames, a
// full hour, the hours appear: "1:00:00".
std::optional<QString> partLength(std::int64_t frames) {
  if (frames < 1) return std::nullopt;
  const std::int64_t seconds = frames / framesPerSecond;
  if (frames < 3600 * framesPerSecond) return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
  return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(two(seconds / 60 % 60)).arg(two(seconds % 60));
}

// Shows the hours even when they are zero, so its width stays steady: 75 seconds give "00:01:15".
// Negative lengths count as 0.
QString transportClock(std::int64_t frames) {
  const std::int64_t seconds = std::max<std::int64_t>(frames, 0) / framesPerSecond;
  return QStringLiteral("%1:%2:%3").arg(two(seconds / 3600)).arg(two(seconds / 60 % 60)).arg(two(seconds % 60));
}

QString chipName(const std::string& title, int number) {
  if (!title.empty()) return text(title);
  return tr("Part %1").arg(number);
}

QString heading(std::optional<int> number, const std::string& title) {
  if (!number) return tr("Part %1").arg(1);
  if (title.empty()) return tr("Part %1").arg(*number);
  return tr("Part %1 · %2").arg(QString::number(*number), text(title));
}

QString sourcesText(std::size_t sources) {
  if (sources == 0) return tr("No microphone");
  if (sources == 1) return tr("1 source");
  return tr("%1 sources").arg(sources);
}

QString markersText(int count) {
  return count == 1 ? tr("1 marker in this part") : tr("%1 markers in this part").arg(count);
}

QString retakesText(int count) {
  return count == 1 ? tr("1 retake in this part") : tr("%1 retakes in this part").arg(count);
}

// A missing track and a track with an empty name both read "Voice 1".
QString laneName(const std::optional<std::string>& track) {
  if (track && !track->empty()) return text(*track);
  return tr("Voice %1").arg(1);
}

}  // namespace Corvane::RecordLooks
