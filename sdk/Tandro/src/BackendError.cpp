/*
 * Turns a failed request into one typed BackendError and answers questions about it. `from` splits
 * by status: zero or less becomes a network or transport case, and anything above goes on to
 * `answer` with the body as bytes. `answer` tries to decode the JSON envelope, then picks the case
 * from the HTTP status and the error code, with a server failure as the fallback. The accessors
 * switch on case_ and read payload_ with std::get, which throws on a mismatch, so the case and the
 * payload type have to agree.
 */
#include "Tandro/BackendError.hpp"

#include "BackendErrorEnvelope.hpp"
#include "Tandro/JSONDecoder.hpp"
#include "Tandro/Texts.hpp"

#include <boost/beast/http/status.hpp>

#include <cmath>
#include <limits>

namespace Tandro {
namespace {

// Whole seconds, rounded up; values beyond the range stay at its end.
std::int64_t ceilingSeconds(double seconds) {
  // 1.2 becomes 2 and -0.5 becomes 0.
  double up = std::ceil(seconds);
  // The bound is 2^63, because the largest int64 has no exact double. The negated comparison also
  // sends NaN here, since casting NaN or an out-of-range double to an integer is undefined.
  if (!(up < 9223372036854775808.0)) return std::numeric_limits<std::int64_t>::max();
  if (up < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(up);
}

// A string body is handed on as it is, without JSON quotes, so that `answer` can parse the text
// itself. Other values are written as compact JSON, and a missing body gives an empty string.
std::string bodyBytes(const std::optional<Tandry::JSONValue>& body) {
  if (!body) return {};
  if (auto text = body->stringValue()) return *text;
  auto json = body->json();
  if (!json) return {};
  // The replace handler swaps invalid UTF-8 for U+FFFD; the default handler would throw while an
  // error is being reported.
  return json->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// An unusable entry is skipped without losing the others. Whether the result is empty matters to
// `answer`, which uses it to recognise a validation failure.
std::vector<FieldError> BackendErrorEnvelope::fieldErrors() const {
  std::vector<FieldError> fields;
  if (!details) return fields;
  for (const auto& entry : *details) {
    auto object = entry.objectValue();
    if (!object) continue;
    auto field = object->find("field");
    auto message = object->find("message");
    // Both lookups must be checked before the iterators are dereferenced below.
    if (field == object->end() || message == object->end()) continue;
    if (!field->second.stringValue() || !message->second.stringValue()) continue;
    fields.push_back({*field->second.stringValue(), *message->second.stringValue()});
  }
  return fields;
}

std::string reasonPhrase(std::int64_t status) {
  // The range check comes before the cast, because a negative status would wrap to a large
  // unsigned number. Codes Boost does not know fall through to the class names: 599 gives "Server
  // Error", 1000 gives "Unknown Status".
  if (status >= 100 && status <= 999) {
    auto known = boost::beast::http::int_to_status(static_cast<unsigned>(status));
    if (known != boost::beast::http::status::unknown) return std::string(boost::beast::http::obsolete_reason(known));
  }
  if (status >= 100 && status < 200) return "Informational";
  if (status >= 200 && status < 300) return "Success";
  if (status >= 300 && status < 400) return "Redirected";
  if (status >= 400 && status < 500) return "Client Error";
  if (status >= 500 && status < 600) return "Server Error";
  return "Unknown Status";
}

BackendError BackendError::from(const Tandry::TandryError& error) {
  if (error.status <= 0) {
    TransportFailure failure(error.message);
    return error.code == "network_error" ? network(std::move(failure)) : transport(std::move(failure));
  }
  std::optional<std::int64_t> retryAfter;
  // Rounding up keeps a caller from retrying before the requested wait is over.
  if (error.retryAfter) retryAfter = ceilingSeconds(*error.retryAfter);
  return answer(error.status, bodyBytes(error.body), retryAfter, error.requestId);
}

BackendError BackendError::answer(std::int64_t status, std::string_view body, std::optional<std::int64_t> retryAfter,
                                  std::optional<std::string> requestId) {
  auto envelope = JSONDecoder::tandryDefault().decode<BackendErrorEnvelope>(body);
  // These defaults stand when the body does not decode. A 502 with an HTML page ends as a server
  // failure with code "unknown_error" and the standard reason phrase as its message.
  std::string code = "unknown_error";
  std::string message = reasonPhrase(status);
  std::vector<FieldError> fields;
  std::optional<ServerFailure> record;
  if (envelope) {
    code = envelope->error;
    if (envelope->errorDescription) message = *envelope->errorDescription;
    // The id inside the body wins over the one passed in.
    if (envelope->requestId) requestId = envelope->requestId;
    fields = envelope->fieldErrors();
    // The record takes the status argument, not the envelope's own status field. It is built from
    // copies, so moving `fields` later does not touch it.
    record = ServerFailure{
        code, status, message, requestId, envelope->details.value_or(std::vector<AnyCodableValue>{}), envelope->data};
  }
  switch (status) {
    case 400:
      // Either sign is enough: a 400 with another code but one usable field error is still a
      // validation failure.
      if (!fields.empty() || code == "validation_error")
        return validation(ValidationFailure{std::move(fields), requestId, record});
      break;
    case 429:
      // "unknown_error" is accepted so that a 429 with an undecodable body still counts as rate
      // limiting. A 429 with some other code ends as a server failure, which does not carry
      // retryAfter.
      if (code == "too_many_requests" || code == "rate_limited" || code == "unknown_error")
        return rateLimited(RateLimitInfo{retryAfter, requestId, record});
      break;
    case 401:
      if (code == "insufficient_user_authentication")
        return stepUpRequired(StepUpFailure{{}, std::nullopt, requestId, record});
      return unauthorized(AuthFailure{requestId, record});
    default:
      break;
  }
  // The record is preferred because it also holds the details and data of the body.
  if (record) return server(std::move(*record));
  return server(ServerFailure{code, status, message, requestId, {}, std::nullopt});
}

// Cases other than server report a fixed or default name. A 400 with field errors and the code
// "bad_input" reads "validation_error" here, while failure() still holds "bad_input".
std::string BackendError::code() const {
  switch (case_) {
    case Case::server:
      return std::get<ServerFailure>(payload_).code;
    case Case::validation:
      return "validation_error";
    case Case::rateLimited:
      return "rate_limited";
    case Case::unauthorized:
      return "unauthorized";
    case Case::stepUpRequired:
      return "insufficient_user_authentication";
    case Case::network:
      return std::get<TransportFailure>(payload_).code.value_or("network_error");
    case Case::transport:
      return std::get<TransportFailure>(payload_).code.value_or("transport_error");
    case Case::decode:
      return std::get<CodecFailure>(payload_).code.value_or("decoding_error");
    case Case::encode:
      return std::get<CodecFailure>(payload_).code.value_or("encoding_error");
    case Case::notConfigured:
      return "not_configured";
    case Case::mediaUnavailable:
      return "media_unavailable";
  }
  return {};
}

// The fixed numbers match the statuses under which `answer` picks these cases. The remaining cases
// have no HTTP status to report.
std::optional<std::int64_t> BackendError::statusCode() const {
  switch (case_) {
    case Case::server:
      return std::get<ServerFailure>(payload_).status;
    case Case::validation:
      return 400;
    case Case::rateLimited:
      return 429;
    case Case::unauthorized:
    case Case::stepUpRequired:
      return 401;
    default:
      return std::nullopt;
  }
}

std::optional<std::string> BackendError::requestId() const {
  switch (case_) {
    case Case::server:
      return std::get<ServerFailure>(payload_).requestId;
    case Case::validation:
      return std::get<ValidationFailure>(payload_).requestId;
    case Case::rateLimited:
      return std::get<RateLimitInfo>(payload_).requestId;
    case Case::unauthorized:
      return std::get<AuthFailure>(payload_).requestId;
    case Case::stepUpRequired:
      return std::get<StepUpFailure>(payload_).requestId;
    default:
      return std::nullopt;
  }
}

// Can be empty even after an HTTP answer: outside the server case, the record exists only if the
// body decoded.
std::optional<ServerFailure> BackendError::failure() const {
  switch (case_) {
    case Case::server:
      return std::get<ServerFailure>(payload_);
    case Case::validation:
      return std::get<ValidationFailure>(payload_).failure;
    case Case::rateLimited:
      return std::get<RateLimitInfo>(payload_).failure;
    case Case::unauthorized:
      return std::get<AuthFailure>(payload_).failure;
    case Case::stepUpRequired:
      return std::get<StepUpFailure>(payload_).failure;
    default:
      return std::nullopt;
  }
}

std::string BackendError::errorDescription() const {
  switch (case_) {
    case Case::server:
      return std::get<ServerFailure>(payload_).message;
    case Case::validation: {
      const auto& fields = std::get<ValidationFailure>(payload_).fields;
      if (fields.empty()) return std::string(Texts::validationFailed);
      std::string text(Texts::validationFailedWith);
      // The separator goes before every entry but the first, as in "name: too short; email:
      // invalid" after the prefix.
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += "; ";
        text += fields[i].field + ": " + fields[i].message;
      }
      return text;
    }
    case Case::rateLimited: {
      const auto& retry = std::get<RateLimitInfo>(payload_).retryAfter;
      if (!retry) return std::string(Texts::rateLimited);
      return std::string(Texts::rateLimitedRetryAfter) + std::to_string(*retry) + "s.";
    }
    case Case::unauthorized:
      return std::string(Texts::unauthorized);
    case Case::stepUpRequired: {
      const auto& values = std::get<StepUpFailure>(payload_).acrValues;
      if (values.empty()) return std::string(Texts::recentSignIn);
      std::string text(Texts::recentSignInWith);
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += " or ";
        text += values[i];
      }
      return text + ".";
    }
    case Case::network:
    case Case::transport:
      return std::get<TransportFailure>(payload_).message;
    case Case::decode:
      return std::string(Texts::decodingError) + std::get<CodecFailure>(payload_).message;
    case Case::encode:
      return std::string(Texts::encodingError) + std::get<CodecFailure>(payload_).message;
    case Case::notConfigured:
      return std::string(Texts::notConfigured);
    case Case::mediaUnavailable:
      return std::string(Texts::mediaUnavailable);
  }
  return {};
}

}  // namespace Tandro
