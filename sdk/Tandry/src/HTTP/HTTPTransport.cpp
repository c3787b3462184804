#include "Tandry/HTTP/HTTPTransport.hpp"

#include "Tandry/Proof/ProofOfWork.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Text/ASCIICase.hpp"
#include "Tandry/Text/Texts.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <boost/beast/http/status.hpp>

#include <charconv>
#include <cstdio>
#include <cmath>

namespace Tandry {

using Runtime::Task;

namespace {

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

// A size in the units a reader counts in: "64 MiB", "1 GiB", else bytes.
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t mebi = std::size_t{1} << 20, gibi = std::size_t{1} << 30;
  if (bytes >= gibi && bytes % gibi == 0) return std::to_string(bytes / gibi) + " GiB";
  if (bytes >= mebi && bytes % mebi == 0) return std::to_string(bytes / mebi) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + std::string(Texts::bytesWord);
}

// "1 second", "60 seconds", "0.3 seconds".
std::string secondsText(double seconds) {
  seconds = std::max(0.0, seconds);
  const double whole = std::round(seconds);
  if (std::fabs(seconds - whole) < 0.05) {
    const auto count = static_cast<long long>(std::min(whole, 1e15));
    return std::to_string(count) + std::string(count == 1 ? Texts::secondWord : Texts::secondsWord);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::min(seconds, 1e15));
  return text + std::string(Texts::secondsWord);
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

std::string HTTPTransport::place() const { return base.host.empty() ? base.absoluteString() : base.host; }

TandryError HTTPTransport::networkError(const TandryCall& call, const NetworkFailure& failure, double seconds,
                                        bool stream) const {
  return networkError(call.op(), place(), failure, seconds, stream);
}

TandryError HTTPTransport::networkError(const std::string& op, const std::string& place,
                                        const NetworkFailure& failure, double seconds, bool stream) {
  std::string message = op;
  const std::string received = std::to_string(failure.received);
  if (!failure.requestSent) {
    message += std::string(Texts::didNotReach) + place + ": " + failure.description;
  } else if (failure.timedOut && failure.received == 0) {
    message += ": " + place + std::string(Texts::didNotAnswerWithin) + secondsText(seconds) +
               std::string(Texts::mayHaveTakenEffect);
  } else if (failure.timedOut) {
    message += std::string(stream ? Texts::quietFor : Texts::answerUnfinishedWithin) + secondsText(seconds) +
               std::string(Texts::afterBytes) + received + std::string(Texts::bytesClose) +
               std::string(Texts::mayHaveTakenEffect);
  } else if (failure.received == 0) {
    message += std::string(Texts::closedBeforeAnswer) + std::string(Texts::mayHaveTakenEffect);
  } else {
    message += std::string(Texts::cutOffAfter) + received + std::string(Texts::bytesWord) +
               std::string(Texts::mayHaveTakenEffect);
  }
  return TandryError{op, 0, "network_error", std::move(message), std::nullopt, std::nullopt, std::nullopt};
}

double HTTPTransport::secondsLeft(const TandryCall& call) const {
  double seconds = std::chrono::duration<double>(session->timeout()).count();
  if (call.deadline()) {
    double left = std::chrono::duration<double>(*call.deadline() - std::chrono::steady_clock::now()).count();
    seconds = std::min(seconds, left);
  }
  return seconds;
}

HTTPBodyLimit HTTPTransport::answerLimit(const TandryCall& call) {
  return [answers = call.answers(), most = call.bodyLimit()](const HTTPResponseHead& head) -> HTTPBodyCap {
    // An error needs no more than its first bytes; a declared answer must be known to end in time.
    if (!answers.contains(head.status)) return {errorBodyLimit, true};
    return {most, false};
  };
}

TandryError HTTPTransport::tooLarge(const TandryCall& call) {
  return TandryError{call.op(),
                     0,
                     "answer_too_large",
                     call.op() + std::string(Texts::answerLargerThan) + sizeText(call.bodyLimit()) +
                         std::string(Texts::mostThisCallReads) + std::string(Texts::mayHaveTakenEffect),
                     std::nullopt,
                     std::nullopt,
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
  const double seconds = secondsLeft(call);
  built->deadline = call.deadline();
  const HTTPBodyLimit limit = answerLimit(call);
  std::expected<FetchAnswer, NetworkFailure> answer;
  bool cut = false;
  if (fetch) {
    answer = co_await fetch(*built);
    if (answer && answer->head) {
      const std::size_t allowed = limit(*answer->head).most;
      if (answer->data.size() > allowed) {
        answer->data.resize(allowed);
        cut = true;
      }
    }
  } else {
    auto whole = co_await session->send(std::move(*built), watch, limit);
    if (whole) {
      cut = whole->cut;
      answer = FetchAnswer{std::move(whole->head), std::move(whole->data)};
    } else {
      answer = std::unexpected(whole.error());
    }
  }
  double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::optional<TDNetworkMetrics> metrics;
  if (watch) metrics = watch->collected.withLock([](auto& value) { return value; });
  if (!answer) {
    if (id)
      exchanges->ended(
          NetworkExchangeEnd{*id, std::nullopt, {}, std::nullopt, answer.error(), duration, std::nullopt, metrics});
    if (answer.error().cancelled || co_await Runtime::isCancelled()) throw Runtime::Cancelled();
    co_return std::unexpected(networkError(call, answer.error(), seconds));
  }
  std::map<std::string, std::string> headers;
  if (answer->head) headers = headerFields(*answer->head);
  std::optional<std::string> requestId;
  if (auto found = headers.find("x-request-id"); found != headers.end()) requestId = found->second;
  if (id) {
    // The record is lent the body rather than given a copy: an answer may be as large as the call's limit.
    NetworkExchangeEnd end{*id,     answer->head ? std::optional<int>(answer->head->status) : std::nullopt,
                           headers, std::move(answer->data), std::nullopt, duration, requestId, metrics};
    exchanges->ended(end);
    answer->data = std::move(*end.body);
  }
  if (!answer->head)
    co_return std::unexpected(TandryError{call.op(), 0, "network_error", call.op() + std::string(Texts::noHttpAnswer),
                                          std::nullopt, std::nullopt, std::nullopt});
  keepNonce(headers);
  if (cut && call.answers().contains(answer->head->status)) co_return std::unexpected(tooLarge(call));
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
