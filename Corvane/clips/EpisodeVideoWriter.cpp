/*
 * Draws the video's frames and joins them with the copied sound into a movie. `write` opens the
 * sound, starts the movie and lets `VideoFile::interleave` ask for pictures and sound packets in
 * turn. Each picture works out its `Side` from the time, asks for a new panel only when that
 * differs from the last one, and is painted by `draw`. `still` shares the panel placement and the
 * bars with `draw` but leaves out the progress rail. Times are counted in 48 kHz sound frames, and
 * 1,600 of them make one video frame.
 */
#include "EpisodeVideoWriter.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

#include "Ffmpeg.hpp"

namespace Corvane {

using Look = VezuveVor::Release::Look;

namespace {

constexpr std::int64_t audioRate = 48000;
constexpr std::int64_t videoRate = 30;
constexpr std::int64_t audioPerFrame = audioRate / videoRate;

QColor inkColour(const VideoFile::Ink& ink, double alpha) {
  return QColor::fromRgbF(float(ink.red), float(ink.green), float(ink.blue), float(alpha));
}

void fillBars(QPainter& painter, const EpisodeVideoWriter::Drawing& drawing, std::int64_t n, double centre) {
  using W = EpisodeVideoWriter;
  const auto values = W::bars(drawing.levels, n);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A bar is never lower than it is wide, so silence shows as a round dot rather than nothing.
    const double h = std::max(values[i] * W::barHeight, W::bar);
    path.addRoundedRect(QRectF(W::panelX + W::barStep * double(i), centre - h / 2, W::bar, h), W::bar / 2, W::bar / 2);
  }
  painter.fillPath(path, inkColour(drawing.ink, 0.85));
}

// The panel centred on the frame's middle; gives its bottom edge.
double placeSide(QPainter& painter, const QImage& side) {
  const double top = EpisodeVideoWriter::height / 2.0 - side.height() / 2.0;
  painter.drawImage(QPointF(EpisodeVideoWriter::panelX, top), side);
  return top + side.height();
}

}  // namespace

std::int64_t EpisodeVideoWriter::frames(std::int64_t length) {
  if (length <= 0) return 0;
  // (length x 30 + 47,999) / 48,000 without overflowing for any length.
  return length / audioPerFrame + (length % audioPerFrame != 0 ? 1 : 0);
}

EpisodeVideoWriter::Side EpisodeVideoWriter::side(const Drawing& drawing, std::int64_t at) {
  Side side;
  side.second = std::max<std::int64_t>(at, 0) / audioRate;
  switch (drawing.look) {
    case Look::chapters:
      // Searches backwards for the last chapter that has started. With starts at 0 and 480,000, a
      // time of 500,000 gives index 1. Before the first start, `chapter` stays unset. The
      // decrement inside the test lets the unsigned index reach 0 without wrapping in the body.
      for (std::size_t i = drawing.chapters.size(); i-- > 0;)
        if (drawing.chapters[i] <= at) {
          side.chapter = i;
          break;
        }
      break;
    case Look::captions:
      if (drawing.words)
        if (const auto shown = drawing.words->shown(at - drawing.words->editedStart)) {
          side.page = shown->page;
          side.lit = shown->said;
        }
      break;
    case Look::waveform:
      break;
  }
  return side;
}

std::vector<double> EpisodeVideoWriter::bars(const std::vector<float>& levels, std::int64_t frame) {
  std::vector<double> values(barCount);
  // There are 60 levels a second and 30 video frames, so frame n stands at level 2n.
  const std::int64_t centre = 2 * frame;
  const auto count = static_cast<std::int64_t>(levels.size());
  for (int i = 0; i < barCount; ++i) {
    // Neighbouring bars are two levels apart, which is one video frame, so the pattern moves left
    // by exactly one bar per frame. Places before the start or past the end of the episode read as
    // 0; at frame 0 the first bar asks for level -barCount.
    const std::int64_t at = centre - barCount + 2 * i;
    values[std::size_t(i)] = at >= 0 && at < count ? double(levels[std::size_t(at)]) : 0.0;
  }
  return values;
}

