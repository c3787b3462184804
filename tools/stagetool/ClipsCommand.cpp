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

// Walks the arguments once, and an option's value is taken with ++i so the loop doesn't read it
// again as a path. When an option is repeated, the last one wins.
std::optional<EpisodeOptions> episodeOptions(const QStringList& args, const char* command, int count) {
  EpisodeOptions options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    // A trailing --home or --number with no value fails the i + 1 test and, as it starts with
    // "--", ends in the "unexpected" branch.
    if (args[i] == u"--home" && i + 1 < args.size()) {
      options.home = args[++i];
    } else if (args[i] == u"--number" && i + 1 < args.size()) {
      const QByteArray text = args[++i].toUtf8();
      std::int64_t n = 0;
      const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), n);
      // The whole text must be used up: "12x" stops at the x, so end falls short; "-3" parses but
      // is negative; empty, "+5" and overflowing text set or keep the number unusable through
      // error.
      if (error != std::errc() || end != text.constData() + text.size() || n < 0) {
        std::fprintf(stderr, "stagetool %s: --number takes a whole number\n", command);
        return std::nullopt;
      }
      options.number = n;
    } else if (options.paths.size() < count && !args[i].startsWith(u"--")) {
      options.paths << args[i];
    } else {
      std::fprintf(stderr, "stagetool %s: unexpected \"%s\"\n", command, qPrintable(args[i]));
      return std::nullopt;
    }
  }
  // A surplus path was already refused in the loop, so this catches too few; clips then prints its
  // usage line.
  if (options.paths.size() != count) return std::nullopt;
  return options;
}

std::shared_ptr<Corvane::OpenEpisode> openRead(const QString& package, const char* command) {
  auto opened = CorvaneTesting::finished(OpenEpisode::open(QUrl::fromLocalFile(QDir(package).absolutePath()), {}));
  if (!opened.episode) {
    std::fprintf(stderr, "stagetool %s: the episode at %s could not be opened\n", command, qPrintable(package));
    return nullptr;
  }
  auto episode = opened.episode;
  QEventLoop reading;
  // Tested before waiting, since a loop entered after the signal has already fired would have
  // nothing left to quit it.
  if (!episode->transcriptsRead()) {
    QObject::connect(episode.get(), &OpenEpisode::transcriptsReadChanged, &reading, &QEventLoop::quit);
    reading.exec();
  }
  return episode;
}

int clips(const QStringList& args) {
  const auto options = episodeOptions(args, "clips", 1);
  if (!options) {
    std::fprintf(stderr, "usage: stagetool clips PACKAGE [--home DIR] [--number N]\n");
    return 2;
  }
  const QString package = options->paths[0];
  const auto home = options->home;
  const auto number = options->number;
  QStringList launchArguments{QCoreApplication::applicationFilePath()};
  if (home) launchArguments << QStringLiteral("--home") << *home;
  const Launch launch = Launch::parse(launchArguments);

  auto episode = openRead(package, "clips");
  if (!episode) return 1;
  StudioSetup setup(launch.episodes, nullptr);
  // Holds a pointer to setup, so setup is declared first and destroyed after it.
  ClipsData data(episode, &setup, number, launch.movies, nullptr);  // rendering clips needs no scene
  // The model reads the episode's words on a worker: the picks are known once they land.
  QEventLoop words;
  // The signal alone doesn't end the wait; the loop quits only once wordsRead() holds.
  QObject::connect(&data, &ClipsData::shownChanged, &words, [&] {
    if (data.wordsRead()) words.quit();
  });
  if (!data.wordsRead()) words.exec();
  if (data.picked() == 0) {
    std::fprintf(stderr, "stagetool clips: no clip of the episode is picked\n");
    return 1;
  }
  QObject::connect(&data, &ClipsData::clipRendered, [](const QStringList& files) {
    for (const QString& file : files) std::printf("%s\n", qPrintable(file));
    // Output to a pipe is buffered in full, so without the flush a reader would not get each path
    // as its clip finishes.
    std::fflush(stdout);
  });
  QEventLoop rendering;
  QObject::connect(&data, &ClipsData::renderChanged, &rendering, [&] {
    if (data.render().state != ClipsData::Render::State::working) rendering.quit();
  });
  data.renderClips();
  // Rendering may already be over when renderClips() returns; a quit() sent before exec() has no
  // effect, so the loop is entered only while work remains.
  if (data.render().state == ClipsData::Render::State::working) rendering.exec();
  const ClipsData::Saved saved = data.render().saved;
  if (const QString summary = ClipsData::summaryText(saved); !summary.isEmpty()) std::printf("%s\n", qPrintable(summary));
  for (const QString& note : ClipsData::failureNotes(saved)) std::fprintf(stderr, "%s\n", qPrintable(note));
  // Both conditions count: a render that ends as saved but lists one failed clip still exits with
  // 1.
  return saved.failed.isEmpty() && data.render().state == ClipsData::Render::State::saved ? 0 : 1;
}

}  // namespace stagetool
