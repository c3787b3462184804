// stagetool episode-video PACKAGE FOLDER [--home DIR] [--number N]: exports the episode's WAV and
// M4A into a private temporary folder, makes the whole-episode video (named after the episode's
// file-safe title) and "YouTube thumbnail.jpg" in FOLDER, prints both paths, and removes its
// temporary files; non-zero with the reason when anything fails.
#include "Commands.hpp"

#include "ClipRender.hpp"
#include "ClipsData.hpp"
#include "ClipsTexts.hpp"
#include "EpisodeVideo.hpp"
#include "ExportMessage.hpp"
#include "Launch.hpp"
#include "OpenEpisode.hpp"
#include "Player.hpp"
#include "StudioSetup.hpp"

#include <StudioAudio/export/EpisodeExport.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace stagetool {

using namespace Corvane;

int episodeVideo(const QStringList& args) {
  const auto options = episodeOptions(args, "episode-video", 2);
  if (!options) {
    std::fprintf(stderr, "usage: stagetool episode-video PACKAGE FOLDER [--home DIR] [--number N]\n");
    return 2;
  }
  const QString package = options->paths[0];
  const std::filesystem::path folder = QDir(options->paths[1]).absolutePath().toStdString();
  QStringList launchArguments{QCoreApplication::applicationFilePath()};
  if (options->home) launchArguments << QStringLiteral("--home") << *options->home;
  const Launch launch = Launch::parse(launchArguments);

  auto episode = openRead(package, "episode-video");
  if (!episode) return 1;
  // The cover look and the words as the stages read them.
  StudioSetup setup(launch.episodes, nullptr);
  ClipsData data(episode, &setup, options->number, launch.movies, nullptr);  // the video needs no scene
  EpisodeVideo::Source source{episode->episode(), episode->player()->length(), data.frameLook(), options->number,
                              VezuveVor::MomentWords::heardIn(data.reading())};

  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) {
    std::fprintf(stderr, "stagetool episode-video: %s\n", made.message().c_str());
    return 1;
  }
  // The episode's sound, in a folder only this user can enter, gone with it on every way out.
  QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("corvane-XXXXXX")));
  if (!scratch.isValid()) {
    std::fprintf(stderr, "stagetool episode-video: %s\n", qPrintable(scratch.errorString()));
    return 1;
  }
  const std::filesystem::path wav = scratch.filePath(QStringLiteral("episode.wav")).toStdString();
  const std::filesystem::path m4a = scratch.filePath(QStringLiteral("episode.m4a")).toStdString();
  auto exported = StudioAudio::exportEpisode(source.episode, episode->package(), episode->activity(),
                                             {{wav, StudioAudio::ExportFormat::wav}, {m4a, StudioAudio::ExportFormat::m4a}});
  if (!exported) {
    std::fprintf(stderr, "stagetool episode-video: %s\n", qPrintable(exportMessage(exported.error())));
    return 1;
  }
  QString name = ClipRender::fileName(QString::fromStdString(source.episode.title));
  if (name.isEmpty()) name = ClipsTexts::untitled;
  auto video = EpisodeVideo::make(source, wav, m4a, folder, name);
  if (!video) {
    std::fprintf(stderr, "stagetool episode-video: failed (%d) %s\n", int(video.error().kind),
                 qPrintable(video.error().detail));
    return 1;
  }
  std::printf("%s\n%s\n", video->video.c_str(), video->thumbnail.c_str());
  return 0;
}

}  // namespace stagetool
