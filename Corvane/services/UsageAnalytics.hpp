#pragma once

#include <QJsonObject>
#include <QString>

namespace Corvane {

// Where the application's analytics events go: the backend client's analytics module captures
// them (stamped, shown in the debug console, queued when the user allows analytics). Capturing
// never fails and never waits.
class UsageAnalytics {
 public:
  virtual ~UsageAnalytics() = default;
  virtual void capture(const QString& name, const QJsonObject& properties) = 0;
};

}  // namespace Corvane
