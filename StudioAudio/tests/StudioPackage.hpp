#pragma once
// An episode package in a temporary folder, with recordings added as takes on its voice tracks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "StudioTestSupport.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

namespace StudioTest {

struct Studio {
  TempDir dir;
  VezuveVor::EpisodePackage package{dir.path / "e.corvane"};
  VezuveVor::Episode episode = VezuveVor::Episode::makeNew("Talk", 0, 2);

  Studio() {
    episode.sound.reset();
    fs::create_directories(package.media());
  }
  // A stereo recording of these samples, taken whole onto the track of this lane at `start`.
  VezuveVor::Source add(const std::string& name, const std::vector<float>& samples, std::size_t lane,
                        std::int64_t start = 0) {
    using namespace VezuveVor;
    EXPECT_TRUE(makeTake(package.media() / (name + ".caf"), samples, 2));
    Source source{EntityID::make('s'),
                  Source::Kind::recording,
                  "media/" + name + ".caf",
                  2,
                  static_cast<std::int64_t>(samples.size() / 2),
                  name,
                  std::nullopt};
    Take take{EntityID::make('k'), source.id, episode.tracks[lane].id, start, 0, source.frames, std::nullopt};
    auto placed = episode.applying(Edit::insert({source}, {take}, {}));
    EXPECT_TRUE(placed.has_value());
    if (placed) episode = *placed;
    return source;
  }
};

}  // namespace StudioTest
