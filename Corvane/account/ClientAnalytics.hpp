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

// The application's events handed to the analytics module of the backend client. The module
// decides what leaves the computer (consent, queue, upload); this turns each event's Qt JSON into
// the SDK's and hands it over in order on a serial queue of the client's executor, where the
// module is made on the first event: making it may wait for the installation's identity (the
// keyring), which the main thread never does.
class ClientAnalytics final : public UsageAnalytics {
 public:
  explicit ClientAnalytics(std::shared_ptr<Tandry::TandryClient> client);
  ~ClientAnalytics() override;

  void capture(const QString& name, const QJsonObject& properties) override;

  // Waits until every event captured so far has been handed to the module (tests).
  void settle();
  // The module, made on first use.
  std::shared_ptr<TandryAnalytics::Analytics> module();

 private:
  struct Serial;
  std::shared_ptr<Serial> serial_;
};

}  // namespace Corvane
