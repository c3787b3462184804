// stagetool clips PACKAGE [--home DIR] [--number N]: renders every picked clip of the episode
// through the clips stage's own model into the clip folder under the home's movies folder,
// printing each video's path as it is finished, then the summary; non-zero with the failure
// notes when a clip failed.
#include "Commands.hpp"

#include "ClipsData.hpp"
#include "Finished.hpp"
#include "Launch.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QUrl>

#include <charconv>
#include <cstdio>

namespace stagetool {

using namespace Corvane;

int clips(const QStringList& args) {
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
        std::fprintf(stderr, "stagetool clips: --number takes a whole number\n");
        return 2;
      }
      number = n;
    } else if (!package && !args[i].startsWith(u"--")) {
      package = args[i];
    } else {
      std::fprintf(stderr, "stagetool clips: unexpected \"%s\"\n", qPrintable(args[i]));
      return 2;
    }
  }
  if (!package) {
    std::fprintf(stderr, "usage: stagetool clips PACKAGE [--home DIR] [--number N]\n");
    return 2;
  }
  QStringList launchArguments{QCoreApplication::applicationFilePath()};
  if (home) launchArguments << QStringLiteral("--home") << *home;
  const Launch launch = Launch::parse(launchArguments);

  auto opened = CorvaneTesting::finished(OpenEpisode::open(QUrl::fromLocalFile(QDir(*package).absolutePath()), {}));
  if (!opened.episode) {
    std::fprintf(stderr, "stagetool clips: the episode at %s could not be opened\n", qPrintable(*package));
    return 1;
  }
  auto episode = opened.episode;
  QEventLoop reading;
  if (!episode->transcriptsRead()) {
    QObject::connect(episode.get(), &OpenEpisode::transcriptsReadChanged, &reading, &QEventLoop::quit);
    reading.exec();
  }
  StudioSetup setup(launch.episodes, nullptr);
  ClipsData data(episode, &setup, number, launch.movies, nullptr);  // rendering clips needs no scene
  if (data.picked() == 0) {
    std::fprintf(stderr, "stagetool clips: no clip of the episode is picked\n");
    return 1;
  }
  QObject::connect(&data, &ClipsData::clipRendered, [](const QStringList& files) {
    for (const QString& file : files) std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
  });
  QEventLoop rendering;
  QObject::connect(&data, &ClipsData::renderChanged, &rendering, [&] {
    if (data.render().state != ClipsData::Render::State::working) rendering.quit();
  });
  data.renderClips();
  if (data.render().state == ClipsData::Render::State::working) rendering.exec();
  const ClipsData::Saved saved = data.render().saved;
  if (const QString summary = ClipsData::summaryText(saved); !summary.isEmpty()) std::printf("%s\n", qPrintable(summary));
  for (const QString& note : ClipsData::failureNotes(saved)) std::fprintf(stderr, "%s\n", qPrintable(note));
  return saved.failed.isEmpty() && data.render().state == ClipsData::Render::State::saved ? 0 : 1;
}

}  // namespace stagetool