void EpisodeVideoWriter::draw(QImage& frame, const Drawing& drawing, const QImage* side, std::int64_t at,
                              std::int64_t n) {
  QPainter painter(&frame);
  // Replaces the pixels instead of blending, so nothing the buffer held before shows through.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, drawing.still);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Without a panel the frame is the background alone, because the bars and the rail are placed
  // from the panel's bottom edge.
  if (!side || side->isNull()) return;
  const double bottom = placeSide(painter, *side);
  painter.setRenderHint(QPainter::Antialiasing);
  if (drawing.look != Look::captions) fillBars(painter, drawing, n, bottom - bandAboveFoot);
  // The length is raised to at least 1 to avoid dividing by zero, and the clamp keeps the fill
  // inside the track.
  const double fraction =
      std::clamp(static_cast<double>(at) / static_cast<double>(std::max<std::int64_t>(drawing.length, 1)), 0.0, 1.0);
  const double filled = fraction * panelWidth;
  if (filled > 0) {
    QPainterPath path;
    // The fill is at least as wide as it is high, so its rounded ends keep their shape in the
    // first moments.
    path.addRoundedRect(QRectF(panelX, bottom - railAboveFoot, std::max(filled, rail), rail), rail / 2, rail / 2);
    painter.fillPath(path, inkColour(drawing.ink, 1));
  }
}

std::expected<QImage, VideoFile::Error> EpisodeVideoWriter::still(const Drawing& drawing, const QImage& side,
                                                                  std::int64_t at) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::unexpected(VideoFile::Error::of(VideoFile::Failed::context));
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, drawing.still);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const double bottom = placeSide(painter, side);
  painter.setRenderHint(QPainter::Antialiasing);
  fillBars(painter, drawing, std::max<std::int64_t>(at, 0) / audioPerFrame, bottom - thumbnailBand);
  // Painting has to be finished before the image is handed over to the result.
  painter.end();
  return image;
}

std::expected<void, EpisodeVideoWriter::Error> EpisodeVideoWriter::write(const Drawing& drawing,
                                                                         const std::filesystem::path& sound,
                                                                         const std::filesystem::path& to,
                                                                         const Panel& panel, const Progress& progress,
                                                                         std::stop_token stop) {
  // The sound's audio stream is found before any movie file is opened.
  auto packets = VideoFile::SoundPackets::open(sound);
  if (!packets) {
    // Either code means there is no audio stream to use, which callers are told apart from other
    // errors; those pass through unchanged.
    if (packets.error().code == AVERROR_STREAM_NOT_FOUND || packets.error().code == AVERROR_DECODER_NOT_FOUND)
      return std::unexpected(Failed::noSound);
    return std::unexpected(packets.error());
  }
  auto out = VideoFile::start(to, width, height, packets->sound());
  if (!out) return std::unexpected(out.error());
  const std::int64_t count = frames(drawing.length);

  // Drawn on the frames' own thread, one call after another.
  std::optional<Side> lastSide;
  // The panel is kept between frames. In the waveform look only the second changes, so 30 frames
  // share one panel; with captions a newly said word also brings a new one. A panel that could not
  // be made is remembered too, and is tried again only when the `Side` changes.
  std::optional<QImage> lastPanel;
  const auto picture = [&](std::int64_t n) -> std::expected<QImage, VideoFile::Error> {
    const std::int64_t at = n * audioPerFrame;
    const Side now = side(drawing, at);
    if (!lastSide || *lastSide != now) {
      lastPanel = panel ? panel(now) : std::nullopt;
      lastSide = now;
    }
    // Reports at frames 0, 30, 60 and so on, before the frame is drawn. The value stays below 1
    // here; the final 1 is sent after the movie has succeeded.
    if (progress && n % videoRate == 0)
      progress(static_cast<double>(n) / static_cast<double>(std::max<std::int64_t>(count, 1)));
    auto frame = (*out)->pixelBuffer();
    if (!frame) return frame;
    draw(*frame, drawing, lastPanel ? &*lastPanel : nullptr, at, n);
    return frame;
  };
  const auto next = [&] { return packets->next(); };
  // A movie that fails or is stopped removes its working file as it is dropped.
  if (auto done = VideoFile::interleave(**out, count, picture, next, stop); !done) return std::unexpected(done.error());
  if (progress) progress(1);
  return {};
}

}  // namespace Corvane
