/*
 * Paints a built transcript document and turns pointer and key input into selections of whole
 * pieces. Data comes in through follow, which rebuilds the text when the page, caption or
 * appearance has changed and then applies the model's selection. Input goes the other way: the
 * mouse handlers find the piece at a point, and choose stores the span and reports it through
 * actions_. While quiet_ is set choose reports nothing, so what came from the model is not sent
 * back. shown_ and pressed_ index built_.ranges and are cleared whenever built_ is replaced.
 */
#include "TranscriptTextView.hpp"

#include "ColorCatalogue.hpp"
#include "OpenEpisode.hpp"
#include "TranscriptTexts.hpp"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>

namespace Corvane {

using Range = TranscriptText::Range;

TranscriptTextView::TranscriptTextView(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setFlag(ItemIsFocusScope, false);
  setActiveFocusOnTab(true);
  setAntialiasing(true);
  // An empty page gives built_ a document from the start, since layout, painting and geometry
  // expect built_.text to be set.
  show(TranscriptText::make(TranscriptPage{}, QString(), appearance_));
}

TranscriptTextView::~TranscriptTextView() {
  // Qt drops connections by itself only in the base destructor, when this class's members are
  // already gone.
  for (const auto& link : links_) disconnect(link);
}

// Showing

void TranscriptTextView::show(TranscriptText::Built built) {
  // The old selection indexes the old ranges, so it goes before the swap, and quietly, or each
  // rebuild would tell the model to drop its selection.
  quiet_ = true;
  choose(std::nullopt, false);
  built_ = std::move(built);
  pressed_.reset();
  quiet_ = false;
  relayout();
  update();
}

void TranscriptTextView::show(std::optional<Pieces> selection) {
  if (selection == shown_) return;
  quiet_ = true;
  // A span that does not fit the text, such as {3, 9} over five pieces, shows as no selection.
  choose(selection && built_.characters(*selection) ? selection : std::nullopt, false);
  quiet_ = false;
}

void TranscriptTextView::choose(std::optional<Pieces> pieces, bool stillSelecting) {
  if (pieces != shown_) {
    shown_ = pieces;
    update();
  }
  // Reported even when pieces equals shown_: a drag has already stored its span by the time the
  // release settles it.
  if (!stillSelecting && !quiet_) actions_.select(pieces);
}

void TranscriptTextView::relayout() {
  const qreal width = std::max<qreal>(0, this->width() - 2 * insetX);
  built_.text->setTextWidth(width);
  const qreal height = built_.text->documentLayout()->documentSize().height() + 2 * insetY;
  if (height != contentHeight_) {
    contentHeight_ = height;
    Q_EMIT contentHeightChanged();
  }
  // Clamps again, as shorter text can leave the old offset past the new end.
  setContentY(contentY_);
}

void TranscriptTextView::setContentY(qreal y) {
  // Content 1000, inset 80 and height 600 allow offsets from 0 to 480. Content that fits allows 0
  // alone.
  const qreal most = std::max<qreal>(0, contentHeight_ + bottomInset_ - height());
  y = std::clamp<qreal>(y, 0, most);
  if (y == contentY_) return;
  contentY_ = y;
  Q_EMIT contentYChanged();
  update();
}

void TranscriptTextView::setBottomInset(qreal inset) {
  if (inset == bottomInset_) return;
  bottomInset_ = inset;
  Q_EMIT bottomInsetChanged();
  setContentY(contentY_);
}

void TranscriptTextView::setDark(bool dark) {
  const Appearance appearance = dark ? Appearance::dark : Appearance::light;
  if (appearance == appearance_) return;
  appearance_ = appearance;
  Q_EMIT darkChanged();
  // The colours are baked into the document's formats, so a new appearance needs a rebuild, which
  // follow does because source_ still holds the old one.
  follow();
  update();
}

void TranscriptTextView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() == oldGeometry.size()) return;
  relayout();
  // The selection stays in view while the pane is resized.
  if (shown_)
    if (const auto range = built_.characters(*shown_)) reveal(*range);
}

