#pragma once

#include "Tandry/Call/Credentials.hpp"
#include "Tandry/HTTP/HTTPRequest.hpp"
#include "Tandry/HTTP/HTTPResponseHead.hpp"
#include "Tandry/HTTP/HTTPSession.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/HTTP/NetworkExchangeSink.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Call/TandrySendingOnce.hpp"
#include "Tandry/Call/TandryStreaming.hpp"
#include "Tandry/Call/TandryTransport.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Tandry {

// What the fetch seam gives back: the answer's head (none when the answer is not HTTP) and body.
struct FetchAnswer {
  std::optional<HTTPResponseHead> head;
  std::string data;
};

// The SDK's HTTP client: turns a call into a request against the service address, sends it
// through a session that never follows redirects, and classifies the answer by the call's
// contract. It repeats an attempt once when the service asks for a fresh DPoP nonce, and solves one
// proof-of-work challenge. The only state that changes is the last DPoP nonce.
class HTTPTransport final : public TandryTransport, public TandryStreaming, public TandrySendingOnce {
 public:
  using Proof = std::function<Runtime::Task<std::expected<std::optional<std::string>, TandryError>>(
      std::string method, URL url, std::optional<std::string> nonce)>;
  using ResourceProof = std::function<Runtime::Task<std::expected<std::optional<std::string>, TandryError>>(
      std::string method, URL url, std::string accessToken, std::optional<std::string> nonce)>;
  using Common = std::function<std::map<std::string, std::string>()>;
  using Observer = std::function<void(const HTTPRequest&)>;
  using Fetch = std::function<Runtime::Task<std::expected<FetchAnswer, NetworkFailure>>(HTTPRequest)>;
  using Progress = TaskWatch::Progress;

  // session: nullptr means HTTPSession::defaultSession().
  HTTPTransport(URL base, Credentials credentials, bool solveProofOfWork, Proof proof, Common common,
                Observer observer = nullptr, ResourceProof resourceProof = nullptr,
                std::shared_ptr<HTTPSession> session = nullptr);

  const URL base;
  const Credentials credentials;
  const std::shared_ptr<HTTPSession> session;
  const bool solveProofOfWork;
  const Proof proof;
  Locked<std::optional<std::string>> nonce;
  const Common common;
  const Observer observer;
  const ResourceProof resourceProof;
  // Set by the client after construction.
  Fetch fetch;
  std::shared_ptr<NetworkExchangeSink> exchanges;
  // The proof-of-work deadline's clock.
  std::shared_ptr<const Runtime::Clock> clock = Runtime::systemClock();

  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override;
  Runtime::Task<std::expected<TandryReply, TandryError>> sendOnce(const TandryCall& call) override;
  Runtime::Task<std::expected<TandryLines, TandryError>> stream(const TandryCall& call) override;
  Runtime::Task<std::expected<TandryReply, TandryError>> upload(const TandryCall& call,
                                                                const Progress& progress = nullptr);

  // The most bytes of an error answer's body that are read; the rest is never read.
  static constexpr std::size_t errorBodyLimit = 65536;

  // The error for an answer the call does not declare; reads at most 65,536 bytes of the data.
  static TandryError answerError(const std::string& op, int status, const std::map<std::string, std::string>& headers,
                                 std::string_view data);

  // The request of one attempt: URL, common headers, the call's headers, extra headers, auth,
  // "Accept", the DPoP proof and the body.
  Runtime::Task<std::expected<HTTPRequest, TandryError>> request(const TandryCall& call,
                                                                 const std::map<std::string, std::string>& extra);
  std::expected<URL, TandryError> url(const TandryCall& call) const;
  Runtime::Task<std::expected<void, TandryError>> authorize(HTTPRequest& request, const TandryCall& call);

 private:
  Runtime::Task<std::expected<TandryReply, TandryError>> attemptRetryingNonce(
      const TandryCall& call, const std::map<std::string, std::string>& extra);
  Runtime::Task<std::expected<TandryReply, TandryError>> attempt(const TandryCall& call,
                                                                 const std::map<std::string, std::string>& extra);
  Runtime::Task<std::expected<TandryLines, TandryError>> openStream(const TandryCall& call);
  Runtime::Task<std::expected<TandryLines, TandryError>> streamRepeatingNonce(TandryCall call);
  Runtime::Task<std::expected<TandryReply, TandryError>> uploadRepeatingNonce(TandryCall call, Progress progress);
  Runtime::Task<std::expected<TandryReply, TandryError>> uploadOnce(const TandryCall& call, const Progress& progress);
  Runtime::Task<std::expected<TandryReply, TandryError>> sendSolving(TandryCall call);
  bool retriesNonce(const TandryError& error);
  void keepNonce(const std::map<std::string, std::string>& headers);
  std::expected<TandryReply, TandryError> classify(const TandryCall& call, int status,
                                                   std::map<std::string, std::string> headers, std::string data) const;
  // The failure of an exchange in words a user can act on: whether the request may have taken
  // effect, how much of the answer came, which check refused the certificate. `seconds` is the
  // time limit that applied; `stream` tells that an opened stream's body failed.
  TandryError networkError(const TandryCall& call, const NetworkFailure& failure, double seconds,
                           bool stream = false) const;
  static TandryError networkError(const std::string& op, const std::string& place, const NetworkFailure& failure,
                                  double seconds, bool stream);
  // Where a request goes, as failures name it: the host of `base`.
  std::string place() const;
  // The seconds this attempt may take: the session's time-out, or what is left of the call's
  // deadline when that comes first.
  double secondsLeft(const TandryCall& call) const;
  static TandryError tooLarge(const TandryCall& call);
  // How much of an answer's body is read: a declared answer up to the call's limit (nothing of
  // one whose length says it is longer), any other only its first 64 KiB, which end the exchange.
  static HTTPBodyLimit answerLimit(const TandryCall& call);
};

}  // namespace Tandry
