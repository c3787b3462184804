#pragma once

#include "EpisodeStage.hpp"
#include "Route.hpp"

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace Corvane {

// How this run was asked to start, read once from the command line: where the application's
// folders live, an episode to open and at which stage, the look and size of the window, and the
// scripted test modes. Fixed after parsing.
struct Launch {
  // The folder the application's folders lie under with --home; none: the user's own folders.
  std::optional<QString> home;
  QString episodes;                         // the episode library and the show store
  QString support;                          // application data: sound library, Producer threads, the agent engine
  QString movies;                           // rendered videos
  QString caches;                           // files that can be made again (.cache/corvane)
  std::optional<QString> open;              // an episode package to open at start
  EpisodeStage stage = EpisodeStage::edit;  // the stage at which `open` is shown
  // The data folder the speech models lie under: the one beside `support` with --home, none for
  // the user's own ($XDG_DATA_HOME).
  std::optional<QString> dataHome() const;
  std::optional<QString> appearance;        // "light" or "dark"; none follows the system
  std::optional<QSizeF> window;             // the window's default size in logical pixels
  bool exercise = false;
  std::optional<double> soak;  // seconds of playback soak
  bool testEpisode = false;
  bool drive = false;
  // Values given to an option that could not use them, one sentence each.
  QStringList ignored;

  // The window's size: `window` rounded, else 1512 x 982.
  QSize windowSize() const;
  // Where the window first is: the episode to open at its stage, else home.
  Route firstRoute() const;

  // The arguments' first element is the program path and is skipped. Never fails: an unknown
  // option or word, a missing or malformed value leave the field as it was.
  static Launch parse(const QStringList& arguments);
  // The process's own command line, parsed once on first read.
  static const Launch& current();
};

}  // namespace Corvane
