#pragma once

#include "SocialService.hpp"

#include <functional>
#include <memory>

namespace Tandry {
class TandryClient;
}
namespace Corvane::Backend {
struct TDSocialNamespace;
}

namespace Corvane {

// The social operations over the backend client's generated social routes. The client is
// read when a call is made, not before; each call runs on the client's executor and resumes on the
// main thread. Every failure of a route, and anything else that goes wrong, is the operation's one
// failure.
class BackendSocial : public SocialService {
 public:
  using Client = std::function<std::shared_ptr<Tandry::TandryClient>()>;
  explicit BackendSocial(Client client) : client_(std::move(client)) {}

  QCoro::Task<Result<QList<SocialAccountItem>>> accounts() override;
  QCoro::Task<Result<QList<SocialAccountItem>>> sync() override;
  QCoro::Task<Result<ConnectAnswer>> connect(QString platform, QString returnUrl) override;
  QCoro::Task<Result<bool>> disconnect(QString id) override;
  QCoro::Task<Result<void>> schedule(ScheduledPost post, QString episodeId, bool publishNow) override;
  QCoro::Task<Result<Plan>> plan(QString episodeId) override;
  QCoro::Task<Result<bool>> savePlan(QString episodeId, bool approved, QString cadence, QString hour,
                                     QList<ScheduledPost> posts) override;

 private:
  Backend::TDSocialNamespace social() const;

  Client client_;
};

}  // namespace Corvane
