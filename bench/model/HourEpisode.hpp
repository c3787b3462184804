#pragma once
// The one-hour episode the model benchmarks start from: 60 one-minute takes over three voice tracks.
#include "VezuveVor/document/Episode.hpp"

inline VezuveVor::Episode hourOfTakes() {
  using namespace VezuveVor;
  Episode e = Episode::makeNew("An hour", 1700000000, 3);
  const std::int64_t minute = 60 * framesPerSecond;
  for (int i = 0; i < 60; ++i) {
    EntityID source = EntityID::make('s');
    e.sources.push_back(Source{source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, minute, "", {}});
    e.takes.push_back(Take{EntityID::make('k'), source, e.tracks[static_cast<std::size_t>(i % 3)].id, i * minute, 0,
                           minute, std::nullopt});
  }
  return e;
}
