#pragma once

#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// A row of capsule bars from a list of levels, from the leading edge, centred vertically: bar i
// is `bar` wide and max(level × amplitude, 2) high (silence stays a dot), `gap` apart, filled
// with `tint` while progress × count > i and with `rest` after. All bars are one geometry node,
// some thousands of vertices, drawn in a layer where a screen shows it (`layer.enabled`): in the
// window's renderer every rebuild of its batches (each page shown, each change of the bars) moved
// it into another of the renderer's pooled batches, whose buffers Qt 6.4 keeps at the largest
// they held, so that one more of them held the row's 46 KB (twice) every time the mix was shown.
class Waveform : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QList<qreal> samples READ samples WRITE setSamples NOTIFY shapeChanged)
  Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY shapeChanged)
  Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY shapeChanged)
  Q_PROPERTY(QColor rest READ rest WRITE setRest NOTIFY shapeChanged)
  Q_PROPERTY(qreal amplitude READ amplitude WRITE setAmplitude NOTIFY shapeChanged)
  Q_PROPERTY(qreal bar READ bar WRITE setBar NOTIFY shapeChanged)
  Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY shapeChanged)
 public:
  // One capsule as laid out in the item.
  struct Capsule {
    QRectF frame;
    bool tinted = false;
    bool operator==(const Capsule&) const = default;
  };

  explicit Waveform(QQuickItem* parent = nullptr);

  const QList<qreal>& samples() const { return samples_; }
  void setSamples(const QList<qreal>& samples);
  qreal progress() const { return progress_; }
  void setProgress(qreal progress);
  QColor tint() const { return tint_; }
  void setTint(const QColor& tint);
  QColor rest() const { return rest_; }
  void setRest(const QColor& rest);
  qreal amplitude() const { return amplitude_; }
  void setAmplitude(qreal amplitude);
  qreal bar() const { return bar_; }
  void setBar(qreal bar);
  qreal gap() const { return gap_; }
  void setGap(qreal gap);

  // The capsules of these levels in an item of this height.
  static QList<Capsule> capsules(const QList<qreal>& samples, qreal progress, qreal amplitude, qreal bar, qreal gap,
                                 qreal height);

 Q_SIGNALS:
  void shapeChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  void changed();

  QList<qreal> samples_;
  qreal progress_ = 0;
  QColor tint_ = Qt::white;
  QColor rest_ = Qt::gray;
  qreal amplitude_ = 22;
  qreal bar_ = 2;
  qreal gap_ = 2;
};

}  // namespace Corvane
