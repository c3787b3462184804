/*
 * Paints a clip card from four strings: palette, length, hook and font. Every setter goes through
 * store(), which signals only a real change, and the constructor ties that signal to update().
 * paint() works from both ends of the card: the length chip hangs from the top, while the capsules
 * and then the hook's lines are placed upwards from the bottom.
 */
#include "ClipCardFrame.hpp"

#include "ClipBase.hpp"
#include "ClipText.hpp"

#include <Brand.hpp>
#include <CoverArt.hpp>
#include <Palette.hpp>
#include <TextStyle.hpp>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace Corvane {

namespace {

// The card's corner radius, and the distance its contents keep from the edges.
constexpr double radius = 14, inset = 12;

}  // namespace

ClipCardFrame::ClipCardFrame(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &ClipCardFrame::changed, this, [this] { update(); });
}

// Takes the member itself by reference, so that the setters share one comparison and one signal.
void ClipCardFrame::store(QString& field, const QString& value) {
  if (field == value) return;
  field = value;
  Q_EMIT changed();
}

void ClipCardFrame::setPalette(const QString& palette) { store(palette_, palette); }
void ClipCardFrame::setLength(const QString& length) { store(length_, length); }
void ClipCardFrame::setHook(const QString& hook) { store(hook_, hook); }
void ClipCardFrame::setFont(const QString& font) { store(font_, font); }

QFont ClipCardFrame::hookFont(const QString& font) {
  // The size is the text style's own and does not follow the card's, so a wider card gets longer
  // lines, not larger words.
  const TextStyle& style = TextStyle::textTitle2();
  return ClipText::font(style, brandFont(font), style.size);
}

void ClipCardFrame::paint(QPainter* painter) {
  const QRectF area(0, 0, width(), height());
  if (area.isEmpty()) return;
  const Palette palette = Palettes::drawn(palette_.toStdString());
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  QPainterPath shape;
  shape.addRoundedRect(area, radius, radius);
  // Set before the ground is filled, so the corners outside the rounded shape stay unpainted.
  painter->setClipPath(shape);
  painter->fillRect(area, ClipBase::ground(palette, area));

  const QColor text = coverColour("coverText", Appearance::light);
  const QColor ink = ClipText::ink(palette);

  // The length chip: a play symbol and the length on the cover's chip colour.
  const QFont caption = TextStyle::textCaption().layerFont();
  const QFontMetricsF captionMetrics(caption);
  // The text or the 8 px play symbol, whichever is higher, with 3 above and below: text 15 high
  // gives a chip of 21.
  const double chipHeight = std::max(captionMetrics.height(), 8.0) + 6;
  // From the left: 8 of margin, 8 for the symbol, 4 of gap, the text, 8 of margin. Text 30 wide
  // makes a chip of 58. The text is drawn from 20, the sum of the first three, so these numbers
  // change together.
  const double chipWidth = 8 + 8 + 4 + captionMetrics.horizontalAdvance(length_) + 8;
  const QRectF chip(inset, inset, chipWidth, chipHeight);
  painter->setPen(Qt::NoPen);
  painter->setBrush(coverColour("coverChip", Appearance::light));
  painter->drawRoundedRect(chip, chipHeight / 2, chipHeight / 2);
  const double mid = chip.center().y();
  QPainterPath play;
  play.moveTo(chip.left() + 8, mid - 4);
  play.lineTo(chip.left() + 15, mid);
  play.lineTo(chip.left() + 8, mid + 4);
  play.closeSubpath();
  painter->setBrush(text);
  painter->drawPath(play);
  // The filled shapes needed no pen, but text is drawn with it, so it is set again here.
  painter->setPen(text);
  painter->setFont(caption);
  painter->drawText(QRectF(chip.left() + 20, chip.top(), chip.width() - 20, chip.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, length_);

  // From the bottom: the two capsules, then the hook of at most four lines above them.
  const double capsuleTop = area.height() - inset - 4;
  painter->setPen(Qt::NoPen);
  painter->setBrush(ink);
  painter->drawRoundedRect(QRectF(inset, capsuleTop, 46, 4), 2, 2);
  QColor faint = text;
  faint.setAlphaF(0.4f);
  painter->setBrush(faint);
  painter->drawRoundedRect(QRectF(inset + 46 + 4, capsuleTop, 30, 4), 2, 2);

  const TextStyle& style = TextStyle::textTitle2();
  const QFont title = hookFont(font_);
  // The style's line height is used where it has one, otherwise the font's. The same value sets
  // where the block starts and how far each line steps.
  const double lineHeight = style.lineHeight ? *style.lineHeight : QFontMetricsF(title).height();
  const auto lines = ClipText::lines(hook_, title, area.width() - 2 * inset, 4);
  // The block is placed by its foot, 8 above the capsules, however many lines there are. On a card
  // 200 high the capsules start at 184, so two lines of 20 start at 136.
  double y = capsuleTop - 8 - lineHeight * double(lines.size());
  painter->setPen(ink);
  painter->setFont(title);
  for (const QString& line : lines) {
    painter->drawText(QRectF(inset, y, area.width() - 2 * inset, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += lineHeight;
  }
}

}  // namespace Corvane
