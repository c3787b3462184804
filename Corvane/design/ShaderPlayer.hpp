#pragma once

#include "PointerTrail.hpp"
#include "ShaderClock.hpp"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The clock of a shader fill and its pointer trail: the effect time at each tick, whether the
// clock runs (reduced motion, on screen, covered, pointer liveliness) and the pointer's
// arguments. The view ticks it from display frames no more often than `minimumInterval`.
class ShaderPlayer : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double still READ still WRITE setStill NOTIFY inputsChanged)
  Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY inputsChanged)
  Q_PROPERTY(double period READ period WRITE setPeriod NOTIFY inputsChanged)
  Q_PROPERTY(double fps READ fps WRITE setFps NOTIFY inputsChanged)
  Q_PROPERTY(bool pointer MEMBER pointer_ NOTIFY inputsChanged)
  Q_PROPERTY(bool onScreen MEMBER onScreen_ NOTIFY inputsChanged)
  Q_PROPERTY(bool covered MEMBER covered_ NOTIFY inputsChanged)
  Q_PROPERTY(bool sceneActive MEMBER sceneActive_ NOTIFY inputsChanged)
  Q_PROPERTY(bool reduceMotion MEMBER reduceMotion_ NOTIFY inputsChanged)
  Q_PROPERTY(bool lowPower MEMBER lowPower_ NOTIFY inputsChanged)
  Q_PROPERTY(QSizeF size MEMBER size_ NOTIFY inputsChanged)
  Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
  Q_PROPERTY(double minimumInterval READ minimumInterval NOTIFY inputsChanged)
  Q_PROPERTY(double time READ time NOTIFY ticked)
  Q_PROPERTY(QVector4D at READ at NOTIFY ticked)
  Q_PROPERTY(QVariantList trail READ trail NOTIFY ticked)
  // The trail as a single-pass shader takes it: eight 4 × 4 matrices, each holding four marks as
  // its columns (x, y, age, 0), newest first; a column without a mark has an age of a million.
  Q_PROPERTY(QVariantList markBlocks READ markBlocks NOTIFY ticked)

 public:
  explicit ShaderPlayer(QObject* parent = nullptr);

  double still() const { return clock_.still; }
  void setStill(double v);
  double speed() const { return clock_.speed; }
  void setSpeed(double v);
  double period() const { return clock_.period; }
  void setPeriod(double v);
  double fps() const { return clock_.fps; }
  void setFps(double v);
  bool playing() const;
  double minimumInterval() const { return clock_.minimumInterval(); }
  double time() const { return time_; }
  QVector4D at() const { return touch_.at; }
  QVariantList trail() const;
  QVariantList markBlocks() const;
  static constexpr std::size_t marksPerBlock = 4;

  // Whether a fill at `fill` (in the scroll view's coordinates) counts as shown in a scroll view
  // of `viewport`: at least half of it lies inside; a fill without area when its corner does.
  Q_INVOKABLE static bool halfShown(QRectF fill, QSizeF viewport);

  // A display frame at `now` (seconds on the monotonic clock of Motion.monotonic()).
  Q_INVOKABLE void tick(double now);
  // Hover and drags over the fill, in its own coordinates.
  Q_INVOKABLE void hover(QPointF point, double now);
  Q_INVOKABLE void drag(QPointF point, double now);
  Q_INVOKABLE void leave();

 Q_SIGNALS:
  void inputsChanged();
  void playingChanged();
  void ticked();

 private:
  void update(double now);
  void change(double& field, double value);
  ShaderClock clock_;
  PointerTrail trail_;
  ShaderPointer touch_;
  double start_;
  double time_ = 0;
  double lastTick_ = -1;
  bool lively_ = false;
  bool pointer_ = false;
  bool onScreen_ = false;
  bool covered_ = false;
  bool sceneActive_ = true;
  bool reduceMotion_ = false;
  bool lowPower_ = false;
  QSizeF size_;
  bool wasPlaying_ = false;
};

}  // namespace Corvane