void TranscriptTextView::reveal(Range range) {
  const std::vector<QRectF> covered = rects(range);
  if (covered.empty()) return;
  const qreal top = covered.front().top();
  const qreal bottom = covered.back().bottom();
  const qreal visible = height() - bottomInset_;
  // The rectangles are in view coordinates, so each shift adds to the current offset. Downwards
  // the smaller shift wins, which keeps the top of a tall selection in view. If insetY were 20 and
  // the visible height 400, a span from 380 to 440 would scroll by 50, and one from 50 to 900 by
  // 40 instead of 510.
  if (top < 0)
    setContentY(contentY_ + top - insetY / 2);
  else if (bottom > visible)
    setContentY(contentY_ + std::min(bottom - visible + insetY / 2, top - insetY / 2));
}

// Geometry

std::vector<QRectF> TranscriptTextView::rects(Range range) const {
  std::vector<QRectF> out;
  QTextDocument* document = built_.text.get();
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  const QFontMetricsF metrics(TranscriptText::wordFont());
  int at = range.location;
  const int end = range.end();
  while (at < end) {
    const QTextBlock block = document->findBlock(at);
    if (!block.isValid()) break;
    const QTextLayout* lines = block.layout();
    const QPointF origin = layout->blockBoundingRect(block).topLeft() + QPointF(insetX, insetY - contentY_);
    // length() counts the block separator, so this is the separator's position: a block at 10 with
    // five characters ends at 15 and the next starts at 16.
    const int blockEnd = block.position() + block.length() - 1;
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const int lineStart = block.position() + line.textStart();
      const int lineEnd = lineStart + line.textLength();
      const int from = std::max(at, lineStart);
      const int to = std::min(end, lineEnd);
      if (from >= to) continue;
      const qreal x1 = line.cursorToX(from - block.position());
      const qreal x2 = line.cursorToX(to - block.position());
      const qreal baseline = line.y() + line.ascent();
      const qreal top = baseline - metrics.ascent() - 3;
      // Leaves 3 above the ascent and 4 below the descent, capped at wordLine. Body lines are
      // wordLine + 2 apart, so backgrounds on neighbouring lines do not meet.
      const qreal height = std::min(TranscriptText::wordLine(), metrics.ascent() + metrics.descent() + 7);
      out.push_back(QRectF(origin.x() + x1 - TranscriptText::pad, origin.y() + top,
                           x2 - x1 + 2 * TranscriptText::pad, height));
    }
    at = std::max(blockEnd + 1, at + 1);
  }
  return out;
}

std::optional<std::size_t> TranscriptTextView::piece(QPointF point, bool nearest) const {
  if (built_.ranges.empty()) return std::nullopt;
  QTextDocument* document = built_.text.get();
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  const QPointF at = toDocument(point);
  const int position = layout->hitTest(at, Qt::FuzzyHit);
  if (position < 0) return std::nullopt;
  const QTextBlock block = document->findBlock(position);
  if (!block.isValid()) return std::nullopt;
  const QTextLayout* lines = block.layout();
  const QTextLine line = lines->lineForTextPosition(position - block.position());
  if (!line.isValid()) return std::nullopt;
  const QPointF origin = layout->blockBoundingRect(block).topLeft();
  // The hit is the boundary nearest the point: the character under it starts there when the
  // point lies right of it, else it is the one before (whose right half holds the point).
  int caret = position;
  const qreal boundary = origin.x() + line.cursorToX(position - block.position());
  if (at.x() < boundary && position > block.position()) {
    const int before = position - 1;
    // Steps back only onto a character inside a piece, which splits a gap in half. With pieces
    // {10, 2} and {13, 4}, the left half of the space hits 12 and gives the first piece; the right
    // half hits 13, and as 12 is in no piece the caret stays there for the second.
    const bool inPiece = std::any_of(built_.ranges.begin(), built_.ranges.end(), [&](const Range& r) {
      return r.location <= before && before < r.end();
    });
    if (inPiece) caret = before;
  }
  const auto pieces = built_.pieces(Range{caret, 0});
  if (!pieces) return std::nullopt;
  if (!nearest) {
    const QRectF used = line.naturalTextRect().translated(origin);
    const qreal lineHeight = block.blockFormat().lineHeight();
    const qreal baseline = origin.y() + line.y() + line.ascent();
    const QRectF band(used.left() - TranscriptText::pad, baseline - lineHeight * 0.8,
                      used.width() + 2 * TranscriptText::pad, lineHeight);
    if (!band.contains(at)) return std::nullopt;
  }
  return pieces->lower;
}

// Painting

