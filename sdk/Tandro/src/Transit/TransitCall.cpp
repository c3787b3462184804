/*
 * Seals the marked places of a request and opens those of its answer. TransitCall::seal makes a
 * request key, replaces marked values in the body and query JSON, and returns a TransitRequest
 * that holds the key, the console and its epoch. TransitRequest::open then uses the same key on
 * the response. Both gather sealed and plain pairs while walking the JSON and pass them to the
 * console once the walks have succeeded.
 */
#include "Tandro/Transit/TransitCall.hpp"

#include "Tandry/Text/ASCIICase.hpp"
#include "Tandro/TDRequest.hpp"
#include "Tandro/Texts.hpp"
#include "Tandro/Transit/RequestKey.hpp"
#include "Tandro/Transit/Segment.hpp"
#include "Tandro/Transit/Transit.hpp"
#include "Tandro/Transit/WireJSON.hpp"

namespace Tandro {
namespace {

using Told = TransitCall::Told;

// The marks' places under the root sealed in the JSON text; the text unread when none lies there.
std::expected<std::string, BackendError> sealUnder(const std::string& op, const std::string& root,
                                                   const std::vector<std::string>& marks, const std::string& bytes,
                                                   std::string_view key, std::vector<Told>* told) {
  std::vector<std::vector<Transit::Segment>> paths;
  // Marks outside this root are passed over here, so one list of marks can serve both body and
  // query.
  for (const auto& mark : marks)
    if (auto path = Transit::segments(mark, root)) paths.push_back(std::move(*path));
  // Returning the input itself keeps its bytes exactly, whereas a parsed and rewritten text could
  // differ in spacing and escapes.
  if (paths.empty()) return bytes;
  auto value = WireJSON::read(bytes);
  if (!value)
    return std::unexpected(BackendError::encode(CodecFailure(
        op + std::string(Texts::its) + root.substr(1) + std::string(Texts::noJSONToSealIn) + value.error().message)));
  // Called for a value found at the end of a path. The pointer it is given names the concrete
  // place and is bound into the seal, and the value is replaced by a JSON string.
  Transit::Leaf<BackendError> leaf = [&](const std::string& pointer,
                                         const WireJSON& found) -> std::expected<WireJSON, BackendError> {
    auto sealed = Transit::seal(key, pointer, found);
    if (!sealed) return std::unexpected(BackendError::encode(CodecFailure(op + ": " + sealed.error().message)));
    if (told) told->push_back({*sealed, found.written(), Transit::fieldName(pointer).value_or("")});
    return WireJSON::string(*sealed);
  };
  WireJSON current = std::move(*value);
  // Each walk starts from the result of the one before, so the seals of several marks add up in
  // one document.
  for (const auto& path : paths) {
    auto walked = Transit::walk<BackendError>(current, path, root, leaf);
    if (!walked) return std::unexpected(walked.error());
    current = std::move(*walked);
  }
  return current.written();
}

}  // namespace

// The trailing slash is needed: "/body/name" is a request place, while "/body" alone and
// "/response/name" are not.
bool TransitCall::isRequestPlace(std::string_view place) {
  return place.starts_with("/body/") || place.starts_with("/query/");
}

std::expected<TransitRequest, BackendError> TransitCall::seal(const std::string& kid, std::string_view key,
                                                              std::optional<std::string_view> ephemeral,
                                                              std::optional<std::string_view> symmetric) const {
  std::optional<std::uint64_t> epoch;
  // Read before any sealing, so the records carry the epoch in which the call began, even if the
  // console moves on meanwhile.
  if (console) epoch = console->consoleEpoch();
  auto requestKey = Transit::RequestKey::make(kid, key, info, ephemeral, symmetric);
  if (!requestKey)
    return std::unexpected(BackendError::encode(
        CodecFailure(bare.op() + std::string(Texts::requestKeyNotSealed) + requestKey.error().message)));
  const bool collect = console && console->keepsSealedValues();
  std::vector<Told> told;
  // Works on a copy, which leaves the bare call unchanged and lets it be sealed again under a new
  // key.
  Tandry::TandryCall call = bare;
  // Header names are case-insensitive but the map may hold another spelling, so old ones are
  // removed before the new header is set. Taking the iterator from erase keeps the loop valid.
  for (auto at = call.headers().begin(); at != call.headers().end();) {
    if (Tandry::lowercased(at->first) == "tandry-encryption")
      at = call.headers().erase(at);
    else
      ++at;
  }
  call.headers()["Tandry-Encryption"] = requestKey->header;
  if (body) {
    auto sealed = sealUnder(bare.op(), "/body", marks, *body, requestKey->key, collect ? &told : nullptr);
    if (!sealed) return std::unexpected(sealed.error());
    call.setBody(Tandry::TandryBody{Tandry::TandryBody::Kind::json, "application/json", std::move(*sealed)});
  }
  if (query) {
    auto sealed = sealUnder(bare.op(), "/query", marks, *query, requestKey->key, collect ? &told : nullptr);
    if (!sealed) return std::unexpected(sealed.error());
    call.query() = TDRequest::queryItems(*sealed);
  }
  // Records exist only when collect was true, which means the console is set and the epoch has a
  // value. Waiting until here means a failed query seal leaves no body records behind.
  for (const auto& record : told) console->keepSealed(record.sealed, record.plain, record.field, *epoch);
  return TransitRequest{std::move(call), requestKey->key, epoch, console};
}

// With no places or an empty answer the bytes come back unparsed, so such an answer need not be
// JSON.
std::expected<std::string, BackendError> TransitRequest::open(const std::string& bytes,
                                                              const std::vector<std::string>& places) const {
  if (places.empty() || bytes.empty()) return bytes;
  auto value = WireJSON::read(bytes);
  if (!value)
    return std::unexpected(
        BackendError::decode(CodecFailure(call.op() + std::string(Texts::answerNotJSON) + value.error().message)));
  std::vector<TransitCall::Told> told;
  Transit::Leaf<BackendError> leaf = [&](const std::string& pointer,
                                         const WireJSON& found) -> std::expected<WireJSON, BackendError> {
    auto text = found.stringValue();
    // A marked place must hold a sealed string; a plain value there fails the whole answer instead
    // of being passed on as if it had been sealed.
    if (!text || !text->starts_with("tdt1."))
      return std::unexpected(BackendError::decode(
          CodecFailure("field_not_encrypted", call.op() + ": " + pointer + std::string(Texts::cameAsPlain))));
    auto opened = Transit::open(key, pointer, *text);
    if (!opened)
      return std::unexpected(BackendError::decode(
          CodecFailure("field_unopenable",
                       call.op() + ": " + pointer + std::string(Texts::doesNotOpenWithKey) + opened.error().message)));
    told.push_back({*text, opened->written(), Transit::fieldName(pointer).value_or("")});
    return std::move(*opened);
  };
  WireJSON current = std::move(*value);
  for (const auto& place : places) {
    auto path = Transit::segments(place, "/response");
    // Places under "/body" or "/query" belong to the request and are skipped.
    if (!path) continue;
    auto walked = Transit::walk<BackendError>(current, *path, "/response", leaf);
    if (!walked) return std::unexpected(walked.error());
    current = std::move(*walked);
  }
  // The epoch is the one taken when the request was sealed, so both directions are recorded under
  // the same one.
  if (console && epoch)
    for (const auto& record : told) console->keepSealed(record.sealed, record.plain, record.field, *epoch);
  return current.written();
}

}  // namespace Tandro
