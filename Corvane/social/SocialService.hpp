#pragma once

#include "ScheduledPost.hpp"
#include "SocialAccountItem.hpp"

#include <QList>
#include <QString>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

// The hosted backend's social operations: the connected accounts (settings, publish), posts
// scheduled at publishing, and an episode's posting plan. Each sends one request and answers it,
// or fails; only a conflict is told apart from every other failure. Calls resume on the main
// thread.
class SocialService {
 public:
  struct Failure {
    bool conflict = false;  // the backend answered "conflict"
  };
  template <typename T>
  using Result = std::expected<T, Failure>;
  struct ConnectAnswer {
    bool ok = false;
    std::optional<QString> refusal;
    std::optional<QString> url;  // the platform's sign-in page at the backend
  };
  // One post of a stored plan, its texts as they came.
  struct PlanItem {
    QString id;
    QString dayLabel;
    QString title;
    QString caption;
    QString platform;
    QString palette;
    QString scheduledAt;
    std::optional<QString> tiktokAudience;
  };
  struct Plan {
    bool approved = false;
    QString cadence;
    QString hour;
    QList<PlanItem> posts;
  };

  // The service every model made without one uses (start-up sets the backend client's); none
  // until set.
  static SocialService* shared() { return sharedService(); }
  static void use(SocialService* service) { sharedService() = service; }

  virtual ~SocialService() = default;
  // GET /social/accounts
  virtual QCoro::Task<Result<QList<SocialAccountItem>>> accounts() = 0;
  // POST /social/accounts/sync
  virtual QCoro::Task<Result<QList<SocialAccountItem>>> sync() = 0;
  // POST /social/accounts/connect {platform, returnUrl}
  virtual QCoro::Task<Result<ConnectAnswer>> connect(QString platform, QString returnUrl) = 0;
  // DELETE /social/accounts/{id}: whether the backend removed it.
  virtual QCoro::Task<Result<bool>> disconnect(QString id) = 0;
  // POST /social/posts: the post's day label, title, caption, platform, palette, time and
  // audience (sent only when it has one), for the episode, to go out at once or at its time.
  virtual QCoro::Task<Result<void>> schedule(ScheduledPost post, QString episodeId, bool publishNow) = 0;
  // GET /social/plans/{episodeId}
  virtual QCoro::Task<Result<Plan>> plan(QString episodeId) = 0;
  // PUT /social/plans/{episodeId}: every post in order (id and date label are not sent); whether
  // the backend holds the plan as approved.
  virtual QCoro::Task<Result<bool>> savePlan(QString episodeId, bool approved, QString cadence, QString hour,
                                             QList<ScheduledPost> posts) = 0;

 private:
  static SocialService*& sharedService() {
    static SocialService* service = nullptr;
    return service;
  }
};

}  // namespace Corvane
