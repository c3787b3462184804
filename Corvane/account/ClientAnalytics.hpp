#pragma once

#include "UsageAnalytics.hpp"

#include <memory>

namespace Tandry {
class TandryClient;
}
namespace TandryAnalytics {
class Analytics;
}

namespace Corvane {

// The application's events handed to the analytics module of the backend client, made on the
// first event. The module decides what leaves the computer (consent, queue, upload); this only
// turns each event's Qt JSON into the SDK's.
class ClientAnalytics final : public UsageAnalytics {
 public:
  explicit ClientAnalytics(std::shared_ptr<Tandry::TandryClient> client);
  ~ClientAnalytics() override;

  void capture(const QString& name, const QJsonObject& properties) override;

  // The module, made on first use.
  std::shared_ptr<TandryAnalytics::Analytics> module();

 private:
  std::shared_ptr<Tandry::TandryClient> client_;
  std::shared_ptr<TandryAnalytics::Analytics> module_;
};

}  // namespace Corvane
