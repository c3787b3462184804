/*
 * Ends a call whose route has encrypted fields in a failure, with nothing sent. The first cause
 * that holds is the one reported: no transport, then a path that pathText refuses, then
 * encryption_unconfigured.
 */
#include "Tandro/TndBackendClient.hpp"

#include "Tandro/Texts.hpp"

namespace Tandro {

TndBackendClient::Task<std::expected<std::string, BackendError>> TndBackendClient::sealedBytes(const TDRequest& request,
                                                                                               const TDEncryption&,
                                                                                               bool) const {
  if (!transport) co_return std::unexpected(BackendError::transport(TransportFailure(unavailable.value_or(""))));
  auto path = TDPathSegment::pathText(request.path);
  if (!path) co_return std::unexpected(path.error());
  // The message names the route, so the path has to be readable before this point.
  std::string op = std::string(request.method.rawValue()) + " " + *path;
  co_return std::unexpected(
      BackendError::encode(CodecFailure("encryption_unconfigured", op + std::string(Texts::noTransitConfiguration))));
}

}  // namespace Tandro
