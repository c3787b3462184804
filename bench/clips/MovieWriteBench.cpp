// Writes 300 drawn 1080 x 1920 frames with 10 s of stereo sound through the movie writer and
// prints its wall time. With --raw FILE it instead writes the same frames as raw BGRA, the
// reference's input, so both encode identical pictures.
//   bench-movie-write OUT.mp4 | bench-movie-write --raw frames.raw
#include "VideoFile.hpp"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace Corvane;

namespace {

constexpr int width = 1080, height = 1920, frames = 300;

// A gradient ground, a moving disc and bars: some motion for the encoder to work on.
void draw(QImage& frame, std::int64_t n) {
  QPainter painter(&frame);
  QLinearGradient ground(0, 0, width, height);
  ground.setColorAt(0, QColor(20, 30, 60));
  ground.setColorAt(1, QColor(60, 20, 40));
  painter.fillRect(frame.rect(), ground);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(240, 200, 80));
  painter.setPen(Qt::NoPen);
  const double t = static_cast<double>(n) / 30;
  painter.drawEllipse(QPointF(540 + 300 * std::sin(t), 600 + 200 * std::cos(t)), 120, 120);
  for (int b = 0; b < 24; ++b) {
    const double level = 0.5 + 0.5 * std::sin(t * 6 + b * 0.7);
    const double h = 12 + level * 548;
    painter.drawRoundedRect(QRectF(258 + b * 24, 1300 - h / 2, 12, h), 6, 6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc == 3 && QString(argv[1]) == "--raw") {
    QFile raw(argv[2]);
    if (!raw.open(QIODevice::WriteOnly)) return 1;
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int n = 0; n < frames; ++n) {
      draw(frame, n);
      raw.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
    }
    return 0;
  }
  if (argc != 2) return 2;
  std::vector<float> sound(480000 * 2);
  for (std::size_t i = 0; i < sound.size() / 2; ++i)
    sound[2 * i] = sound[2 * i + 1] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * i / 48000.0));

  const auto began = std::chrono::steady_clock::now();
  auto out = VideoFile::start(argv[1], width, height, VideoFile::Aac{48000, 2});
  if (!out) return 1;
  std::size_t at = 0;
  const auto written = VideoFile::interleave(
      **out, frames,
      [&](std::int64_t n) -> std::expected<QImage, VideoFile::Error> {
        auto frame = (*out)->pixelBuffer();
        if (frame) draw(*frame, n);
        return frame;
      },
      [&]() -> std::optional<VideoFile::SoundBuffer> {
        if (at >= sound.size()) return std::nullopt;
        const std::size_t take = std::min<std::size_t>(9600, sound.size() - at);
        VideoFile::SoundBuffer buffer{std::span<const float>(sound).subspan(at, take)};
        at += take;
        return buffer;
      });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (!written) {
    std::fprintf(stderr, "failed: %s\n", qPrintable(written.error().text()));
    return 1;
  }
  std::printf("%.3f\n", seconds);
  return 0;
}
