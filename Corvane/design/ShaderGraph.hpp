#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QVector4D>
#include <optional>
#include <variant>
#include <vector>

namespace Corvane {

// One offscreen pass of a multi-pass shader effect.
struct ShaderPass {
  QString function;
  // A factor of the fill's reduced pixel size, or a fixed size in texels.
  std::variant<double, QSize> size = 1.0;
  bool state = false;      // keeps its output from frame to frame in two textures used in turn
  bool everyStep = false;  // runs at every simulation step, not only the last of a frame
};

// A further shader argument: a number, a vector, or a colour resolved for the appearance.
using ShaderValue = std::variant<float, QVector2D, QVector3D, QVector4D, QColor>;

// An effect drawn in several passes with intermediate images and state carried across frames.
struct ShaderGraph {
  QString vertex;
  QString fragment;  // the final draw
  std::vector<ShaderPass> passes;
  double rate = 60;       // simulation steps per second of a stateful graph
  int uniformSlots = 41;  // four-float uniform uniformSlots passed to every draw

  static constexpr int firstValueSlot = 41;
  static constexpr std::size_t mostPasses = 8;

  bool stateful() const;
  // Why the graph cannot be drawn with that many values, or none: at most eight passes (the
  // texture sizes fill uniformSlots 37 … 40) and room for every value after slot 40.
  std::optional<QString> refusal(std::size_t valueCount) const;
  // The texture size of each pass for a fill of W × H points at `px` points per pixel.
  std::vector<QSize> texels(double W, double H, double px) const;
};

}  // namespace Corvane
