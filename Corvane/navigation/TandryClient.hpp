#pragma once

#include <chrono>

namespace Corvane {

// The process's one client of the backend service. Until the client core's sign-in, backend and
// analytics facades exist it carries the choices it is made with: where the signed-in session
// is kept and how calls are retried.
class TandryClient {
 public:
  enum class SessionStorage { keychain, memory };
  struct RetryPolicy {
    int attempts = 3;
    std::chrono::seconds waiting{30};  // the most waited in all between attempts
    static RetryPolicy standard() { return {}; }
  };

  TandryClient(SessionStorage storage, RetryPolicy retry) : m_storage(storage), m_retry(retry) {}
  TandryClient(const TandryClient&) = delete;
  TandryClient& operator=(const TandryClient&) = delete;

  SessionStorage sessionStorage() const { return m_storage; }
  const RetryPolicy& retry() const { return m_retry; }

 private:
  SessionStorage m_storage;
  RetryPolicy m_retry;
};

// The one client, made on first read (once, also when threads read it first together) and kept
// for the life of the process: the session in the keychain, the standard retries.
TandryClient& td();

}  // namespace Corvane
