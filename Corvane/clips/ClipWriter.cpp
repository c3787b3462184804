/*
 * Writes one size of a clip as a movie at 30 frames a second. Two callbacks feed
 * VideoFile::interleave: one composes the picture for a frame number, the other hands out the next
 * stretch of sound. Both advance by the same number of audio frames per video frame, which keeps
 * picture and sound in step. The picture callback remembers the last word column and reads
 * recorded video forward, so frame numbers must come in rising order.
 */
#include "ClipWriter.hpp"

#include "ClipBase.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Corvane {

using Captions = VezuveVor::Moment::Captions;

// The video frame count is rounded up so the last part of the sound is covered: 4000 audio frames
// at 1600 per frame give 3 video frames. A rate outside the range counts as 0 and gives no video
// frames, which also avoids converting a double that does not fit.
ClipWriter::Counts ClipWriter::counts(const ClipSound& sound) {
  Counts counts;
  const auto rate = sound.rate >= 1 && sound.rate < 1e9 ? static_cast<std::int64_t>(sound.rate) : 0;
  counts.perFrame = rate / 30;
  counts.audioFrames = static_cast<std::int64_t>(sound.samples.size()) / std::max(sound.channels, 1);
  counts.videoFrames = counts.perFrame > 0 ? (counts.audioFrames + counts.perFrame - 1) / counts.perFrame : 0;
  return counts;
}

// Takes every second level around the current one. With 5 bars at 48 kHz, pos 8000 is level 10 and
// the bars show levels 6, 8, 10, 12 and 14. A video frame moves two levels on, so the pattern
// slides left by exactly one bar. Levels before the start or past the end are 0.
std::vector<double> ClipWriter::bars(const ClipSound& sound, std::int64_t pos, const ClipLayout& layout) {
  const auto rate = sound.rate >= 1 && sound.rate < 1e9 ? static_cast<std::int64_t>(sound.rate) : 0;
  const std::int64_t step = std::max<std::int64_t>(rate / 60, 1);
  const std::int64_t centre = pos / step;
  const std::int64_t n = layout.bars;
  std::vector<double> levels(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t i = centre - 2 * (n / 2) + 2 * k;
    levels[static_cast<std::size_t>(k)] =
        i >= 0 && i < static_cast<std::int64_t>(sound.levels.size()) ? sound.levels[static_cast<std::size_t>(i)] : 0.0;
  }
  return levels;
}

void ClipWriter::draw(QImage& frame, const Drawing& drawing, const Layers& layers) {
  const ClipLayout& layout = drawing.layout;
  QPainter painter(&frame);
  // Source mode replaces what the frame buffer held instead of blending with it. The layers after
  // the still need the normal mode again.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, drawing.still);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // A recorded picture takes the place of the scene pictures.
  if (layers.picture) {
    ClipBase::fill(painter, *layers.picture, layout.slot);
  } else if (!drawing.sceneArts.empty()) {
    const auto count = static_cast<std::int64_t>(drawing.sceneArts.size());
    // The scene pictures share the clip equally: with 4 of them, progress 0.6 gives 2.4 and so
    // index 2. Progress 1 gives 4, which the clamp below brings back to the last index, 3.
    const double at = std::clamp(layers.progress, 0.0, 1.0) * static_cast<double>(count);
    const std::int64_t i = std::clamp<std::int64_t>(static_cast<std::int64_t>(at), 0, count - 1);
    ClipBase::fill(painter, drawing.sceneArts[static_cast<std::size_t>(i)], layout.slot);
  }
  const QColor ink = QColor::fromRgbF(float(drawing.ink.red), float(drawing.ink.green), float(drawing.ink.blue));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (!layers.bars.empty()) {
    const auto n = static_cast<double>(layers.bars.size());
    // The row is n bars with n - 1 gaps between them, centred in the slot.
    const double run = n * layout.bar + (n - 1) * layout.barGap;
    const double left = layout.slot.center().x() - run / 2;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (std::size_t k = 0; k < layers.bars.size(); ++k) {
      // A bar is never shorter than it is wide, so silence shows as a row of dots.
      const double height = std::max(layout.bar, layout.barHeight * layers.bars[k]);
      path.addRoundedRect(QRectF(left + static_cast<double>(k) * (layout.bar + layout.barGap),
                                 layout.slot.center().y() - height / 2, layout.bar, height),
                          layout.bar / 2, layout.bar / 2);
    }
    QColor barInk = ink;
    barInk.setAlphaF(0.85f);
    painter.fillPath(path, barInk);
  }
  if (layers.column && !layers.column->isNull()) {
    // For a foot placement y is the column's bottom edge, otherwise its middle, so a column of
    // another height grows upwards or both ways.
    const double h = layers.column->height();
    const double top = layout.placement.kind == ClipLayout::Placement::Kind::foot ? layout.placement.y - h
                                                                                  : layout.placement.y - h / 2;
    painter.drawImage(QPointF(layout.columnX, top), *layers.column);
    // The rail is painted over the column and not into it, so the column image can be reused while
    // progress moves. Its filled part is at least 8 wide, enough for both rounded ends, and is
    // left out at zero progress.
    const double filled = layout.columnWidth * std::clamp(layers.progress, 0.0, 1.0);
    if (filled > 0) {
      painter.setBrush(ink);
      painter.drawRoundedRect(QRectF(layout.columnX, top + h - layout.railFromFoot, std::max(filled, 8.0), 8), 4, 4);
    }
  }
}

