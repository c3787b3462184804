// stagetool hostfiles PACKAGE [--home DIR] [--number N]: makes the episode's release folder for
// podcast hosts through the publish stage's own model, in the library's "Exports" folder named
// as the stage names it, and prints every file of the finished folder, one path a line; on a
// failure it prints the model's message and exits with 1. SIGINT or SIGTERM (a time limit's kill)
// stops the export as the stage's own cancel does, which leaves no partial file behind, and the
// tool exits with 1 saying so.
#include "Commands.hpp"

#include "Finished.hpp"
#include "Launch.hpp"
#include "OpenEpisode.hpp"
#include "PublishData.hpp"
#include "SignalCancel.hpp"
#include "StudioSetup.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <charconv>
#include <cstdio>

namespace stagetool {

using namespace Corvane;


int hostFiles(const QStringList& args) {
  std::optional<QString> package, home;
  std::optional<std::int64_t> number;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--home" && i + 1 < args.size()) {
      home = args[++i];
    } else if (args[i] == u"--number" && i + 1 < args.size()) {
      const QByteArray text = args[++i].toUtf8();
      std::int64_t n = 0;
      const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), n);
      if (error != std::errc() || end != text.constData() + text.size() || n < 0) {
        std::fprintf(stderr, "stagetool hostfiles: --number takes a whole number\n");
        return 2;
      }
      number = n;
    } else if (!package && !args[i].startsWith(u"--")) {
      package = args[i];
    } else {
      std::fprintf(stderr, "stagetool hostfiles: unexpected \"%s\"\n", qPrintable(args[i]));
      return 2;
    }
  }
  if (!package) {
    std::fprintf(stderr, "usage: stagetool hostfiles PACKAGE [--home DIR] [--number N]\n");
    return 2;
  }
  QStringList launchArguments{QCoreApplication::applicationFilePath()};
  if (home) launchArguments << QStringLiteral("--home") << *home;
  const Launch launch = Launch::parse(launchArguments);

  auto opened = CorvaneTesting::finished(OpenEpisode::open(QUrl::fromLocalFile(QDir(*package).absolutePath()), {}));
  if (!opened.episode) {
    std::fprintf(stderr, "stagetool hostfiles: the episode at %s could not be opened\n", qPrintable(*package));
    return 1;
  }
  auto episode = opened.episode;
  QEventLoop reading;
  if (!episode->transcriptsRead()) {
    QObject::connect(episode.get(), &OpenEpisode::transcriptsReadChanged, &reading, &QEventLoop::quit);
    reading.exec();
  }
  StudioSetup setup(launch.episodes, nullptr);
  // Made anew every time: a folder already current is made again, not only reported.
  PublishData data(episode, &setup, number, QDir(launch.episodes).filePath(QStringLiteral("Exports")), launch.movies,
                   PublishData::State{}, [](const QUrl&, Corvane::Reveal::Done) {});
  QEventLoop making;
  QObject::connect(&data, &PublishData::exportEnded, &making, &QEventLoop::quit);
  // A signal stops the export through the stage's own cancel, seen on the event loop's thread.
  bool stopped = false;
  cvtool::SignalCancel signalled;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (stopped || !signalled.cancelled()) return;
    stopped = true;
    QCoro::connect(data.cancelExport(), &data, [] {});
  });
  watch.start(50);
  data.exportFiles();
  if (data.state().kind == PublishData::Kind::making) making.exec();
  if (stopped) {
    std::fprintf(stderr, "stagetool hostfiles: stopped before the release folder was made; nothing of it was kept\n");
    return 1;
  }
  if (data.state().kind != PublishData::Kind::made) {
    std::fprintf(stderr, "%s\n", qPrintable(data.state().failure));
    return 1;
  }
  const QDir folder(data.state().folder);
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) std::printf("%s\n", qPrintable(folder.filePath(name)));
  return 0;
}

}  // namespace stagetool