void TranscriptTextView::paint(QPainter* painter) {
  QTextDocument* document = built_.text.get();
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  const auto color = [&](const QString& set) {
    return ColorCatalogue::shared().set(set, appearance_).value_or(QColor(Qt::transparent));
  };
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF visible(0, contentY_ - insetY, document->textWidth() + insetX, height());
  // The characters in view, to paint the backgrounds of those only.
  const int first = std::max(0, layout->hitTest(QPointF(0, visible.top()), Qt::FuzzyHit) - 1);
  int last = layout->hitTest(QPointF(visible.right(), visible.bottom()), Qt::FuzzyHit);
  if (last < 0) last = document->characterCount();
  const auto inView = [&](const Range& range) { return range.end() >= first && range.location <= last + 1; };
  const auto fill = [&](const Range& range, const QColor& colour) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    for (const QRectF& rect : rects(range)) painter->drawRoundedRect(rect, 3, 3);
  };
  const auto firstTint = std::lower_bound(built_.tints.begin(), built_.tints.end(), first,
                                          [](const TranscriptText::Tint& tint, int at) { return tint.range.end() < at; });
  // A chosen word shows the selection alone, not its mark's tint under it: tints are filled
  // outside [hideFrom, hideTo), which hides nothing where no word is chosen.
  int hideFrom = 0, hideTo = 0;
  if (shown_) {
    if (const std::optional<Range> chosen = built_.characters(*shown_)) {
      hideFrom = chosen->location;
      hideTo = chosen->end();
    }
  }
  // Tints ascend, so the first one out of view can end the loop.
  for (auto tint = firstTint; tint != built_.tints.end() && inView(tint->range); ++tint)
    if (tint->range.end() <= hideFrom || tint->range.location >= hideTo) fill(tint->range, color(tint->color));

  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = visible;
  context.palette.setColor(QPalette::Text, color(QStringLiteral("labelToken")));
  if (shown_ && shown_->upper <= built_.ranges.size()) {
    const QColor soft = color(QStringLiteral("accentSoft"));
    QTextCharFormat strong;
    strong.setForeground(color(QStringLiteral("accentStrong")));
    // Each piece gets its own box, leaving the spaces between unfilled. A long selection can start
    // above the view, so pieces out of sight are skipped rather than ending the loop.
    for (std::size_t i = shown_->lower; i < shown_->upper; ++i) {
      const Range& range = built_.ranges[i];
      if (!inView(range)) continue;
      fill(range, soft);
      QTextCursor cursor(document);
      cursor.setPosition(range.location);
      cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
      context.selections.push_back({cursor, strong});
    }
  }
  // Comes after the boxes, because rects already includes the insets and the scroll offset, and
  // the text has to be drawn over them.
  painter->translate(insetX, insetY - contentY_);
  layout->draw(painter, context);
}

// Input

void TranscriptTextView::press(QMouseEvent* event) {
  forceActiveFocus(Qt::MouseFocusReason);
  const std::optional<std::size_t> hit = piece(event->position(), false);
  if (!hit) {
    pressed_.reset();
    choose(std::nullopt, false);
    return;
  }
  // A drag across words is the view's own: no handler or flickable around it takes it over.
  setKeepMouseGrab(true);
  std::size_t anchor = *hit;
  // Shift keeps the far end fixed. With {3, 6} shown, a click on 8 gives {3, 9}, on 1 gives {1, 6}
  // and on 4 gives {3, 5}.
  if ((event->modifiers() & Qt::ShiftModifier) && shown_)
    anchor = *hit < shown_->lower ? shown_->upper - 1 : shown_->lower;
  pressed_ = anchor;
  choose(Pieces{std::min(anchor, *hit), std::max(anchor, *hit) + 1}, true);
}

void TranscriptTextView::mousePressEvent(QMouseEvent* event) {
  press(event);
  event->accept();
}

void TranscriptTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  press(event);
  event->accept();
}

void TranscriptTextView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  // Past the top or bottom edge the view scrolls along.
  const qreal y = event->position().y();
  // Scrolls by the overshoot on each move, before the hit test, so the piece is sought at the new
  // offset. With height 600 and inset 80, a pointer at 530 scrolls down by 10.
  if (y < 0) setContentY(contentY_ + y);
  if (y > height() - bottomInset_) setContentY(contentY_ + y - (height() - bottomInset_));
  if (const std::optional<std::size_t> hit = piece(event->position(), true))
    choose(Pieces{std::min(*pressed_, *hit), std::max(*pressed_, *hit) + 1}, true);
}

