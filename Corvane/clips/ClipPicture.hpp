#pragma once

#include <AudioCore/VoiceRegions.hpp>
#include <VezuveVor/base/EntityID.hpp>
#include <VezuveVor/document/Episode.hpp>
#include <VezuveVor/document/Source.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Corvane {

// Which recorded video shows behind a clip, stretch by stretch of the clip's time line (48 kHz
// frames from the clip's start). It follows the voices: of the takes with video playing at once it
// shows the one speaking, and holds a take at least 1.5 s before cutting away to another speaker.
struct ClipPicture {
  struct Shot {
    std::int64_t from = 0;
    std::int64_t to = 0;  // exclusive
    std::string movie;    // the video's package-relative path, as the source names it
    VezuveVor::Source::Video video;
    std::int64_t sourceStart = 0;  // the source frame shown at `from`

    // Seconds into the video at clip time t of this shot.
    double seconds(std::int64_t t) const;
    friend bool operator==(const Shot&, const Shot&) = default;
  };

  // How long a held take stays before the plan cuts from it to a speaker.
  static constexpr std::int64_t hold = 72000;

  std::vector<Shot> shots;  // in time order, apart; a gap shows no new picture

  // The plan for an episode whose edited time line is the clip, checked every `step` frames.
  static ClipPicture plan(const VezuveVor::Episode& episode, std::int64_t length,
                          const std::map<VezuveVor::EntityID, std::vector<AudioCore::FrameRange>>& activity,
                          std::int64_t step);

  friend bool operator==(const ClipPicture&, const ClipPicture&) = default;
};

}  // namespace Corvane
