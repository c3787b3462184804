#pragma once

#include "SocialAccountItem.hpp"

#include <QList>
#include <QString>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

// The hosted backend's social account operations, as the settings page uses them. Each sends one
// request and answers it, or fails (every failure of one operation is handled alike). Calls
// resume on the main thread.
class SocialService {
 public:
  struct Failure {};
  template <typename T>
  using Result = std::expected<T, Failure>;
  struct ConnectAnswer {
    bool ok = false;
    std::optional<QString> refusal;
    std::optional<QString> url;  // the platform's sign-in page at the backend
  };

  virtual ~SocialService() = default;
  // GET /social/accounts
  virtual QCoro::Task<Result<QList<SocialAccountItem>>> accounts() = 0;
  // POST /social/accounts/sync
  virtual QCoro::Task<Result<QList<SocialAccountItem>>> sync() = 0;
  // POST /social/accounts/connect {platform, returnUrl}
  virtual QCoro::Task<Result<ConnectAnswer>> connect(QString platform, QString returnUrl) = 0;
  // DELETE /social/accounts/{id}: whether the backend removed it.
  virtual QCoro::Task<Result<bool>> disconnect(QString id) = 0;
};

}  // namespace Corvane
