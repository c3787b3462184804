#pragma once

#include "Tandro/AuthFailure.hpp"
#include "Tandro/CodecFailure.hpp"
#include "Tandro/RateLimitInfo.hpp"
#include "Tandro/ServerFailure.hpp"
#include "Tandro/StepUpFailure.hpp"
#include "Tandro/TransportFailure.hpp"
#include "Tandro/ValidationFailure.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Tandro {

// Every failure the backend module client reports: its case says what kind it was, its record
// what the service said.
class BackendError {
 public:
  enum class Case {
    server,
    validation,
    rateLimited,
    unauthorized,
    stepUpRequired,
    network,
    transport,
    decode,
    encode,
    notConfigured,
    mediaUnavailable
  };

  static BackendError server(ServerFailure failure) { return {Case::server, std::move(failure)}; }
  static BackendError validation(ValidationFailure failure) { return {Case::validation, std::move(failure)}; }
  static BackendError rateLimited(RateLimitInfo info) { return {Case::rateLimited, std::move(info)}; }
  static BackendError unauthorized(AuthFailure failure) { return {Case::unauthorized, std::move(failure)}; }
  static BackendError stepUpRequired(StepUpFailure failure) { return {Case::stepUpRequired, std::move(failure)}; }
  static BackendError network(TransportFailure failure) { return {Case::network, std::move(failure)}; }
  static BackendError transport(TransportFailure failure) { return {Case::transport, std::move(failure)}; }
  static BackendError decode(CodecFailure failure) { return {Case::decode, std::move(failure)}; }
  static BackendError encode(CodecFailure failure) { return {Case::encode, std::move(failure)}; }
  static BackendError notConfigured() { return {Case::notConfigured, std::monostate{}}; }
  static BackendError mediaUnavailable() { return {Case::mediaUnavailable, std::monostate{}}; }

  // A failed call of the core library: no answer gives network or transport, an answer the
  // mapping of its status and body.
  static BackendError from(const Tandry::TandryError& error);
  // An error answer: status, body bytes, retry delay in whole seconds, the core's request id.
  static BackendError answer(std::int64_t status, std::string_view body, std::optional<std::int64_t> retryAfter,
                             std::optional<std::string> requestId);

  Case kind() const { return case_; }
  // The payload of the case, or nullptr.
  template <class R>
  const R* payload() const {
    return std::get_if<R>(&payload_);
  }

  std::string code() const;
  std::optional<std::int64_t> statusCode() const;
  std::optional<std::string> requestId() const;
  std::optional<ServerFailure> failure() const;
  // The user-facing text; never empty of meaning, never absent.
  std::string errorDescription() const;

  friend bool operator==(const BackendError&, const BackendError&) = default;

 private:
  using Payload = std::variant<ServerFailure, ValidationFailure, RateLimitInfo, AuthFailure, StepUpFailure,
                               TransportFailure, CodecFailure, std::monostate>;
  BackendError(Case c, Payload p) : case_(c), payload_(std::move(p)) {}
  Case case_;
  Payload payload_;
};

// The standard reason phrase of an HTTP status ("Bad Request"); a class phrase for unknown ones.
std::string reasonPhrase(std::int64_t status);

}  // namespace Tandro
