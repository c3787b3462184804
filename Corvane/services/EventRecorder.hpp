#pragma once

#include "UsageAnalytics.hpp"

#include <QList>

namespace Corvane {

// Keeps every captured event in order, so that a test (or the debug console) can read them.
class EventRecorder : public UsageAnalytics {
 public:
  struct Event {
    QString name;
    QJsonObject properties;
    bool operator==(const Event&) const = default;
  };

  void capture(const QString& name, const QJsonObject& properties) override { events_.append({name, properties}); }
  const QList<Event>& events() const { return events_; }
  void clear() { events_.clear(); }

 private:
  QList<Event> events_;
};

}  // namespace Corvane
