/*
 * Opens a backend answer as a stream of lines, either plainly or through the sealed send path, and
 * builds the errors that a stream can end with. Both paths need a transport that also implements
 * TandryStreaming. Requests opened here are marked as not idempotent.
 */
#include "Tandro/RequestAssembly.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "Tandro/Texts.hpp"

namespace Tandro {

BackendError TndBackendClient::streamFailed(const std::string& payload) {
  return BackendError::network(TransportFailure("stream_failed", std::string(Texts::streamFailed) + payload));
}

BackendError TndBackendClient::lineTooLong() {
  return BackendError::network(TransportFailure("line_too_long", std::string(Texts::streamLineTooLong)));
}

// Keeps the code and message of the underlying error, where the two builders above use fixed
// codes.
BackendError TndBackendClient::streamLost(const Tandry::TandryError& error) {
  return BackendError::network(TransportFailure(error.code, error.message));
}

TndBackendClient::Task<std::expected<Tandry::TandryLines, BackendError>> TndBackendClient::openLines(
    const TDRequest& request, const std::optional<TDEncryption>& encryption) const {
  // Casting a null transport also gives null, so this one check covers both a missing transport
  // and one that cannot stream.
  auto streaming = std::dynamic_pointer_cast<Tandry::TandryStreaming>(transport);
  if (!streaming)
    co_return std::unexpected(
        BackendError::transport(TransportFailure(unavailable.value_or(std::string(Texts::opensNoStreams)))));
  if (encryption) {
    const SendStep<Tandry::TandryLines> send =
        [streaming](const TransitRequest& attempt) -> Task<std::expected<Tandry::TandryLines, Tandry::TandryError>> {
      co_return co_await Tandry::Runtime::asCancelled(streaming->stream(attempt.call));
    };
    auto sent = co_await sealedSend(request, *encryption, false, true, send);
    if (!sent) co_return std::unexpected(sent.error());
    // Only the lines are handed on. The request is not needed to open anything, because
    // prepareSealed refuses response places when streaming.
    co_return std::move(sent->second);
  }
  auto path = TDPathSegment::pathText(request.path);
  if (!path) co_return std::unexpected(path.error());
  auto call =
      RequestAssembly::coreCall(request.method, *path, request.queryItems(), request.body, request.headers, false);
  if (!call) co_return std::unexpected(call.error());
  auto opened = co_await Tandry::Runtime::asCancelled(streaming->stream(*call));
  if (!opened) co_return std::unexpected(BackendError::from(opened.error()));
  co_return std::move(*opened);
}

}  // namespace Tandro
