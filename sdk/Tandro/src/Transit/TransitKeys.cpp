/*
 * Fetches the signed list of public keys, verifies it and shares the result among callers with the
 * same config. The list method looks up or starts a Fetch under the lists lock, then waits on that
 * Fetch under its own lock. A spawned task runs fetchList and calls finish, which stores the
 * outcome and wakes the waiters. Successful lists are reused for an hour, while a failure removes
 * its entry.
 */
#include "Tandro/Transit/TransitKeys.hpp"

#include "Tandro/JSONDecoder.hpp"
#include "Tandro/Texts.hpp"
#include "Tandro/Transit/SignedKeyList.hpp"
#include "Tandro/Transit/Transit.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"

#include <mutex>
#include <vector>

namespace Tandro {

// One fetch's outcome and the readers waiting for it.
struct TransitKeys::Fetch {
  // Guards outcome and waiters together.
  std::mutex mutex;
  std::optional<std::expected<Transit::KeyList, BackendError>> outcome;
  std::vector<Tandry::Runtime::AsyncStream<int>::Continuation> waiters;

  // The waiters are swapped out under the lock but woken after it is released, since a woken
  // reader locks the same mutex to read the outcome.
  void finish(std::expected<Transit::KeyList, BackendError> result) {
    std::vector<Tandry::Runtime::AsyncStream<int>::Continuation> woken;
    {
      std::lock_guard guard(mutex);
      outcome = std::move(result);
      woken.swap(waiters);
    }
    for (auto& waiter : woken) waiter.finish();
  }
};

namespace {

BackendError unavailable(const std::string& why) {
  return BackendError::network(
      TransportFailure("encryption_keys_unavailable", std::string(Texts::keysNotFetched) + why));
}

Tandry::Runtime::Task<std::expected<Transit::KeyList, BackendError>> fetchList(
    std::shared_ptr<Tandry::TandryTransport> project, TDTransitConfig config) {
  // A new nonce goes out with the query and is given to verify below, which ties the signed answer
  // to this request.
  const std::string nonce = Transit::encodeBase64URL(Transit::randomBytes(16));
  Tandry::TandryCall call("GetTransitPublicKeys", "GET", "/secrets/transit/public", {{"ApiKeyAuth"}},
                          {{200, Tandry::TandryAnswerKind::json}}, false);
  call.query() = {{"nonce", nonce}};
  // Starts as an error, so an exception with an empty message still takes the failure branch
  // below.
  std::expected<Tandry::TandryReply, Tandry::TandryError> reply = std::unexpected(Tandry::TandryError{});
  std::string thrown;
  try {
    reply = co_await Tandry::Runtime::asCancelled(project->send(call));
  } catch (const std::exception& failure) {
    thrown = failure.what();
  }
  if (!thrown.empty() || !reply) {
    const std::string why = thrown.empty() ? reply.error().description() : thrown;
    co_return std::unexpected(unavailable(std::string(Texts::noFieldWithoutThem) + why + ")"));
  }
  auto unverified = [](const std::string& why) {
    return BackendError::decode(
        CodecFailure("encryption_keys_unverified", std::string(Texts::keysUnverified) + why + ")"));
  };
  auto signedList = JSONDecoder::plain().decode<Transit::SignedKeyList>(reply->data);
  if (!signedList) co_return std::unexpected(unverified(signedList.error().message));
  auto list = signedList->verify(config.projectID, config.signer, nonce);
  if (!list) co_return std::unexpected(unverified(list.error().message));
  co_return std::move(*list);
}

}  // namespace

TransitKeys::TransitKeys(std::shared_ptr<Tandry::TandryTransport> project, Now now)
    : project_(std::move(project)), now_(std::move(now)) {}

// The task holds its own references to the fetch and the transport, so it can finish after the
// reader that started it has gone.
std::shared_ptr<TransitKeys::Fetch> TransitKeys::start(const TDTransitConfig& config,
                                                       const Tandry::Runtime::Executor& executor) {
  auto fetch = std::make_shared<Fetch>();
  Tandry::Runtime::spawn(
      executor,
      [fetch, project = project_, config]() -> Tandry::Runtime::Task<void> {
        auto outcome = co_await fetchList(project, config);
        fetch->finish(std::move(outcome));
      },
      [fetch](std::exception_ptr failure) {
        // Runs at the end of the task; a null pointer means it ended normally and finish was
        // already called. Otherwise the exception becomes an outcome, without which the waiters
        // would never wake.
        if (!failure) return;
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& error) {
          fetch->finish(std::unexpected(unavailable(error.what())));
        } catch (...) {
          fetch->finish(std::unexpected(unavailable(std::string(Texts::unknownFailure))));
        }
      });
  return fetch;
}

// Gives the key list for a config, joining a fetch already under way where there is one. Passing
// fresh skips the stored entry and replaces it.
Tandry::Runtime::Task<std::expected<Transit::KeyList, BackendError>> TransitKeys::list(const TDTransitConfig& config,
                                                                                       bool fresh) {
  const double t = now_().secondsSince1970;
  auto executor = co_await boost::asio::this_coro::executor;
  auto fetch = lists_.withLock([&](auto& lists) {
    auto found = lists.find(config);
    // The age counts in seconds from the start of the fetch: one started at 1000 is still used at
    // 4599 and replaced at 4600.
    if (!fresh && found != lists.end() && t - found->second.at < 3600) return found->second.fetch;
    auto started = start(config, executor);
    // Stored before the lock is released, so a second caller finds the running fetch instead of
    // starting another.
    lists.insert_or_assign(config, Entry{started, t});
    return started;
  });

  std::optional<std::expected<Transit::KeyList, BackendError>> outcome;
  std::optional<Tandry::Runtime::AsyncStream<int>> wait;
  {
    // Checking for an outcome and joining the waiters happen under one lock. If finish could run
    // between the two, this reader would miss its wake-up.
    std::lock_guard guard(fetch->mutex);
    if (fetch->outcome) {
      outcome = *fetch->outcome;
    } else {
      auto [stream, continuation] = Tandry::Runtime::AsyncStream<int>::make();
      fetch->waiters.push_back(continuation);
      wait.emplace(std::move(stream));
    }
  }
  if (!outcome) {
    std::string interrupted;
    try {
      // No lock is held while suspended, so finish can take the mutex.
      co_await wait->next();
    } catch (const Tandry::Runtime::Cancelled&) {
      interrupted = Texts::cancelled;
    } catch (const std::exception& failure) {
      interrupted = failure.what();
    }
    if (interrupted.empty()) {
      std::lock_guard guard(fetch->mutex);
      // A wake-up by finish comes after the outcome is stored; it is copied because other readers
      // need it too.
      outcome = *fetch->outcome;
    } else {
      outcome = std::unexpected(unavailable(interrupted));
    }
  }
  if (!*outcome) {
    lists_.withLock([&](auto& lists) {
      auto found = lists.find(config);
      // Comparing the fetch leaves a newer entry alone if another caller has replaced this one in
      // the meantime.
      if (found != lists.end() && found->second.fetch == fetch) lists.erase(found);
    });
  }
  co_return std::move(*outcome);
}

}  // namespace Tandro
