#pragma once

#include "Tandro/TndBackendClient.hpp"

#include <memory>

namespace Tandro {

// What a generated backend root (and each namespace below it) is: the holder of its backend's
// client, with every operation of the client callable on the root itself. Each member forwards
// unchanged: the same arguments, the same result, the same failure. Name a root before awaiting
// one of its calls (`const TDBackend root{client}; co_await root.call(route)`): g++ 12 destroys an
// aggregate temporary of an awaited expression twice, letting go of the client once too often.
struct TDBackend {
  std::shared_ptr<const TndBackendClient> _td;

  template <class R>
  requires TDEndpoint<R> || TDVoidEndpoint<R>
  auto call(const R& route) const -> decltype(std::declval<const TndBackendClient&>().call(route)) {
    auto client = _td;
    co_return co_await client->call(route);
  }
  template <TDSseEndpoint R>
  auto stream(const R& route) const -> decltype(std::declval<const TndBackendClient&>().stream(route)) {
    auto client = _td;
    co_return co_await client->stream(route);
  }
  template <TDUploadEndpoint R>
  auto call(const R& route, const TDFileSource& file, const TndBackendClient::UploadProgress& onProgress) const
      -> decltype(std::declval<const TndBackendClient&>().call(route, file, onProgress)) {
    auto client = _td;
    co_return co_await client->call(route, file, onProgress);
  }
  template <TDGateway G>
  auto join(const G& gateway, bool history) const
      -> decltype(std::declval<const TndBackendClient&>().join(gateway, history)) {
    auto client = _td;
    G value = gateway;
    co_return co_await client->join(value, history);
  }
  template <class T, class B>
  TndBackendClient::Task<std::expected<T, BackendError>> call(const std::string& path, const B& body, TDMethod method,
                                                              const TndBackendClient::Headers& headers) const {
    auto client = _td;
    co_return co_await client->template call<T>(path, body, method, headers);
  }
  template <class T>
  TndBackendClient::Task<std::expected<T, BackendError>> call(const std::string& path, TDMethod method,
                                                              const TndBackendClient::Headers& headers) const {
    auto client = _td;
    co_return co_await client->template call<T>(path, method, headers);
  }
};

}  // namespace Tandro
