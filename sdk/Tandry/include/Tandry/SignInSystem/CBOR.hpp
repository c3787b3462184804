#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The few CBOR items a passkey's attestation object is made of (RFC 8949, definite lengths).
namespace Tandry::CBOR {

// The head of an item of the major type (0 to 7) with the length or value.
std::string head(unsigned major, std::uint64_t value);
std::string bytes(std::string_view data);
std::string text(std::string_view data);
// A WebAuthn attestation object: the map of "fmt", "attStmt" (already CBOR; an empty map when
// empty) and "authData", its keys in CTAP2's canonical order.
std::string attestationObject(std::string_view format, std::string_view statement, std::string_view authenticatorData);
// The content of a byte string item that makes up the whole of `item`; absent for anything else.
std::optional<std::string> byteStringContent(std::string_view item);

}  // namespace Tandry::CBOR
