#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

// The motion presets for views: entrance poses and their springs, reaction and loop poses, the
// clocks they read and the reduce-motion setting every one of them obeys.
class Motion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Kept in the application's settings under "motion/reduceMotion"; the environment variable
  // CORVANE_REDUCE_MOTION=1 or 0 decides for one run.
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

 public:
  static Motion* shared();
  static Motion* create(QQmlEngine*, QJSEngine*);

  bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool on);

  // {opacity, scale, blur, dx, dy} of an entrance preset (unknown presets: fade).
  Q_INVOKABLE QVariantMap enterPose(const QString& preset, bool moved, bool faded, double width, double height) const;
  // The way covered t seconds into the spring that releases `moved` ("move") or `faded` ("fade").
  Q_INVOKABLE static double enterProgress(const QString& preset, const QString& which, double t);
  Q_INVOKABLE static bool enterSettled(const QString& preset, double t);
  // {duration (ms), points}: the spring as a chain of cubic segments for an easing curve.
  Q_INVOKABLE static QVariantMap springEasing(double response, double dampingFraction);
  // {scale, rotation, dx} t seconds into a reaction; the rest pose under reduced motion.
  Q_INVOKABLE QVariantMap reactPose(const QString& preset, double t) const;
  Q_INVOKABLE static double reactRunning();
  // {scale, rotation, dy, opacity} of a loop at clock time t; an undefined period means the
  // preset's own, one of 0.05 s or less counts as 0.05 s. A paused loop is at t = 0, at rest.
  Q_INVOKABLE static QVariantMap loopPose(const QString& preset, double t, const QVariant& period);
  Q_INVOKABLE bool loopPaused(const QString& preset, bool active) const;
  // Seconds since 1 January 2001 UTC (loops) and seconds on a monotonic clock (reactions).
  Q_INVOKABLE static double clock();
  Q_INVOKABLE static double monotonic();

 Q_SIGNALS:
  void reduceMotionChanged();

 private:
  explicit Motion(QObject* parent = nullptr);
  bool reduceMotion_ = false;
};

}  // namespace Corvane
