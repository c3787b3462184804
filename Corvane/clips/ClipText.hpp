#pragma once

#include "Palette.hpp"

#include <Brand.hpp>
#include <TextStyle.hpp>

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QString>

#include <optional>
#include <vector>

// What the clip layers share of type and colour.
namespace Corvane::ClipText {

// A text style at a pixel size, in the brand's font when one is given (the fonts registered first).
QFont font(const TextStyle& style, std::optional<Brand::Font> brand, double size);
// A palette's ground over an area: from its colour at the top-leading corner to its deep one at
// the bottom-trailing corner (paper is one flat colour).
QLinearGradient ground(Palette palette, const QRectF& area);
// The words' colour on a palette's ground: the cover's ink on paper, its text colour elsewhere.
QColor ink(Palette palette);
// The text broken into at most `most` lines of the width, the last one elided.
std::vector<QString> lines(const QString& text, const QFont& font, double width, int most);

}  // namespace Corvane::ClipText
