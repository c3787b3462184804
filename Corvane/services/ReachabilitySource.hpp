#pragma once

#include <QObject>

namespace Corvane {

// Reports whether the network path is usable: once when started, and again at every change.
class ReachabilitySource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void start() = 0;

 Q_SIGNALS:
  void reported(bool usable);
};

}  // namespace Corvane
