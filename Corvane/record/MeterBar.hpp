#pragma once

#include "FrameItem.hpp"
#include "RecordData.hpp"
#include "LevelFollower.hpp"
#include "SoundCheckModel.hpp"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace Corvane {



// The meter bar of one source: a capsule track, a fill from the low to the high colour as far
// as the followed level and a tick at the held peak, all in one geometry node. At every display
// frame it reads the source's level from the record model (or, given `check`, the sound check's
// input level), follows it and redraws; `reading` changes
// only when its text does, so nothing else is evaluated per frame. The bar is the item's width
// and 10 high.
class MeterBar : public FrameItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::RecordData* record READ data WRITE setData NOTIFY dataChanged)
  Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
  Q_PROPERTY(Corvane::SoundCheckModel* check READ check WRITE setCheck NOTIFY checkChanged)
  Q_PROPERTY(QColor track MEMBER track_ NOTIFY colorsChanged)
  Q_PROPERTY(QColor low MEMBER low_ NOTIFY colorsChanged)
  Q_PROPERTY(QColor mid MEMBER mid_ NOTIFY colorsChanged)
  Q_PROPERTY(QColor high MEMBER high_ NOTIFY colorsChanged)
  Q_PROPERTY(QColor tick MEMBER tick_ NOTIFY colorsChanged)
  Q_PROPERTY(QString reading READ reading NOTIFY readingChanged)
  // What the bar shows now, as fractions (read by tests and the driver; not notified).
  Q_PROPERTY(qreal shownLevel READ shownLevel)
  Q_PROPERTY(qreal shownPeak READ shownPeak)
 public:
  struct Layout {
    QRectF track, fill, tick;
    bool operator==(const Layout&) const = default;
  };

  explicit MeterBar(QQuickItem* parent = nullptr);

  RecordData* data() const { return data_; }
  void setData(RecordData* data);
  int index() const { return index_; }
  void setIndex(int index);
  SoundCheckModel* check() const { return check_; }
  void setCheck(SoundCheckModel* check);
  const QString& reading() const { return reading_; }
  qreal shownLevel() const { return LevelFollower::fraction(follower_.level()); }
  qreal shownPeak() const { return LevelFollower::fraction(follower_.peak()); }

  // The three shapes for these fractions in a bar this wide: the track and the fill 6 high in
  // the middle of the 10, the tick 2 wide and 10 high with its left edge at width × peak.
  static Layout layout(qreal level, qreal peak, qreal width);

 Q_SIGNALS:
  void dataChanged();
  void indexChanged();
  void checkChanged();
  void colorsChanged();
  void readingChanged();

 protected:
  void frame(double at) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

 private:
  QPointer<RecordData> data_;
  int index_ = 0;
  QPointer<SoundCheckModel> check_;
  LevelFollower follower_;
  QString reading_ = QStringLiteral("\u2014");
  QColor track_ = Qt::darkGray, low_ = Qt::green, mid_ = Qt::yellow, high_ = Qt::red, tick_ = Qt::white;
};

}  // namespace Corvane
