#pragma once

#include "EpisodeStage.hpp"

#include <QHash>
#include <QString>

namespace Corvane {

// A place of the window. An episode route names its package folder and the stage it shows;
// two routes of one package at different stages are different routes.
struct Route {
  enum class Kind { welcome, home, newEpisode, postingPlan, brandKit, settings, soundCheck, episode };

  Kind kind = Kind::home;
  QString package;  // the episode package folder, for episode routes only
  EpisodeStage stage = EpisodeStage::edit;

  static Route to(Kind kind) { return {kind, {}, EpisodeStage::edit}; }
  static Route episode(QString package, EpisodeStage stage) { return {Kind::episode, std::move(package), stage}; }

  bool operator==(const Route& other) const {
    return kind == other.kind && (kind != Kind::episode || (package == other.package && stage == other.stage));
  }
};

// The route in words, as the automation driver tells it: "home", "newEpisode", ..., or
// "episode", the stage's word and the package folder.
inline QString placeWords(const Route& route) {
  static const char* const kinds[] = {"welcome", "home",       "newEpisode", "postingPlan",
                                      "brandKit", "settings", "soundCheck", "episode"};
  static const char* const stages[] = {"plan", "record", "edit", "mix", "package", "clips", "publish"};
  QString words = QString::fromLatin1(kinds[int(route.kind)]);
  if (route.kind == Route::Kind::episode)
    words += u' ' + QString::fromLatin1(stages[int(route.stage)]) + u' ' + route.package;
  return words;
}

inline size_t qHash(const Route& route, size_t seed = 0) {
  if (route.kind != Route::Kind::episode) return qHashMulti(seed, int(route.kind));
  return qHashMulti(seed, int(route.kind), route.package, int(route.stage));
}

}  // namespace Corvane
