/*
 * Turns the audio devices and the processes that have sound streams into lists of things to
 * record. Processes go through the second runningApps: the studio's own are dropped, the rest are
 * folded into families by identifier, and each family becomes one choice whose origin carries the
 * identifiers of all its members. That list has the form now() takes for its programs, beside the
 * devices, which it splits into microphones and lines. Nothing is kept between calls, so each
 * answer is only as fresh as the lists passed in.
 */
#include "SourceChoices.hpp"

#include "RecordTexts.hpp"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <set>

namespace Corvane {

namespace {

// The dot after the prefix is what marks a helper: "org.player.helper" belongs to "org.player",
// while "org.players" does not. The size is compared first so that the index is always within the
// member.
bool inFamily(const std::string& member, const std::string& id) {
  return member == id || (member.size() > id.size() && member.starts_with(id) && member[id.size()] == '.');
}

}  // namespace

SourceChoices SourceChoices::now(const std::vector<AudioCore::AudioDevice>& devices, const std::vector<Choice>& apps,
                                 const std::vector<RecordSource>& excluding) {
  std::set<std::string> used;
  // Sources are matched by the key of their origin alone, so a device that has since changed its
  // name still counts as taken.
  for (const auto& source : excluding) used.insert(RecordSource::key(source.origin));
  const auto fresh = [&](const Choice& choice) { return !used.contains(RecordSource::key(choice.origin)); };
  SourceChoices choices;
  for (const auto& device : devices) {
    if (device.inputChannels < 1) continue;
    if (device.inputChannels == 1 || device.isBuiltIn || device.isBluetooth) {
      Choice choice{RecordSource::Device{device.uid, 0, false}, device.name, Detail::connection, device.connection};
      if (fresh(choice)) choices.microphones.push_back(std::move(choice));
      continue;
    }
    for (int channel = 0; channel < device.inputChannels; ++channel) {
      Choice choice{RecordSource::Device{device.uid, channel, true}, device.name, Detail::connection, device.connection};
      if (fresh(choice)) choices.lines.push_back(std::move(choice));
    }
  }
  for (const auto& app : apps)
    if (fresh(app)) choices.apps.push_back(app);
  return choices;
}

std::vector<std::string> SourceChoices::bundleIDs(const std::string& id,
                                                  const std::vector<AudioCore::AudioProcess>& among) {
  // The identifier asked for is first even when no process carries it, so the family is never
  // empty. The search below keeps out a program that is listed once per stream.
  std::vector<std::string> family{id};
  for (const auto& process : among)
    if (inFamily(process.bundleID, id) && std::find(family.begin(), family.end(), process.bundleID) == family.end())
      family.push_back(process.bundleID);
  return family;
}

std::vector<SourceChoices::Choice> SourceChoices::runningApps() {
  Own own{QCoreApplication::applicationPid(),
          {QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(),
           QCoreApplication::applicationName().toStdString()}};
  return runningApps(AudioCore::AudioProcess::all(), own);
}

std::vector<SourceChoices::Choice> SourceChoices::runningApps(const std::vector<AudioCore::AudioProcess>& processes,
                                                              const Own& own) {
  const auto ours = [&](const AudioCore::AudioProcess& process) {
    // A process id of 0 matches nothing, so an Own left at its default does not claim the
    // processes that carry no id. Those are told by name only.
    if (process.pid != 0 && process.pid == own.pid) return true;
    return std::any_of(own.names.begin(), own.names.end(), [&](const std::string& name) {
      // An empty own name is skipped, or it would match every process without a name and hide it
      // from the list.
      return !name.empty() && (process.bundleID == name || process.name == name);
    });
  };
  std::vector<AudioCore::AudioProcess> others;
  for (const auto& process : processes)
    if (!process.bundleID.empty() && !ours(process)) others.push_back(process);
  // One program per family: an identifier that is a helper of another listed one joins it.
  struct App {
    std::string id;
    std::string label;
    bool playing = false;
  };
  std::vector<App> apps;
  for (const auto& process : others) {
    // Helpers are looked for in the whole list, not among the programs gathered so far, so the
    // order of the processes does not matter. With "a", "a.b" and "a.b.c" only "a" stays; without
    // "a", "a.b" stands for itself and "a.b.c". Equal identifiers are passed over, as inFamily
    // holds for them and a program listed twice would otherwise drop out altogether.
    const bool helper = std::any_of(others.begin(), others.end(), [&](const AudioCore::AudioProcess& other) {
      return other.bundleID != process.bundleID && inFamily(process.bundleID, other.bundleID);
    });
    if (helper) continue;
    auto known = std::find_if(apps.begin(), apps.end(), [&](const App& app) { return app.id == process.bundleID; });
    // The first process with an identifier gives the label, and later ones with the same
    // identifier add nothing. Without a name the identifier itself is shown.
    if (known == apps.end()) apps.push_back({process.bundleID, process.name.empty() ? process.bundleID : process.name});
  }
  // The whole family is asked, so a program whose sound comes from a helper reads as playing even
  // when its main process is silent.
  for (auto& app : apps)
    app.playing = std::any_of(others.begin(), others.end(), [&](const AudioCore::AudioProcess& process) {
      return process.playing && inFamily(process.bundleID, app.id);
    });
  // The C locale has no collation of its own: names then sort as in English.
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  QCollator order(locale);
  order.setNumericMode(true);
  order.setCaseSensitivity(Qt::CaseInsensitive);
  // Numeric mode puts "Deck 2" before "Deck 10". Programs whose names compare equal, such as two
  // that differ only in case, keep the order of the processes.
  std::stable_sort(apps.begin(), apps.end(), [&](const App& a, const App& b) {
    if (a.playing != b.playing) return a.playing;
    return order.compare(QString::fromStdString(a.label), QString::fromStdString(b.label)) < 0;
  });
  std::vector<Choice> choices;
  for (const auto& app : apps)
    choices.push_back({RecordSource::App{bundleIDs(app.id, others)}, app.label,
                       app.playing ? Detail::playing : Detail::open, AudioCore::AudioDevice::Connection::other});
  return choices;
}

QString SourceChoices::text(AudioCore::AudioDevice::Connection connection) {
  using Connection = AudioCore::AudioDevice::Connection;
  // A kind without a text of its own leaves the switch and gets the empty string. There is no
  // default case, so a compiler can warn when a new kind is not handled.
  switch (connection) {
    case Connection::builtIn:
      return RecordTexts::builtIn;
    case Connection::usb:
      return RecordTexts::usb;
    case Connection::bluetooth:
      return RecordTexts::bluetooth;
    case Connection::thunderbolt:
      return RecordTexts::thunderbolt;
    case Connection::virtual_:
      return RecordTexts::virtualDevice;
    case Connection::other:
      break;
  }
  return {};
}

}  // namespace Corvane
