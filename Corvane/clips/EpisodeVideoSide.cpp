/*
 * Lays out and draws the side panel as a stack of items. `itemsOf` picks the items for the look,
 * or for the thumbnail, and gives each a height and a drawing function. `height` adds the heights
 * and gaps, `draw` walks the same list downwards, and `render` uses both to size an image and fill
 * it. The caption words are placed by `wordFrames`, which `itemsOf` calls for both their height
 * and their positions.
 */
#include "EpisodeVideoSide.hpp"

#include "ClipText.hpp"
#include "ClipsTexts.hpp"

#include <WrapLayout.hpp>

#include <QFontMetricsF>

#include <cmath>

namespace Corvane {

using Look = VezuveVor::Release::Look;

namespace {

// Sizes in pixels that the writer's offsets depend on. The footer is 8 + 20 + 36 = 64 high, so the
// rail's track starts 64 above the bottom. The centre of the band is half of 300, plus the 48 gap,
// plus 64, which makes 262. A change to the rail, the footer, the spacing or the band needs the
// writer's offsets changed with it.
constexpr double headingRow = 36;
constexpr double headingGap = 12;
constexpr double railHeight = 8;
constexpr double footerGap = 20;
constexpr double footerRow = 36;
constexpr double numberGap = 18;
constexpr double wordGap = 20;
constexpr double lineGap = 8;
constexpr double episodeSize = 96;

QFont showFont() {
  QFont font = ClipText::font(TextStyle::coverShow(), std::nullopt, 30);
  font.setCapitalization(QFont::AllUppercase);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  return font;
}

QFont titleFont() { return ClipText::font(TextStyle::coverTitle(), std::nullopt, 64); }
QFont captionFont(const ClipRender::Look& cover) { return ClipText::font(TextStyle::coverTitle(), cover.font, 72); }
QFont numberFont() { return ClipText::font(TextStyle::coverNumber(), std::nullopt, 30); }

// "Episode 12" at 96 pixels, shrunk down to half that to fit the width.
QFont episodeFont(const QString& text) {
  QFont font = ClipText::font(TextStyle::coverTitle(), std::nullopt, episodeSize);
  const double wide = QFontMetricsF(font).horizontalAdvance(text);
  if (wide > EpisodeVideoSide::width)
    font.setPixelSize(std::max(1, int(std::floor(std::max(episodeSize / 2, episodeSize * EpisodeVideoSide::width / wide)))));
  return font;
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

QString oneLine(const QString& text, const QFont& font) {
  return QFontMetricsF(font).elidedText(text, Qt::ElideRight, EpisodeVideoSide::width);
}

}  // namespace

std::vector<QRectF> EpisodeVideoSide::wordFrames() const {
  // An empty result also tells `itemsOf` to leave out the words item, so no gap is spent on it.
  if (moving != Look::captions || words.empty()) return {};
  const QFontMetricsF metrics(captionFont(cover));
  WrapLayout wrap;
  wrap.spacing = wordGap;
  wrap.lineSpacing = lineGap;
  // A word wider than the width on offer is measured at that width, and is cut with an ellipsis
  // when drawn. Every word has the font's full height, so rows are even.
  const auto measure = [&](int i, std::optional<double> most) {
    const double w = metrics.horizontalAdvance(words[std::size_t(i)]);
    return QSizeF(most ? std::min(w, *most) : w, metrics.height());
  };
  const int count = int(words.size());
  const QSizeF size = wrap.size(width, count, measure);
  return wrap.place(QRectF(0, 0, width, size.height()), count, measure);
}

namespace {

// The items of a panel from the top, each a height and how it is drawn at a top edge.
struct Item {
  double height;
  std::function<void(QPainter&, double)> draw;
};

// The drawing functions run after this function has returned, so they capture their fonts, strings
// and sizes by value. A capture by reference to a local would dangle.
std::vector<Item> itemsOf(const EpisodeVideoSide& side) {
  std::vector<Item> items;
  const QColor ink = ClipText::ink(side.cover.palette);
  const auto text = [ink](QPainter& painter, const QFont& font, double opacity, double x, double top, double row,
                          const QString& line) {
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ink);
    painter.setOpacity(opacity);
    // `drawText` takes the baseline, not the top. With a row of 36, a font height of 30 and an
    // ascent of 24, the line is centred with its baseline 3 + 24 = 27 below `top`.
    painter.drawText(QPointF(x, top + (row - metrics.height()) / 2 + metrics.ascent()), line);
  };

