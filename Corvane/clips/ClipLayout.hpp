#pragma once

#include <QRectF>

#include <VezuveVor/document/Moment.hpp>

namespace Corvane {

// The fixed geometry of a clip frame of one size, in pixels of the frame (origin top-left): the
// square picture slot with its sound bars, and the caption column with its progress rail and
// credit. Everything that draws a clip frame measures from here.
struct ClipLayout {
  // Where the caption column stands: its bottom edge at `y` (it grows upwards), or its middle.
  struct Placement {
    enum class Kind { foot, middle };
    Kind kind = Kind::foot;
    double y = 0;
    static Placement foot(double y) { return {Kind::foot, y}; }
    static Placement middle(double y) { return {Kind::middle, y}; }
    friend bool operator==(const Placement&, const Placement&) = default;
  };

  int width = 0;
  int height = 0;
  QRectF slot;
  int bars = 0;
  double bar = 0;  // a bar's width, its least height, twice its corner radius
  double barGap = 0;
  double barHeight = 0;  // a bar at level 1
  double columnX = 0;
  double columnWidth = 0;
  Placement placement;
  double railFromFoot = 0;  // from the column's bottom edge up to the top of its 8 px rail
  bool creditInColumn = false;
  double captionSize = 0;
  double wordGap = 0;
  double lineGap = 0;
  double wordsToRail = 0;
  double creditSize = 0;

  explicit ClipLayout(VezuveVor::Moment::Size size);

  // The width the bars span together.
  double barsWidth() const { return bars * bar + (bars - 1) * barGap; }

  friend bool operator==(const ClipLayout&, const ClipLayout&) = default;
};

}  // namespace Corvane
