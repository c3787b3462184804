#pragma once

#include "Appearance.hpp"
#include "Brand.hpp"

#include "VezuveVor/document/Packaging.hpp"

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace Corvane {

class ShowCoverLook;

// What one finished cover shows.
struct ShowCoverPicture {
  QString title;
  QString show;
  QString number;
  QString palette = QStringLiteral("midnight");  // a palette's stored name; midnight for any other
  int font = 0;                                   // a place in Brand::allFonts(); Inter for any other
  QImage photo;                                   // the person cut out, standing in the lower right
  QImage artwork;                                 // a background picture behind everything
  bool rounded = true;
  std::vector<double> bars;  // level bars after the number; none when empty
};

// The one drawing of a show's cover, used by the on-screen `ShowCover` and by every cover
// rendered offscreen (files for podcast hosts, clips, the episode video). Thread-safe: each
// call draws with its own objects.
namespace ShowCoverPainter {

// Draws the cover in the square (0, 0, side, side) of the painter, side the look's size.
void paint(QPainter& painter, const ShowCoverPicture& picture, const ShowCoverLook& look, Appearance appearance);
// The cover at `side` x `side` pixels; opaque (RGB32) with square corners, else transparent
// outside the rounded corners (ARGB32 premultiplied).
QImage render(const ShowCoverPicture& picture, int side, Appearance appearance = Appearance::light);

// Where the title lies on the cover of this look: beside the photo's person when there is one,
// never over it.
QRectF titleArea(const ShowCoverPicture& picture, const ShowCoverLook& look);
// The share of the title's area, on the cover at `side` pixels, where the words' ink stands on a
// ground it does not read on (under 3:1 contrast, the measure for large type): what lies under
// the words (the palette, the artwork, the photo) decides it. 0 where every pixel reads.
double hardToRead(const ShowCoverPicture& picture, int side, Appearance appearance = Appearance::light);

// The look a show's brand gives its episodes' covers: its palette and font, no background.
VezuveVor::CoverLook kit(const Brand& brand);
// The place of a font's stored name in Brand::allFonts(); 0 (Inter) for a name that is none.
int fontIndex(const std::string& name);

}  // namespace ShowCoverPainter

}  // namespace Corvane
