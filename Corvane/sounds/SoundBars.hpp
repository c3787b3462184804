#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// A sound's bars in miniature with the listening progress over them: capsules `barWidth` wide and
// `gap` apart, each the larger of its value times `amplitude` and 2 points high, centred on the
// item's middle line; bar i is drawn in `tint` while `progress` times the number of bars is
// greater than i, else in `rest`.
class SoundBars : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QList<double> bars READ bars WRITE setBars NOTIFY changed)
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)
  Q_PROPERTY(QColor rest READ rest WRITE setRest NOTIFY changed)
  Q_PROPERTY(double amplitude READ amplitude WRITE setAmplitude NOTIFY changed)
  Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
  Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY changed)
  // How many bars are drawn in the tint at this progress.
  Q_PROPERTY(int lit READ lit NOTIFY changed)
 public:
  explicit SoundBars(QQuickItem* parent = nullptr);

  const QList<double>& bars() const { return bars_; }
  void setBars(const QList<double>& bars);
  double progress() const { return progress_; }
  void setProgress(double progress);
  QColor tint() const { return tint_; }
  void setTint(const QColor& tint);
  QColor rest() const { return rest_; }
  void setRest(const QColor& rest);
  double amplitude() const { return amplitude_; }
  void setAmplitude(double amplitude);
  double barWidth() const { return barWidth_; }
  void setBarWidth(double width);
  double gap() const { return gap_; }
  void setGap(double gap);
  int lit() const { return lit(progress_, int(bars_.size())); }
  // Bars i with progress × count > i.
  static int lit(double progress, int count);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  void measure();

  QList<double> bars_;
  double progress_ = 1;
  QColor tint_;
  QColor rest_;
  double amplitude_ = 18;
  double barWidth_ = 2;
  double gap_ = 2;
};

}  // namespace Corvane