std::expected<void, ClipWriter::Error> ClipWriter::write(const Drawing& drawing, const ClipSound& sound,
                                                         const std::filesystem::path& to, const Column& column,
                                                         std::stop_token stop) {
  // Tested before the output is started, so a bad format creates no file. The negated form also
  // turns away a rate that is not a number.
  if (sound.channels < 1 || !(sound.rate >= 1 && sound.rate < 1e9)) return std::unexpected(Failed::soundFormat);
  const Counts counts = ClipWriter::counts(sound);
  const auto rate = static_cast<std::int64_t>(sound.rate);
  auto out = VideoFile::start(to, drawing.layout.width, drawing.layout.height, VideoFile::Aac{sound.rate, sound.channels});
  if (!out) return std::unexpected(out.error());
  ClipMovie movie(drawing.picture.shots, drawing.package);

  // The outer optional is empty until the first frame, the inner one when no words are shown. With
  // a single optional, a clip that opens without words would not get its column drawn at first.
  std::optional<std::optional<Shown>> lastState;
  std::optional<QImage> columnImage;
  // The picture callback can return only a VideoFile error, so a recorded movie's own failure is
  // kept here until interleave ends.
  std::optional<ClipMovie::Failed> movieFailed;
  // pos counts in the sound's own rate and at in 48 kHz frames, which the words and shots use. At
  // 44100 Hz, frame 30 has pos 44100 and at 48000.
  const auto picture = [&](std::int64_t f) -> std::expected<QImage, VideoFile::Error> {
    const std::int64_t pos = f * counts.perFrame;
    const std::int64_t at = pos * 48000 / rate;
    std::optional<Shown> state;
    if (drawing.captions != Captions::none) {
      if (const auto shown = drawing.words.shown(at)) {
        state = Shown{shown->page, shown->said};
        // With line captions the whole page counts as said, so the state changes, and the column
        // is redrawn, only when the page does.
        if (drawing.captions == Captions::line) state->said = drawing.words.pages[shown->page].words.size();
      }
    }
    // The column is redrawn only when the page or the number of said words changes, and other
    // frames reuse the image.
    if (!lastState || *lastState != state) {
      columnImage = column(state);
      lastState = state;
    }
    std::optional<QImage> recorded;
    if (!drawing.picture.shots.empty()) {
      auto image = movie.image(at);
      if (!image) {
        movieFailed = image.error();
        return std::unexpected(VideoFile::Error::of(VideoFile::Failed::frame));
      }
      recorded = std::move(*image);
    }
    Layers layers;
    layers.column = columnImage ? &*columnImage : nullptr;
    layers.picture = recorded ? &*recorded : nullptr;
    layers.progress = static_cast<double>(at) / static_cast<double>(std::max<std::int64_t>(counts.audioFrames, 1));
    if (drawing.waveform) layers.bars = bars(sound, pos, drawing.layout);
    auto frame = (*out)->pixelBuffer();
    if (!frame) return frame;
    draw(*frame, drawing, layers);
    return frame;
  };
  std::int64_t written = 0;
  const auto chunk = [&]() -> std::optional<VideoFile::SoundBuffer> {
    // The last chunk may be short: 4000 audio frames at 1600 per chunk give 1600, 1600 and 800,
    // then nothing, which ends the sound.
    const std::int64_t n = std::min(counts.audioFrames - written, counts.perFrame);
    if (n <= 0) return std::nullopt;
    const auto channels = static_cast<std::size_t>(sound.channels);
    VideoFile::SoundBuffer buffer{std::span<const float>(sound.samples)
                                      .subspan(static_cast<std::size_t>(written) * channels,
                                               static_cast<std::size_t>(n) * channels)};
    written += n;
    return buffer;
  };
  auto done = VideoFile::interleave(**out, counts.videoFrames, picture, chunk, stop);
  if (!done) {
    // The recorded movie's failure is put before the general frame error it caused, so the caller
    // learns which file it was.
    if (movieFailed) return std::unexpected(*movieFailed);
    return std::unexpected(done.error());
  }
  return {};
}

}  // namespace Corvane
