#pragma once

#include "StepAsideView.hpp"
#include "TimelineController.hpp"

#include "Spring.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Corvane {



// The state behind a lane's overlay that steps aside (QML `StepAside`): its opacity, whether it
// takes input and whether its content is hidden. Stepping aside fades the opacity to 0 and stops
// input at once; stepping back shows the content at once and fades to 1. A fade is a spring of
// 0.15 s without bounce from the opacity reached so far; the content is hidden only when the
// latest fade ends aside. Registers itself with the controller under its track.
class StepAsideState : public QObject, public StepAsideView {
  Q_OBJECT
  Q_INTERFACES(Corvane::StepAsideView)
  QML_ELEMENT
  Q_PROPERTY(Corvane::TimelineController* timeline READ timeline WRITE setTimeline NOTIFY placeChanged)
  Q_PROPERTY(QString track READ track WRITE setTrack NOTIFY placeChanged)
  Q_PROPERTY(bool aside READ isAside NOTIFY asideChanged)
  Q_PROPERTY(double opacity READ opacity NOTIFY opacityChanged)
  Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)

 public:
  static constexpr double response = 0.15;

  explicit StepAsideState(QObject* parent = nullptr);

  TimelineController* timeline() const { return timeline_; }
  void setTimeline(TimelineController* timeline);
  const QString& track() const { return track_; }
  void setTrack(const QString& track);

  bool isAside() const override { return aside_; }
  void step(bool aside, bool animated) override;
  double opacity() const { return opacity_; }
  bool hidden() const { return hidden_; }
  int fades() const { return fades_; }

  // The fade's clock (seconds); a test sets its own and calls tick().
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
  void tick();
  bool fading() const { return fadeFrom_.has_value(); }

 Q_SIGNALS:
  void placeChanged();
  void asideChanged();
  void opacityChanged();
  void hiddenChanged();

 private:
  void enroll();
  void setOpacity(double opacity);
  void setHidden(bool hidden);

  QPointer<TimelineController> timeline_;
  QString track_;
  bool aside_ = false;
  int fades_ = 0;
  double opacity_ = 1;
  bool hidden_ = false;
  std::optional<double> fadeFrom_;
  double fadeStart_ = 0;
  int fadeGeneration_ = 0;
  Spring spring_{response, 1.0};
  std::function<double()> clock_;
  QTimer timer_;
};

}  // namespace Corvane
