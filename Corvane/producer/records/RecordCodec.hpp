#pragma once

#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/base/UUID.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// How the Producer's records are stored: a value is an object of its fields; an optional field is
// left out when absent and read as absent when missing or null; unknown keys are ignored. A
// choice with payloads is an object with exactly one key, the case's name, whose value is an
// object of the payloads under their labels ("_0" for an unlabelled one, {} for none). UUIDs are
// written in upper case and read in either case. Files are compact with sorted keys and "/"
// written as "\/", so two saves of one value are the same bytes.
namespace Corvane::RecordCodec {

using Json = nlohmann::json;
template <class T>
using Read = std::expected<T, std::string>;

// The failure of a choice that holds other than one known case.
inline constexpr std::string_view notOneKey = "Invalid number of keys found, expected one.";
// The nesting that the Producer's files never exceed.
inline constexpr int depthLimit = 64;

// The one case of a choice: its position in `names` and its payload object.
struct Case {
  std::size_t index;
  const Json* payload;
};
// Keys that name no case are ignored; the payload must be an object.
Read<Case> oneCase(const Json& value, std::span<const std::string_view> names);
// {name: payload}
Json tagged(std::string_view name, Json payload);
// {"_0": value}
Json unlabelled(Json value);
// The "_0" of a payload object.
inline constexpr std::string_view only = "_0";

// Upper-case 8-4-4-4-12.
std::string uuidText(const VezuveVor::UUID& id);
// Either letter case; anything else is none.
std::optional<VezuveVor::UUID> uuidFrom(std::string_view text);
Read<VezuveVor::UUID> uuid(const Json& object, std::string_view key);

// A value read by T::fromJson from the member `key` (required), with the key in any failure.
template <class T>
Read<T> member(const Json& object, std::string_view key) {
  return VezuveVor::JsonReader::record<T>(object, key);
}

Read<Json> parse(std::string_view bytes);
Read<std::string> write(const Json& value);

}  // namespace Corvane::RecordCodec
