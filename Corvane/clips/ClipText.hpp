#pragma once

#include "Palette.hpp"

#include <Brand.hpp>
#include <TextStyle.hpp>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the clip layers share of type and colour.
namespace Corvane::ClipText {

// A text style at a pixel size, in the brand's font when one is given (the fonts registered first).
QFont font(const TextStyle& style, std::optional<Brand::Font> brand, double size);
// The words' colour on a palette's ground: the cover's ink on paper, its text colour elsewhere.
QColor ink(Palette palette);
// A layer drawn into a new frame (ARGB32 premultiplied) of that size, transparent where nothing
// is drawn, with text antialiased; a null image when it cannot be made.
QImage layer(QSize size, const std::function<void(QPainter&)>& draw);
// The text broken into at most `most` lines of the width, the last one elided.
std::vector<QString> lines(const QString& text, const QFont& font, double width, int most);

}  // namespace Corvane::ClipText
