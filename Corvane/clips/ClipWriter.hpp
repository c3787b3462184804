#pragma once

#include "ClipLayout.hpp"
#include "ClipMovie.hpp"
#include "ClipPicture.hpp"
#include "ClipSound.hpp"
#include "VideoFile.hpp"

#include <VezuveVor/document/Moment.hpp>
#include <VezuveVor/package/EpisodePackage.hpp>
#include <VezuveVor/words/MomentWords.hpp>

#include <QImage>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace Corvane {

// Turns one clip into one MP4 at 30 frames a second: every frame is the still, the recorded
// picture or scene art in the slot, the sound bars, the caption column and the filled rail,
// drawn into a frame of the movie writer's pool; the sound is cut into chunks of a frame's
// length straight from the clip's samples.
struct ClipWriter {
  // What does not change from frame to frame.
  struct Drawing {
    ClipLayout layout;
    QImage still;  // ClipBase at the layout's size
    bool waveform = false;
    ClipPicture picture;
    VezuveVor::EpisodePackage package;  // where the picture's videos are read from
    std::vector<QImage> sceneArts;
    VezuveVor::MomentWords words{std::span<const VezuveVor::TimedWord>{}, 0};
    VezuveVor::Moment::Captions captions = VezuveVor::Moment::Captions::word;
    VideoFile::Ink ink;
  };
  // The caption page shown and how many of its words are lit.
  struct Shown {
    std::size_t page = 0;
    std::size_t said = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  // What changes per frame.
  struct Layers {
    const QImage* column = nullptr;
    const QImage* picture = nullptr;
    std::vector<double> bars;
    double progress = 0;
  };
  // The writer's own failures (no texts); `still` is raised by callers that draw the still.
  enum class Failed { soundFormat, soundBlock, soundCopy, soundBuffer, still };
  using Error = std::variant<Failed, VideoFile::Error, ClipMovie::Failed>;
  // Draws the caption column for a state (nothing: no page shown).
  using Column = std::function<std::optional<QImage>(std::optional<Shown>)>;

  // Writes the movie at `to` (it stands there complete only on success). Blocks: run it off the
  // main thread. `column` is called on the thread that draws the frames, once per change of caption state.
  static std::expected<void, Error> write(const Drawing& drawing, const ClipSound& sound, const std::filesystem::path& to,
                                          const Column& column, std::stop_token stop = {});
  // The bar levels at an audio frame: every second level of a window of 2n around it, 0 outside.
  static std::vector<double> bars(const ClipSound& sound, std::int64_t pos, const ClipLayout& layout);
  // One frame drawn into `frame`.
  static void draw(QImage& frame, const Drawing& drawing, const Layers& layers);
  // The counts of a sound: audio frames per video frame, audio frames, video frames.
  struct Counts {
    std::int64_t perFrame = 0, audioFrames = 0, videoFrames = 0;
  };
  static Counts counts(const ClipSound& sound);
};

}  // namespace Corvane
