#pragma once

#include "Appearance.hpp"
#include "KeyRepeat.hpp"
#include "TranscriptData.hpp"
#include "TranscriptText.hpp"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace Corvane {

// The transcript as read-only text the size of the viewport, with its own vertical offset: it
// paints only the lines in view, the marks' tints and the selection as rounded backgrounds
// under the words, and selects in whole pieces. A press on a piece takes the focus and starts a
// selection that is reported once, on release; shift extends the shown one from its far end. Space
// plays or pauses, Backspace and Delete cut (or restore), Escape clears. With a `transcript` it
// is the transcript pane: it builds the text when the page's version, the caption or the
// appearance changes (scrolling to the top when the filter moved), mirrors the model's
// selection, and hands its own selection, play and cut to the model. Main thread.
class TranscriptTextView : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::TranscriptData* transcript READ transcript WRITE setTranscript NOTIFY transcriptChanged)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
  Q_PROPERTY(qreal contentY READ contentY WRITE setContentY NOTIFY contentYChanged)
  Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged)
  Q_PROPERTY(int builds READ builds NOTIFY contentHeightChanged)
 public:
  using Pieces = TranscriptText::Pieces;
  struct Actions {
    std::function<void(std::optional<Pieces>)> select = [](std::optional<Pieces>) {};
    std::function<void()> togglePlay = [] {};
    std::function<void()> cut = [] {};
  };
  // Room around the text: 56 points each side, 28 above and below.
  static constexpr double insetX = 56;
  static constexpr double insetY = 28;

  explicit TranscriptTextView(QQuickItem* parent = nullptr);
  ~TranscriptTextView() override;

  void setActions(Actions actions) { actions_ = std::move(actions); }
  // A new text on show: nothing painted as selected, nothing reported.
  void show(TranscriptText::Built built);
  // Mirrors a chosen range (none clears; one past the last piece clears); nothing reported.
  void show(std::optional<Pieces> selection);
  const TranscriptText::Built& built() const { return built_; }
  const std::optional<Pieces>& shown() const { return shown_; }

  TranscriptData* transcript() const { return transcript_; }
  void setTranscript(TranscriptData* transcript);
  bool dark() const { return appearance_ == Appearance::dark; }
  void setDark(bool dark);
  qreal contentHeight() const { return contentHeight_; }
  qreal contentY() const { return contentY_; }
  void setContentY(qreal y);
  qreal bottomInset() const { return bottomInset_; }
  void setBottomInset(qreal inset);
  // How many texts the pane has built (a selection alone builds none).
  int builds() const { return builds_; }

  // The piece under a point of the item: a press must lie on a line's text (widened by the pad),
  // a drag takes the nearest piece wherever it is.
  std::optional<std::size_t> piece(QPointF point, bool nearest) const;
  // The rectangles, in item coordinates, that a character range covers line by line.
  std::vector<QRectF> rects(TranscriptText::Range range) const;

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void transcriptChanged();
  void darkChanged();
  void contentHeightChanged();
  void contentYChanged();
  void bottomInsetChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void press(QMouseEvent* event);
  // Paints pieces as selected; reports them unless still selecting or quiet.
  void choose(std::optional<Pieces> pieces, bool stillSelecting);
  void relayout();
  void reveal(TranscriptText::Range range);
  QPointF toDocument(QPointF point) const { return {point.x() - insetX, point.y() - insetY + contentY_}; }
  // The pane's part: rebuild when the page, caption or look moved, then mirror the selection.
  void follow();
  void followSelection();

  Actions actions_;
  KeyRepeat repeats_;  // a held Space plays or stops once
  TranscriptText::Built built_;
  std::optional<Pieces> shown_;
  bool quiet_ = false;
  std::optional<std::size_t> pressed_;
  QPointer<TranscriptData> transcript_;
  Appearance appearance_ = Appearance::dark;
  qreal contentHeight_ = 0;
  qreal contentY_ = 0;
  qreal bottomInset_ = 0;
  int builds_ = 0;
  // What the text on show was built from.
  struct Source {
    std::int64_t version = -1;
    QString caption;
    Appearance appearance = Appearance::dark;
    QString filter;
    bool built = false;
  } source_;
  std::vector<QMetaObject::Connection> links_;
};

}  // namespace Corvane
