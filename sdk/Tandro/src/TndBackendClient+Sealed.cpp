/*
 * Prepares and sends backend requests whose chosen parts travel encrypted. prepareSealed checks
 * the configuration and the named places, then builds a plain call with the query and body held
 * beside it as JSON text. sealedBytes sends through sealedSend and opens the answer with the very
 * request that was sent. The binding info ties a call to its project, method and route.
 */
#include "Tandro/RequestAssembly.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "Tandro/Texts.hpp"
#include "Tandro/Transit/Segment.hpp"
#include "Tandro/Transit/Transit.hpp"

namespace Tandro {
namespace {

// The reason is joined to the operation with no separator, so the text passed as why has to bring
// its own.
BackendError unconfigured(const std::string& op, std::string_view why) {
  return BackendError::encode(CodecFailure("encryption_unconfigured", op + std::string(why)));
}

}  // namespace

// The signer is 32 bytes in unpadded base64url: 256 bits at 6 per character need 43 characters.
// Upper-case letters in the project id are refused.
bool TDTransitConfig::isWellFormed() const {
  if (projectID.size() != 36) return false;
  for (char c : projectID)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  if (signer.size() != 43) return false;
  auto key = Transit::decodeBase64URL(signer);
  return key && key->size() == 32;
}

// Literal segments stay in the template, while other segments become {} and their texts follow in
// path order. For example, the literal notes followed by the value 7 gives the template /notes/{}
// and then the value 7. Both ends must build the same bytes, so order and separators matter.
std::string TndBackendClient::bindingInfo(const std::string& projectID, const TDRequest& request) {
  std::string pathTemplate;
  std::vector<std::string> values;
  for (const auto& segment : request.path) {
    pathTemplate += "/";
    if (segment.kind == TDPathSegment::Kind::literal) {
      pathTemplate += segment.text;
    } else {
      pathTemplate += "{}";
      values.push_back(segment.text);
    }
  }
  if (pathTemplate.empty()) pathTemplate = "/";
  // The zero bytes are added as single characters because a zero inside a C string literal would
  // end it there. They keep neighbouring fields apart, so moving text from one field to the next
  // changes the result.
  std::string info = std::string("tandry-encryption") + '\0' + "1" + '\0' + projectID + '\0' +
                     std::string(request.method.rawValue()) + '\0' + pathTemplate;
  for (const auto& value : values) info += '\0' + value;
  return info;
}

// Header names are matched without regard to ASCII case. A call that has no such header is left
// without one.
void TndBackendClient::renewIdempotencyKey(Tandry::TandryCall& call) {
  for (auto& [name, value] : call.headers()) {
    std::string folded;
    for (char c : name) folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    if (folded == "idempotency-key") value = RequestAssembly::makeIdempotencyKey();
  }
}

std::expected<TransitCall, BackendError> TndBackendClient::prepareSealed(const TDRequest& request,
                                                                         const TDEncryption& encryption,
                                                                         bool idempotent, bool streaming) const {
  auto path = TDPathSegment::pathText(request.path);
  if (!path) return std::unexpected(path.error());
  // The operation text starts each configuration and place error below, which is why the path has
  // to be rendered first.
  const std::string op = std::string(request.method.rawValue()) + " " + *path;
  if (!transit) return std::unexpected(unconfigured(op, Texts::noTransitConfiguration));
  if (!transit->config.isWellFormed()) return std::unexpected(unconfigured(op, Texts::transitMalformed));
  bool placesFit = true;
  for (const auto& place : encryption.request) placesFit = placesFit && TransitCall::isRequestPlace(place);
  for (const auto& place : encryption.response) placesFit = placesFit && Transit::segments(place, "/response");
  if (!placesFit)
    return std::unexpected(BackendError::encode(CodecFailure(op + std::string(Texts::placesOutsideRoots))));
  // A stream's lines are handed to the caller as they arrive, with no step that opens them, so
  // encrypted response places are refused up front.
  if (streaming && !encryption.response.empty())
    return std::unexpected(BackendError::encode(CodecFailure(op + std::string(Texts::streamFramesNotOpened))));
  // Query and body are deliberately left out of this call; they are set on the TransitCall further
  // down and not in the plain request.
  auto bare = RequestAssembly::coreCall(request.method, *path, {}, std::nullopt, request.headers, idempotent);
  if (!bare) return std::unexpected(bare.error());
  TransitCall call{bindingInfo(transit->config.projectID, request),
                   encryption.request,
                   std::move(*bare),
                   std::nullopt,
                   std::nullopt,
                   transit->console};
  if (request.body) {
    auto text = JSONEncoder::tandryDefault().encode(*request.body);
    if (!text) return std::unexpected(BackendError::encode(CodecFailure(text.error().message)));
    call.body = std::move(*text);
  }
  if (request.query) {
    if (auto text = JSONEncoder::plain().encode(*request.query)) call.query = std::move(*text);
  }
  return call;
}

// An exception from sending is stored and turned into a BackendError after the handler, so callers
// get failures as values.
TndBackendClient::Task<std::expected<std::string, BackendError>> TndBackendClient::sealedBytes(
    const TDRequest& request, const TDEncryption& encryption, bool idempotent) const {
  if (!transport) co_return std::unexpected(BackendError::transport(TransportFailure(unavailable.value_or(""))));
  auto sender = transport;
  // The inner coroutine reads sender through this closure, so the closure must outlive each send;
  // as a local it lasts as long as this coroutine's frame.
  const SendStep<Tandry::TandryReply> send =
      [sender](const TransitRequest& attempt) -> Task<std::expected<Tandry::TandryReply, Tandry::TandryError>> {
    co_return co_await Tandry::Runtime::asCancelled(sender->send(attempt.call));
  };
  std::exception_ptr thrown;
  std::optional<std::expected<std::pair<TransitRequest, Tandry::TandryReply>, BackendError>> sent;
  try {
    sent.emplace(co_await sealedSend(request, encryption, idempotent, false, send));
  } catch (...) {
    thrown = std::current_exception();
  }
  if (thrown) co_return std::unexpected(sendingFailure(thrown));
  if (!*sent) co_return std::unexpected(sent->error());
  // The pair holds the request that was actually sent, and the answer must be opened with that
  // one.
  co_return (*sent)->first.open((*sent)->second.data, encryption.response);
}

}  // namespace Tandro
