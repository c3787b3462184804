#pragma once

#include "TranscriptService.hpp"

#include <functional>
#include <memory>

namespace Tandry {
class TandryClient;
}

namespace Corvane {

// The transcription routes over the backend client's generated transcripts namespace. The client
// is read when a call is made; each call runs on the client's executor and resumes on the main
// thread.
class BackendTranscripts : public TranscriptService {
 public:
  using Client = std::function<std::shared_ptr<Tandry::TandryClient>()>;
  explicit BackendTranscripts(Client client) : client_(std::move(client)) {}

  QCoro::Task<Result<Asked>> ask(std::int64_t seconds, std::optional<QString> language) override;
  QCoro::Task<Result<Job>> start(QString id) override;
  QCoro::Task<Result<Job>> get(QString id) override;
  QCoro::Task<> cancel(QString id) override;

 private:
  Client client_;
};

}  // namespace Corvane
