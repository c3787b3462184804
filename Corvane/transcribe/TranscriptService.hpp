#pragma once

#include <QString>
#include <cstdint>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

// The hosted transcription service's four routes as the transcription job uses them.
class TranscriptService {
 public:
  struct Failure {
    enum class Kind {
      network,   // no answer: the network is unreachable
      conflict,  // the service will not start the job
      notFound,  // the service does not know the job
      other,     // any other failure; `code` says which
    };
    Kind kind = Kind::other;
    QString code;
  };
  // What asking for a job gives: its identifier and where its audio goes, when it was accepted.
  struct Asked {
    std::optional<QString> id;
    std::optional<QString> uploadUrl;
  };
  // The job as the service reports it; only "done" and "failed" are told apart.
  struct Job {
    QString id;
    QString state;
    std::optional<QString> answerUrl;
    std::optional<QString> failure;
  };
  template <typename T>
  using Result = std::expected<T, Failure>;

  virtual ~TranscriptService() = default;
  // `seconds` of audio in the given language code (none when unknown).
  virtual QCoro::Task<Result<Asked>> ask(std::int64_t seconds, std::optional<QString> language) = 0;
  virtual QCoro::Task<Result<Job>> start(QString id) = 0;
  virtual QCoro::Task<Result<Job>> get(QString id) = 0;
  // Its answer and failures do not matter to the caller.
  virtual QCoro::Task<> cancel(QString id) = 0;
};

}  // namespace Corvane