void TranscriptTextView::mouseReleaseEvent(QMouseEvent* event) {
  setKeepMouseGrab(false);
  if (!pressed_) return;
  // Cleared before reporting, so an ungrab that follows the release finds no press and does not
  // report a second time.
  pressed_.reset();
  choose(shown_, false);
  event->accept();
}

void TranscriptTextView::mouseUngrabEvent() {
  // The press ended without a release here (the window lost the pointer): the gesture settles
  // with what it had chosen.
  setKeepMouseGrab(false);
  if (!pressed_) return;
  pressed_.reset();
  choose(shown_, false);
}

void TranscriptTextView::keyPressEvent(QKeyEvent* event) {
  // Asked for every key, so repeats_ also hears of keys the switch leaves alone. Without the
  // check, holding Space would flip between play and pause.
  const bool repeats = repeats_.pressRepeats(event->key(), event->isAutoRepeat(), event->timestamp());
  switch (event->key()) {
    case Qt::Key_Space:
      if (!repeats) actions_.togglePlay();
      break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      actions_.cut();
      break;
    case Qt::Key_Escape:
      choose(std::nullopt, false);
      break;
    default:
      event->ignore();
      return;
  }
  event->accept();
}

void TranscriptTextView::keyReleaseEvent(QKeyEvent* event) {
  repeats_.released(event->key(), event->isAutoRepeat(), event->timestamp());
  QQuickPaintedItem::keyReleaseEvent(event);
}

void TranscriptTextView::wheelEvent(QWheelEvent* event) {
  // Pixel deltas are used as they are; without them one wheel notch, 120 units, moves 48.
  const qreal step = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * 48;
  setContentY(contentY_ - step);
  event->accept();
}

// The pane

void TranscriptTextView::setTranscript(TranscriptData* transcript) {
  if (transcript == transcript_) return;
  for (const auto& link : links_) disconnect(link);
  links_.clear();
  transcript_ = transcript;
  // Another model may carry the same version number, so the record is reset to force a build.
  source_ = Source{};
  if (transcript) {
    links_.push_back(connect(transcript, &TranscriptData::pageChanged, this, &TranscriptTextView::follow));
    links_.push_back(connect(transcript, &TranscriptData::selectionChanged, this, &TranscriptTextView::followSelection));
    // The actions can outlive the model, and the guarded pointer makes them do nothing once it is
    // deleted.
    const QPointer<TranscriptData> model(transcript);
    Actions actions;
    actions.select = [model](std::optional<Pieces> pieces) {
      if (!model) return;
      model->select(pieces ? std::optional(TranscriptData::Range{pieces->lower, pieces->upper}) : std::nullopt);
    };
    actions.togglePlay = [model] {
      if (!model) return;
      Player* player = model->episode()->player();
      if (player->isPlaying())
        player->pause();
      else
        player->play();
    };
    actions.cut = [model] {
      if (model) model->cutSelection();
    };
    setActions(std::move(actions));
  } else {
    setActions(Actions{});
  }
  Q_EMIT transcriptChanged();
  follow();
}

void TranscriptTextView::follow() {
  if (!transcript_) return;
  const auto [page, version] = transcript_->page();
  const QString caption = TranscriptTexts::transcribed;
  // Each of these is built into the text, so a change to one needs a new document; otherwise only
  // the selection is applied.
  if (!source_.built || source_.version != version || source_.caption != caption ||
      source_.appearance != appearance_) {
    const QString filter = transcript_->filterName();
    // Compared before source_ is overwritten. A new filter starts at the top, while other rebuilds
    // keep the offset within the new height.
    const bool filterMoved = source_.built && source_.filter != filter;
    show(TranscriptText::make(page, caption, appearance_));
    source_ = Source{version, caption, appearance_, filter, true};
    ++builds_;
    Q_EMIT contentHeightChanged();
    if (filterMoved) setContentY(0);
  }
  // A rebuild has cleared the selection, so it is put back from the model.
  followSelection();
}

void TranscriptTextView::followSelection() {
  if (!transcript_) return;
  const auto chosen = transcript_->selection();
  // When the model echoes a choice made here, the span equals shown_ and show returns at once.
  show(chosen ? std::optional(Pieces{chosen->lower, chosen->upper}) : std::nullopt);
}

}  // namespace Corvane

#include "moc_TranscriptTextView.cpp"
