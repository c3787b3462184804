#pragma once

#include "Appearance.hpp"
#include "Palette.hpp"

#include <QImage>
#include <QString>

#include <vector>

class QPainter;

namespace Corvane {

// A small cover drawn in a palette's colours with no picture and no typeface of the show's:
// the show's name at the top, the episode title, the number and a row of level bars at the
// bottom, and a person's outline where a photo would stand. The brand kit's palette swatches.
struct CoverArt {
  QString title;
  QString show;
  QString number;
  Palette palette = Palette::midnight;
  double size = 44;
  std::vector<double> bars;
  bool photo = false;

  // Every measure a fraction of the side, with the floors that keep a small swatch legible.
  struct Measures {
    double corner, padding, showSize, titleSize, numberSize, numberGap, rowSpacing, barGap, barWidth;
    double figureSize, figureDrop;
    double barHeight(double level) const;
    double side;
  };
  Measures measures() const;

  void paint(QPainter& painter, Appearance appearance) const;
  // At one pixel per point, transparent outside its rounded corners.
  QImage render(Appearance appearance) const;
};

// A colour token of the cover palettes ("coverMidnight"...) in the given appearance.
QColor coverColour(std::string_view token, Appearance appearance);

}  // namespace Corvane
