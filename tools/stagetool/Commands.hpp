#pragma once

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace Corvane {
class OpenEpisode;
}

// The commands kept in files of their own; each takes the arguments after its name and gives
// the exit status.
namespace stagetool {

// The arguments of the commands on one episode: `count` paths, then --home DIR and --number N in
// any order; nothing (after saying why) for a command line that cannot be used.
struct EpisodeOptions {
  QStringList paths;
  std::optional<QString> home;
  std::optional<std::int64_t> number;
};
std::optional<EpisodeOptions> episodeOptions(const QStringList& args, const char* command, int count);

// The episode of a package opened as the studio opens it, its transcripts read; nothing (after
// saying why) when it cannot be opened.
std::shared_ptr<Corvane::OpenEpisode> openRead(const QString& package, const char* command);

// stagetool clips PACKAGE [--home DIR] [--number N]
int clips(const QStringList& args);
// stagetool episode-video PACKAGE FOLDER [--home DIR] [--number N]
int episodeVideo(const QStringList& args);
// stagetool hostfiles PACKAGE [--home DIR] [--number N]
int hostFiles(const QStringList& args);
// stagetool said [--home DIR] QUERY
int said(const QStringList& args);

}  // namespace stagetool
