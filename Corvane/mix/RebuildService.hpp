#pragma once

#include <QString>
#include <cstdint>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

// The hosted voice rebuild's four routes as the job uses them: ask for a job (its id and the
// address its recording goes to), start it, look at it, cancel it. The studio's is over the
// backend client (`BackendRebuild`); tests speak to a fake service on 127.0.0.1. A call that
// fails (unreachable, an error answer, an answer that does not read) is the one `Failure`.
class RebuildService {
 public:
  struct Failure {
    QString detail;
  };
  template <typename T>
  using Result = std::expected<T, Failure>;

  struct Asked {
    bool ok = false;
    std::optional<QString> id;
    std::optional<QString> uploadUrl;
    std::optional<QString> refusal;  // only a refusal given as a JSON string
  };
  struct Job {
    QString state;
    std::optional<QString> audioUrl;
    std::optional<QString> transcriptUrl;
    std::optional<QString> failure;
    // "done", "failed", "cancelled" and "canceled" end a job; any other state is still at work.
    bool final() const {
      return state == u"done" || state == u"failed" || state == u"cancelled" || state == u"canceled";
    }
  };

  virtual ~RebuildService() = default;
  virtual QCoro::Task<Result<Asked>> ask(std::optional<QString> language, std::int64_t seconds) = 0;
  virtual QCoro::Task<Result<Job>> start(QString id) = 0;
  virtual QCoro::Task<Result<Job>> get(QString id) = 0;
  virtual QCoro::Task<Result<Job>> cancel(QString id) = 0;
};

}  // namespace Corvane
