/*
 * Draws a small tile of the episode video: the cover, and beside it the heading over either the
 * current caption or a fixed waveform. Signals of the publish model lead to refresh(), which
 * gathers what shows into shown_ and asks for a repaint only if that differs from the last time.
 * paint() works from shown_ alone and never asks the model, so whatever it is to draw must be
 * gathered in refresh() and also enter the key there.
 */
#include "VideoPreview.hpp"

#include "ClipBase.hpp"
#include "ClipText.hpp"
#include "OpenEpisode.hpp"
#include "PublishData.hpp"
#include "PublishTexts.hpp"

#include <CoverRender.hpp>
#include <TextStyle.hpp>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace Corvane {

namespace {

// Cover, gap and column make a row of 78 + 12 + 110 = 200, which paint() centres in the tile.
constexpr double corner = 10, coverSide = 78, gap = 12, columnWidth = 110, columnGap = 6;
constexpr std::array<double, 9> waveform = {10, 22, 16, 28, 14, 24, 9, 18, 12};
constexpr double barWidth = 3, barGap = 2;
constexpr int captionLines = 3;

// The text's lines wrapped into the column, at most `most`, the last cut short with an ellipsis.
std::vector<QString> wrapped(const QString& text, const QFont& font, int most) {
  QTextLayout layout(text, font);
  QTextOption option;
  // Breaks inside a word only when the word alone is wider than the column.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<QString> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width decides how many characters the line takes, so it must be set before the text
    // range is read or the next line is created.
    line.setLineWidth(columnWidth);
    if (int(lines.size()) == most - 1) {
      // The last permitted line gets all the remaining text, not just its own share, so an
      // ellipsis appears only if that rest is too wide.
      lines.push_back(QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, columnWidth));
      break;
    }
    lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

}  // namespace

VideoPreview::VideoPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(tileWidth, tileHeight);
}

QObject* VideoPreview::publish() const { return publish_.data(); }

void VideoPreview::setPublish(QObject* publish) {
  // An object of another type gives null here and so counts as no model.
  auto* model = qobject_cast<PublishData*>(publish);
  if (model == publish_) return;
  if (publish_) disconnect(publish_, nullptr, this, nullptr);
  publish_ = model;
  if (publish_) {
    // All three signals lead to the same slot, since refresh() compares everything that shows
    // anyway.
    for (auto signal : {&PublishData::shownChanged, &PublishData::previewingChanged, &PublishData::previewAtChanged})
      connect(publish_, signal, this, &VideoPreview::refresh);
  }
  // The signals report only later changes, so the new model's present state is fetched at once.
  refresh();
  Q_EMIT publishChanged();
}

QString VideoPreview::line() const {
  if (!shown_.captions) return {};
  return shown_.line ? PublishTexts::quoteOpen + *shown_.line + PublishTexts::quoteClose : QString();
}

void VideoPreview::refresh() {
  if (!publish_) return;
  // The preview follows the player every 33 ms: only a change of what shows draws again.
  Shown shown;
  shown.captions = publish_->episode()->episode().release.look == VezuveVor::Release::Look::captions;
  shown.heading = publish_->previewHeading();
  // Read only in the captions look, so in the waveform look a new spoken line can't cause a
  // repaint.
  if (shown.captions) shown.line = publish_->previewLine();
  shown.look = publish_->look();
  const auto& look = shown.look;
  // The separator keeps neighbouring fields apart: "ab" and "c" must not give the same key as "a"
  // and "bc". Pictures count by their cache key, without comparing pixels, or 0 for none. The
  // final "l" tells an empty line from no line.
  const QString key = QStringList{look.title, look.show, look.number, QString::number(int(look.palette)),
                                  QString::number(int(look.font)),
                                  QString::number(look.photo ? look.photo->cacheKey() : 0),
                                  QString::number(look.artwork ? look.artwork->cacheKey() : 0), shown.heading,
                                  shown.captions ? QStringLiteral("c") : QString(), shown.line.value_or(QString()),
                                  shown.line ? QStringLiteral("l") : QString()}
                          .join(QChar(0x1F));
  if (key == key_) return;
  key_ = key;
  shown_ = std::move(shown);
  update();
  // Tells that a repaint was asked for; the painting itself comes later.
  Q_EMIT drawn();
}

void VideoPreview::paint(QPainter* painter) {
  const QRectF area(0, 0, width(), height());
  if (area.isEmpty()) return;
  const ClipRender::Look& look = shown_.look;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  QPainterPath shape;
  shape.addRoundedRect(area, corner, corner);
  // Everything drawn after this is cut to the rounded corners.
  painter->setClipPath(shape);
  painter->fillRect(area, ClipBase::ground(look.palette, area));

  const QColor ink = ClipText::ink(look.palette);
  const QFont headingFont = TextStyle::textCaption().layerFont();
  const QFont captionFont = TextStyle::textHeadline().layerFont();
  const QFontMetricsF headingMetrics(headingFont), captionMetrics(captionFont);

  // The column's content: the caption's lines in the captions look, else the waveform.
  std::vector<QString> lines;
  const QString caption = line();
  if (shown_.captions && !caption.isEmpty()) lines = wrapped(caption, captionFont, captionLines);
  // At least one line's height is reserved, so the heading stays put when a pause in speech gives
  // way to a caption of one line. The waveform needs its tallest bar, 28.
  const double contentHeight = shown_.captions ? std::max(1, int(lines.size())) * captionMetrics.height()
                                               : *std::ranges::max_element(waveform);
  const double columnHeight = headingMetrics.height() + columnGap + contentHeight;

  const double rowWidth = coverSide + gap + columnWidth;
  const double left = (area.width() - rowWidth) / 2;
  // The taller of cover and column sets the row's height, and the other is centred on it.
  const double rowHeight = std::max(coverSide, columnHeight);
  const double top = (area.height() - rowHeight) / 2;
  ClipBase::cover(*painter, QRectF(left, top + (rowHeight - coverSide) / 2, coverSide, coverSide), look,
                  std::vector<double>(CoverRender::bars.begin(), CoverRender::bars.end()));

  const double x = left + coverSide + gap;
  double y = top + (rowHeight - columnHeight) / 2;
  painter->setPen(ink);
  painter->setFont(headingFont);
  painter->drawText(QRectF(x, y, columnWidth, headingMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    headingMetrics.elidedText(shown_.heading, Qt::ElideRight, columnWidth));
  y += headingMetrics.height() + columnGap;
  if (shown_.captions) {
    painter->setFont(captionFont);
    for (const QString& text : lines) {
      painter->drawText(QRectF(x, y, columnWidth, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
      y += captionMetrics.height();
    }
    return;
  }
  // An outline would widen the bars beyond barWidth, so only the brush paints.
  painter->setPen(Qt::NoPen);
  painter->setBrush(ink);
  // Bars grow evenly from this line: one of height 28 reaches 14 above and 14 below. The corner
  // radius of half the width rounds their ends.
  const double middle = y + contentHeight / 2;
  double bar = x;
  for (const double height : waveform) {
    painter->drawRoundedRect(QRectF(bar, middle - height / 2, barWidth, height), barWidth / 2, barWidth / 2);
    bar += barWidth + barGap;
  }
}

}  // namespace Corvane
