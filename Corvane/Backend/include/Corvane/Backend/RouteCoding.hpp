#pragma once

#include "Tandro/JSONEncoder.hpp"
#include "Tandro/TndBackendClient.hpp"
#include "Tandry/Text/JSONError.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

// What generated routes are built from: request records written as declared, enumerations read
// from their wire texts, and one call of the module client per operation.
namespace Corvane::Backend {

// A request record as one JSON object keyed by its field names exactly as declared (the module
// encoder's snake_case conversion never touches them); an empty optional is left out, so no null is
// ever written. Values go through the encoder itself, so nested request records do the same.
template <class R>
std::expected<nlohmann::json, Tandry::JSONError> writeAsDeclared(const R& record, const Tandro::JSONEncoder& encoder) {
  nlohmann::json object = nlohmann::json::object();
  std::optional<Tandry::JSONError> failure;
  std::apply(
      [&](const auto&... fields) {
        (
            [&](const auto& field) {
              if (failure) return;
              const auto& value = record.*(field.member);
              if constexpr (Tandro::IsOptional<std::remove_cvref_t<decltype(value)>>::value) {
                if (!value) return;
              }
              auto written = encoder.tree(value);
              if (!written) {
                failure = Tandry::JSONError{std::string(field.name) + ": " + written.error().message};
                return;
              }
              object[std::string(field.name)] = std::move(*written);
            }(fields),
            ...);
      },
      R::wireFields());
  if (failure) return std::unexpected(std::move(*failure));
  return object;
}

// Refuses a value that is none of an enumeration's wire texts (thrown, as JSON readers fail).
[[noreturn]] void notACase(const nlohmann::json& json, std::string_view enumeration);

// The case whose wire text the JSON string is; anything else is refused.
template <class E, std::size_t N>
E readEnumeration(const nlohmann::json& json, const E (&cases)[N], std::string_view enumeration) {
  if (json.is_string())
    for (E value : cases)
      if (rawValue(value) == json.get_ref<const std::string&>()) return value;
  notACase(json, enumeration);
}

// The refusal of a path parameter that holds "/" or "\": an id of this backend is one segment,
// never a path, even percent-encoded. None when every parameter is free of them.
std::optional<Tandro::BackendError> separatorInParameter(const Tandro::TDRequest& request);

// One operation: the endpoint value sent through the module client, its answer or the route's
// error unchanged. The client and the endpoint live in the call's own frame, so nothing the caller
// made has to outlive it.
template <class R>
auto runRoute(std::shared_ptr<const Tandro::TndBackendClient> client, R route) -> decltype(client->call(route)) {
  if (auto refused = separatorInParameter(route.tdRequest()))
    co_return std::unexpected(typename R::Failure(std::move(*refused)));
  co_return co_await client->call(route);
}

}  // namespace Corvane::Backend
