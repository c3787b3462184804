/*
 * Builds the core call for a backend request from method, path, query, body and headers. Requests
 * other than GET also get an idempotency key, made from the time and a random identifier, unless
 * the caller brought one.
 */
#include "Tandro/RequestAssembly.hpp"

#include "Tandro/JSONEncoder.hpp"
#include "Tandro/TDWireValue.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/RandomSource.hpp"

#include <cmath>

namespace Tandro::RequestAssembly {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The key is "idmp_", twelve hex digits of milliseconds and up to twenty characters of the
// identifier. A time of 1000 seconds is 1000000 milliseconds and gives "0000000f4240".
std::string makeIdempotencyKey(Tandry::Date now, std::string_view uuid) {
  static constexpr char digits[] = "0123456789abcdef";
  double millis = std::trunc(now.secondsSince1970 * 1000.0);
  // Before 1970 or beyond the range the time digits are zero or the largest value.
  std::uint64_t stamp = 0;
  // Converting a double outside the integer's range is undefined, so the bounds are tested first.
  // A time that is not a number fails both tests and leaves zero.
  if (millis >= 18446744073709551616.0)
    stamp = ~std::uint64_t{0};
  else if (millis > 0)
    stamp = static_cast<std::uint64_t>(millis);
  std::string key = "idmp_";
  // Writes the low 48 bits, highest byte first, so that within that range later times sort after
  // earlier ones.
  for (int shift = 40; shift >= 0; shift -= 8) {
    auto byte = static_cast<unsigned>((stamp >> shift) & 0xff);
    key.push_back(digits[byte >> 4]);
    key.push_back(digits[byte & 15]);
  }
  std::size_t taken = 0;
  for (char c : uuid) {
    if (c == '-') continue;
    // Dashes are skipped before counting, so they take none of the twenty places.
    if (taken++ == 20) break;
    key.push_back(lower(c));
  }
  return key;
}

std::string makeIdempotencyKey() {
  return makeIdempotencyKey(Tandry::Runtime::systemClock()->wallNow(), Tandry::Runtime::systemRandom()->uuid());
}

// Declares each status from 200 to 299 as raw. The table is built once and shared by reference.
const Tandry::TandryCall::Answers& declaredAnswers() {
  static const Tandry::TandryCall::Answers answers = [] {
    Tandry::TandryCall::Answers made;
    for (int status = 200; status <= 299; ++status) made[status] = Tandry::TandryAnswerKind::raw;
    return made;
  }();
  return answers;
}

std::map<std::string, std::string> withIdempotencyKey(TDMethod method, std::map<std::string, std::string> headers) {
  if (method == TDMethod::get) return headers;
  for (const auto& [name, value] : headers) {
    std::string folded;
    for (char c : name) folded.push_back(lower(c));
    // Header names compare without regard to ASCII case, so a caller's "idempotency-key" is kept
    // and no second one is added.
    if (folded == "idempotency-key") return headers;
  }
  // Each call makes a new key; to repeat a request under the same key, the caller must pass it in
  // the headers.
  headers["Idempotency-Key"] = makeIdempotencyKey();
  return headers;
}

std::expected<Tandry::TandryCall, BackendError> coreCall(TDMethod method, const std::string& path,
                                                         std::vector<Tandry::QueryItem> query,
                                                         const std::optional<TDWireValue>& body,
                                                         std::map<std::string, std::string> headers, bool idempotent) {
  std::string methodText(method.rawValue());
  // A GET is never marked idempotent here, whatever the caller passes, just as it gets no key
  // below.
  Tandry::TandryCall call(methodText + " " + path, methodText, path, {{"userJWT"}, {}}, declaredAnswers(),
                          idempotent && method != TDMethod::get);
  call.query() = std::move(query);
  // Every answer is read as JSON, so the JSON limit holds although the answers are declared raw.
  call.setBodyLimit(Tandry::TandryCall::jsonBodyLimit);
  if (body) {
    auto text = JSONEncoder::tandryDefault().encode(*body);
    // Encoding the body is the only step here that returns an error; without a body the call is
    // built with none set.
    if (!text) return std::unexpected(BackendError::encode(CodecFailure(text.error().message)));
    call.setBody(Tandry::TandryBody{Tandry::TandryBody::Kind::json, "application/json", std::move(*text)});
  }
  call.headers() = withIdempotencyKey(method, std::move(headers));
  return call;
}

}  // namespace Tandro::RequestAssembly
