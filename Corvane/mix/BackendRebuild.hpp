#pragma once

#include "RebuildService.hpp"

#include <functional>
#include <memory>

namespace Tandry {
class TandryClient;
}

namespace Corvane {

// The rebuild routes over the backend client's generated `rebuild` namespace. The client is read
// when a call is made, not before; each call runs on the client's executor and resumes on the main
// thread. Every failure of a route, and anything else that goes wrong, is the call's one failure.
class BackendRebuild : public RebuildService {
 public:
  using Client = std::function<std::shared_ptr<Tandry::TandryClient>()>;
  explicit BackendRebuild(Client client) : client_(std::move(client)) {}
  // Over the application's one backend client.
  static std::shared_ptr<RebuildService> studio();

  QCoro::Task<Result<Asked>> ask(std::optional<QString> language, std::int64_t seconds) override;
  QCoro::Task<Result<Job>> start(QString id) override;
  QCoro::Task<Result<Job>> get(QString id) override;
  QCoro::Task<Result<Job>> cancel(QString id) override;

 private:
  Client client_;
};

}  // namespace Corvane
