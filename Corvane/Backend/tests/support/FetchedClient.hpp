#pragma once

#include "Corvane/Backend/TDBackendBackend.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Runtime/ScaledClock.hpp"

#include <deque>
#include <expected>
#include <string>
#include <vector>

namespace Corvane::Backend::Testing {

// The application's kind of SDK client with its HTTP engine replaced by the fetch seam: every
// request is recorded and answered from a queue (a status and a body), or fails as offline.
struct FetchedClient {
  struct Answer {
    int status = 200;
    std::string body;
  };

  FetchedClient() {
    Tandry::TandryClient::Wiring wiring;
    wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
    wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
    wiring.retry = Tandry::RetryPolicy::once();
    // The backend machine's own retries wait a thousand times faster.
    wiring.clock = std::make_shared<Tandry::Runtime::ScaledClock>(1000.0);
    wiring.fetch = [this](Tandry::HTTPRequest request)
        -> Tandry::Runtime::Task<std::expected<Tandry::FetchAnswer, Tandry::NetworkFailure>> {
      sent.push_back(request);
      if (offline) co_return std::unexpected(Tandry::NetworkFailure{{}, "offline", false});
      Answer answer;
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
      Tandry::HTTPResponseHead head;
      head.status = answer.status;
      head.fields = {{"Content-Type", "application/json"}};
      co_return Tandry::FetchAnswer{head, answer.body};
    };
    client = *Tandry::TandryClient::make(
        *Tandry::TandryConfiguration::make("https://abc123.tandry.example", "td_abc123_c_0123", std::nullopt,
                                           {{"backend", *Tandry::URL::parse("https://api.example.com")}}),
        std::move(wiring));
  }

  std::shared_ptr<Tandry::TandryClient> client;
  std::deque<Answer> answers;
  bool offline = false;
  std::vector<Tandry::HTTPRequest> sent;
};

}  // namespace Corvane::Backend::Testing
