#include "Tandry/HTTP/HTTPTransport.hpp"

#include "Tandry/Proof/ProofOfWork.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <boost/beast/http/status.hpp>

#include <charconv>
#include <cmath>

namespace Tandry {

using Runtime::Task;

namespace {

constexpr std::size_t errorBodyLimit = 65536;
// Passed by name: g++ 12 mishandles temporaries bound to a coroutine's reference parameters.
const std::map<std::string, std::string> noExtraHeaders;

std::optional<double> positiveFinite(const JSONValue* value) {
  if (!value || !value->numberValue()) return std::nullopt;
  double number = *value->numberValue();
  if (!std::isfinite(number) || number <= 0) return std::nullopt;
  return number;
}

std::optional<double> headerSeconds(const std::map<std::string, std::string>& headers) {
  auto found = headers.find("retry-after");
  if (found == headers.end()) return std::nullopt;
  const std::string& text = found->second;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
    return std::nullopt;
  return value;
}

std::string reasonPhrase(int status) {
  auto phrase = boost::beast::http::obsolete_reason(boost::beast::http::int_to_status(static_cast<unsigned>(status)));
  return phrase == "<unknown-status>" ? "unknown status" : lowercased(std::string_view(phrase.data(), phrase.size()));
}

}  // namespace

HTTPTransport::HTTPTransport(URL base, Credentials credentials, bool solveProofOfWork, Proof proof, Common common,
                             Observer observer, ResourceProof resourceProof, std::shared_ptr<HTTPSession> session)
    : base(std::move(base)),
      credentials(std::move(credentials)),
      session(session ? std::move(session) : HTTPSession::defaultSession()),
      solveProofOfWork(solveProofOfWork),
      proof(std::move(proof)),
      common(std::move(common)),
      observer(std::move(observer)),
      resourceProof(std::move(resourceProof)) {}

TandryError HTTPTransport::answerError(const std::string& op, int status,
                                       const std::map<std::string, std::string>& headers, std::string_view data) {
  data = data.substr(0, errorBodyLimit);
  std::optional<JSONValue> body;
  if (!data.empty()) {
    auto decoded = TandryJSON::decode<JSONValue>(data);
    body = decoded ? *decoded : JSONValue::string(decodedUTF8(data));
  }
  std::optional<std::string> code, message, requestId;
  std::optional<double> retryAfter;
  if (body && body->objectValue() && !body->objectValue()->empty()) {
    if (const auto* error = body->member("error"); error && error->stringValue()) {
      code = *error->stringValue();
      if (const auto* description = body->member("error_description"); description && description->stringValue())
        message = *description->stringValue();
      if (const auto* id = body->member("request_id"); id && id->stringValue()) requestId = *id->stringValue();
      retryAfter = positiveFinite(body->member("retry_after"));
    }
  }
  if (!retryAfter) retryAfter = headerSeconds(headers);
  bool redirect = status >= 300 && status <= 399;
  if (!code) code = redirect ? "undeclared_redirect" : "http_" + std::to_string(status);
  if (!message) {
    if (redirect)
      message = op + std::string(Texts::serverRedirected) + std::to_string(status) + std::string(Texts::notFollowed);
    else
      message = op + ": " + std::to_string(status) + " " + reasonPhrase(status);
  }
  if (!requestId) {
    if (auto found = headers.find("x-request-id"); found != headers.end()) requestId = found->second;
  }
  return TandryError{op,         status,         std::move(*code), std::move(*message), std::move(requestId),
                     retryAfter, std::move(body)};
}

std::expected<TandryReply, TandryError> HTTPTransport::classify(const TandryCall& call, int status,
                                                                std::map<std::string, std::string> headers,
                                                                std::string data) const {
  if (call.answers().contains(status)) return TandryReply{status, std::move(headers), std::move(data)};
  if (status >= 200 && status <= 299) return std::unexpected(TandryError::undeclared(call.op(), status));
  return std::unexpected(answerError(call.op(), status, headers, data));
}

TandryError HTTPTransport::networkError(const TandryCall& call, const NetworkFailure& failure) const {
  std::string place = base.host.empty() ? base.absoluteString() : base.host;
  return TandryError{call.op(),       0,
                     "network_error", call.op() + std::string(Texts::didNotReach) + place + ": " + failure.description,
                     std::nullopt,    std::nullopt,
                     std::nullopt};
}

void HTTPTransport::keepNonce(const std::map<std::string, std::string>& headers) {
  auto found = headers.find("dpop-nonce");
  if (found == headers.end() || found->second.empty()) return;
  nonce.withLock([&](auto& value) { value = found->second; });
}

bool HTTPTransport::retriesNonce(const TandryError& error) {
  if (error.code != "use_dpop_nonce" || (!proof && !resourceProof)) return false;
  return nonce.withLock([](auto& value) { return value.has_value(); });
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::attempt(const TandryCall& call,
                                                                     const std::map<std::string, std::string>& extra) {
  std::optional<long long> epoch;
  if (exchanges) epoch = exchanges->currentEpoch();
  auto built = co_await request(call, extra);
  if (!built) co_return std::unexpected(built.error());
  if (observer) observer(*built);
  std::optional<std::string> id;
  if (exchanges) {
    id = Runtime::systemRandom()->uuid();
    exchanges->started(NetworkExchangeStart{*id, built->method.empty() ? "GET" : built->method, built->url,
                                            built->headers.map(), built->body, TDNetworkTaskKind::data,
                                            clock->wallNow(), epoch});
  }
  auto watch = exchanges ? std::make_shared<TaskWatch>(nullptr) : nullptr;
  auto started = std::chrono::steady_clock::now();
  std::expected<FetchAnswer, NetworkFailure> answer;
  if (fetch) {
    answer = co_await fetch(*built);
  } else {
    auto whole = co_await session->send(*built, watch);
    if (whole)
      answer = FetchAnswer{std::move(whole->head), std::move(whole->data)};
    else
      answer = std::unexpected(whole.error());
  }
  double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::optional<TDNetworkMetrics> metrics;
  if (watch) metrics = watch->collected.withLock([](auto& value) { return value; });
  if (!answer) {
    if (id)
      exchanges->ended(
          NetworkExchangeEnd{*id, std::nullopt, {}, std::nullopt, answer.error(), duration, std::nullopt, metrics});
    if (answer.error().cancelled || co_await Runtime::isCancelled()) throw Runtime::Cancelled();
    co_return std::unexpected(networkError(call, answer.error()));
  }
  std::map<std::string, std::string> headers;
  if (answer->head) headers = headerFields(*answer->head);
  std::optional<std::string> requestId;
  if (auto found = headers.find("x-request-id"); found != headers.end()) requestId = found->second;
  if (id)
    exchanges->ended(NetworkExchangeEnd{*id, answer->head ? std::optional<int>(answer->head->status) : std::nullopt,
                                        headers, answer->data, std::nullopt, duration, requestId, metrics});
  if (!answer->head)
    co_return std::unexpected(TandryError{call.op(), 0, "network_error", call.op() + std::string(Texts::noHttpAnswer),
                                          std::nullopt, std::nullopt, std::nullopt});
  keepNonce(headers);
  co_return classify(call, answer->head->status, std::move(headers), std::move(answer->data));
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::attemptRetryingNonce(
    const TandryCall& call, const std::map<std::string, std::string>& extra) {
  auto reply = co_await attempt(call, extra);
  if (!reply && retriesNonce(reply.error())) reply = co_await attempt(call, extra);
  co_return reply;
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::sendSolving(TandryCall call) {
  auto reply = co_await attemptRetryingNonce(call, noExtraHeaders);
  if (reply || reply.error().status != 403 || !solveProofOfWork) co_return reply;
  auto challenge = ProofOfWork::challenge(reply.error().body);
  if (!challenge) co_return reply;
  auto solved = co_await ProofOfWork::solve(*challenge, ProofOfWork::transportBudget, *clock);
  if (!solved) {
    const auto& refused = reply.error();
    co_return std::unexpected(TandryError{call.op(), 403, "pow_unsolved",
                                          call.op() + ": " + solved.error().description(), refused.requestId,
                                          std::nullopt, refused.body});
  }
  co_return co_await attemptRetryingNonce(call, *solved);
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::send(const TandryCall& call) {
  return Runtime::asCancelled(sendSolving(call));
}

Task<std::expected<TandryReply, TandryError>> HTTPTransport::sendOnce(const TandryCall& call) {
  return Runtime::asCancelled(sendSolving(call));
}

}  // namespace Tandry