  // The heading.
  if (side.moving == Look::chapters) {
    const QFont label = showFont();
    const QFont title = titleFont();
    const QString number = QString::number(side.chapter);
    // A title of nothing but spaces counts as missing and is replaced by the part text with the
    // chapter's number.
    const QString titleText = blank(side.chapterTitle) ? ClipsTexts::partLead + number : side.chapterTitle;
    const auto lines = ClipText::lines(titleText, title, EpisodeVideoSide::width, 2);
    const double labelRow = QFontMetricsF(label).height();
    const double titleRow = QFontMetricsF(title).height();
    const QString labelText = oneLine(ClipsTexts::chapterLead + number, label);
    // The height uses the same rows and line count as the drawing below. The two must stay in
    // step, or the items underneath would overlap or drift.
    items.push_back({labelRow + headingGap + titleRow * double(lines.size()), [=](QPainter& painter, double top) {
                       text(painter, label, 0.72, 0, top, labelRow, labelText);
                       double y = top + labelRow + headingGap;
                       for (const QString& line : lines) {
                         text(painter, title, 1, 0, y, titleRow, line);
                         y += titleRow;
                       }
                     }});
  } else {
    const QFont label = showFont();
    const QString show = oneLine(side.cover.show, label);
    items.push_back({headingRow, [=](QPainter& painter, double top) { text(painter, label, 0.72, 0, top, headingRow, show); }});
  }

  // The episode's number, on the thumbnail only.
  if (!side.moving && side.episode) {
    const QString line = ClipsTexts::episodeLead + QString::number(*side.episode);
    const QFont font = episodeFont(line);
    const QString shown = oneLine(line, font);
    const double row = QFontMetricsF(font).height();
    items.push_back({row, [=](QPainter& painter, double top) { text(painter, font, 1, 0, top, row, shown); }});
  }

  // The words of the page being said, the said ones at full strength.
  if (const auto frames = side.wordFrames(); !frames.empty()) {
    // The item is as tall as the lowest edge of any word, so it grows with the number of wrapped
    // rows.
    double bottom = 0;
    for (const QRectF& frame : frames) bottom = std::max(bottom, frame.bottom());
    const QFont font = captionFont(side.cover);
    const auto words = side.words;
    const std::size_t lit = side.lit;
    items.push_back({bottom, [=](QPainter& painter, double top) {
                       const QFontMetricsF metrics(font);
                       painter.setFont(font);
                       painter.setPen(ink);
                       for (std::size_t i = 0; i < frames.size(); ++i) {
                         // `lit` counts words from the start of the page: with 3 lit, words 0 to 2
                         // are at full strength and the rest are faint.
                         painter.setOpacity(i < lit ? 1.0 : 0.4);
                         // The extra half pixel keeps a word that exactly fills its frame from
                         // being elided through rounding.
                         const QString word = metrics.elidedText(words[i], Qt::ElideRight, frames[i].width() + 0.5);
                         painter.drawText(QPointF(frames[i].left(), top + frames[i].top() + metrics.ascent()), word);
                       }
                     }});
  }

  // The band the writer draws the bars in.
  if (side.moving != Look::captions) items.push_back({EpisodeVideoSide::band, [](QPainter&, double) {}});

  // The footer: the rail's track, then the number and the time.
  if (side.moving) {
    const QFont font = numberFont();
    const QString number = side.cover.number;
    const QString time = side.time;
    items.push_back({railHeight + footerGap + footerRow, [=](QPainter& painter, double top) {
                       // Saved so that the missing pen, the brush and the opacity of the track do
                       // not carry over to the text drawn after it.
                       painter.save();
                       painter.setRenderHint(QPainter::Antialiasing);
                       painter.setPen(Qt::NoPen);
                       painter.setBrush(ink);
                       painter.setOpacity(0.25);
                       painter.drawRoundedRect(QRectF(0, top, EpisodeVideoSide::width, railHeight), railHeight / 2, railHeight / 2);
                       painter.restore();
                       const double row = top + railHeight + footerGap;
                       double x = 0;
                       // Without a number the time moves to the left edge, instead of standing
                       // after an empty gap.
                       if (!number.isEmpty()) {
                         text(painter, font, 0.8, x, row, footerRow, number);
                         x += QFontMetricsF(font).horizontalAdvance(number) + numberGap;
                       }
                       text(painter, font, 0.6, x, row, footerRow, time);
                     }});
  }
  return items;
}

}  // namespace

double EpisodeVideoSide::height() const {
  const auto items = itemsOf(*this);
  double h = 0;
  for (const Item& item : items) h += item.height;
  // There is one gap fewer than there are items. Items of 36, 300 and 64 give 400 + 2 x 48 = 496.
  // The `max` keeps the unsigned subtraction from wrapping if the list were empty.
  return h + spacing * double(std::max<std::size_t>(items.size(), 1) - 1);
}

void EpisodeVideoSide::draw(QPainter& painter) const {
  painter.save();
  double top = 0;
  for (const Item& item : itemsOf(*this)) {
    item.draw(painter, top);
    top += item.height + spacing;
  }
  painter.restore();
}

QImage EpisodeVideoSide::render() const {
  // Rows of fractional height round up; the writer's offsets are from the bottom, so the content
  // is drawn flush with the image's bottom edge.
  const double h = height();
  const int rows = std::max(1, int(std::ceil(h)));
  return ClipText::layer(QSize(int(width), rows), [&](QPainter& painter) {
    // A height of 496.4 gives 497 rows, and the content moves down by 0.6 so that its bottom edge
    // meets the image's.
    painter.translate(0, double(rows) - h);
    draw(painter);
  });
}

}  // namespace Corvane
