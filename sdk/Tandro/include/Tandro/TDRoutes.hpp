#pragma once

#include "Tandro/BackendError.hpp"
#include "Tandro/TDEncryption.hpp"
#include "Tandro/TDRequest.hpp"

#include <concepts>
#include <optional>

namespace Tandro {

// A route's own failure type: an error made from a backend failure. Generated failures pick their
// declared case for "conflict", "forbidden" or "not_found" and keep every other error in their
// catch-all case.
template <class F>
concept GeneratedFailure = std::constructible_from<F, BackendError>;

template <class R>
concept TDRoute = requires(const R& route) {
  typename R::Failure;
  requires GeneratedFailure<typename R::Failure>;
  { route.tdRequest() } -> std::convertible_to<TDRequest>;
};

// A route whose answer is a JSON body of type Response.
template <class R>
concept TDEndpoint = TDRoute<R> && requires {
  typename R::Response;
};

// A route whose answer body is ignored (it declares no Response).
template <class R>
concept TDVoidEndpoint = TDRoute<R> && !requires {
  typename R::Response;
}
&&!requires { typename R::Element; };

// A route that answers with server-sent events of type Element.
template <class R>
concept TDSseEndpoint = TDRoute<R> && requires {
  typename R::Element;
};

// A route that uploads a file; its own request travels inside the upload.
template <class R>
concept TDUploadEndpoint = requires(const R& route) {
  typename R::Failure;
  typename R::Response;
  requires GeneratedFailure<typename R::Failure>;
  { route.authorizeRequest() } -> std::convertible_to<TDRequest>;
};

// Whether the route may be repeated safely (default false).
template <class R>
bool routeIdempotent(const R& route) {
  if constexpr (requires { route.idempotent(); })
    return route.idempotent();
  else
    return false;
}

// The route's sealed places (default none).
template <class R>
std::optional<TDEncryption> routeEncryption(const R& route) {
  if constexpr (requires { route.encryption(); })
    return route.encryption();
  else
    return std::nullopt;
}

}  // namespace Tandro
