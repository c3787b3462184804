#pragma once

#include "VideoFile.hpp"

#include <VezuveVor/document/Release.hpp>
#include <VezuveVor/words/MomentWords.hpp>

#include <QImage>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace Corvane {

// The whole-episode video's frame loop: 1920 x 1080 at 30 frames a second, every frame the
// background still, the side panel, 30 moving bars and the progress rail, with the M4A's sound
// copied in packet by packet.
struct EpisodeVideoWriter {
  static constexpr int width = 1920;
  static constexpr int height = 1080;
  // Where the panel stands and the writer's own drawing inside it.
  static constexpr double panelX = 980;
  static constexpr double panelWidth = 820;
  static constexpr int barCount = 30;
  static constexpr double bar = 12;
  static constexpr double barStep = 24;
  static constexpr double barHeight = 300;
  static constexpr double bandAboveFoot = 262;       // the bars' centre above a moving panel's bottom
  static constexpr double thumbnailBand = 150;       // and above the thumbnail panel's bottom
  static constexpr double railAboveFoot = 64;        // the rail's top above the panel's bottom
  static constexpr double rail = 8;

  // Everything the frames are drawn from.
  struct Drawing {
    QImage still;  // 1920 x 1080, the background of every frame
    VezuveVor::Release::Look look = VezuveVor::Release::Look::waveform;
    std::int64_t length = 0;    // the episode's length, frames at 48 kHz
    std::vector<float> levels;  // 60 a second, 0 to 1
    std::optional<VezuveVor::MomentWords> words;
    std::vector<std::int64_t> chapters;  // the chapters' starts on the edited time line, in order
    VideoFile::Ink ink;
  };
  // What the panel shows at one moment; the panel is drawn again only when this changes.
  struct Side {
    std::int64_t second = 0;
    std::optional<std::size_t> page;
    std::size_t lit = 0;
    std::optional<std::size_t> chapter;
    friend bool operator==(const Side&, const Side&) = default;
  };
  // The writer's own failure (no text): the sound file holds no audio stream to copy.
  enum class Failed { noSound };
  using Error = std::variant<Failed, VideoFile::Error>;
  // Draws the panel for a state (nothing: that frame shows the background only). Called on the
  // thread that draws the frames.
  using Panel = std::function<std::optional<QImage>(const Side&)>;
  using Progress = std::function<void(double)>;

  // The frames of an episode: its length at 30 frames a second, rounded up.
  static std::int64_t frames(std::int64_t length);
  // The panel's state at a time (frames at 48 kHz).
  static Side side(const Drawing& drawing, std::int64_t at);
  // The 30 bar values of frame n: every second level from half a second before it, 0 outside.
  static std::vector<double> bars(const std::vector<float>& levels, std::int64_t frame);
  // Frame n at time `at` drawn into `frame` (1920 x 1080).
  static void draw(QImage& frame, const Drawing& drawing, const QImage* side, std::int64_t at, std::int64_t n);
  // The thumbnail: the background, the panel, the bars of the time `at` whatever the look, no rail.
  static std::expected<QImage, VideoFile::Error> still(const Drawing& drawing, const QImage& side, std::int64_t at);

  // Writes the movie at `to` with the sound of `sound` copied: it stands there complete only on
  // success, and nothing is opened when the sound has no audio stream. `progress` hears 0, a value
  // every 30 frames, and 1 at the end. Blocks: run it off the main thread.
  static std::expected<void, Error> write(const Drawing& drawing, const std::filesystem::path& sound,
                                          const std::filesystem::path& to, const Panel& side,
                                          const Progress& progress = {}, std::stop_token stop = {});
};

}  // namespace Corvane
