/*
 * Holds the shared rules for storing choices and UUIDs, and the way into the JSON parser and
 * writer. `tagged` and `oneCase` are the two directions of one form: a name wrapped around a
 * payload, and its position looked up again.
 */
#include "RecordCodec.hpp"

#include "VezuveVor/base/JsonWriter.hpp"

namespace Corvane::RecordCodec {

namespace JR = VezuveVor::JsonReader;

Read<Case> oneCase(const Json& value, std::span<const std::string_view> names) {
  if (!value.is_object()) return std::unexpected(std::string("expected an object"));
  std::optional<Case> found;
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (it.key() != names[i]) continue;
      if (found) return std::unexpected(std::string(notOneKey));
      // The payload points into `value`, so a `Case` must not outlive the JSON it was read from.
      found = Case{i, &it.value()};
    }
  }
  if (!found) return std::unexpected(std::string(notOneKey));
  if (!found->payload->is_object()) return std::unexpected(JR::at(names[found->index], "expected an object"));
  return *found;
}

Json tagged(std::string_view name, Json payload) {
  Json object = Json::object();
  object[std::string(name)] = std::move(payload);
  return object;
}

Json unlabelled(Json value) { return tagged(only, std::move(value)); }

std::string uuidText(const VezuveVor::UUID& id) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < id.bytes.size(); ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which puts them at characters 8, 13, 18 and 23,
    // where `uuidFrom` expects them.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[id.bytes[i] >> 4];
    out += hex[id.bytes[i] & 0xF];
  }
  return out;
}

std::optional<VezuveVor::UUID> uuidFrom(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  VezuveVor::UUID id;
  std::size_t at = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int high = digit(text[i]);
    // Each round takes two digits, "3F" giving 3 * 16 + 15 = 63, and the extra step below skips
    // the second. The groups have even lengths, so a valid pair does not straddle a hyphen, and
    // the 32 digits fill 16 bytes exactly.
    const int low = i + 1 < 36 ? digit(text[i + 1]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    id.bytes[at++] = static_cast<std::uint8_t>(high * 16 + low);
    ++i;
  }
  return id;
}

Read<VezuveVor::UUID> uuid(const Json& object, std::string_view key) {
  VEZUVEVOR_TRY(text, JR::string(object, key));
  if (auto id = uuidFrom(text)) return *id;
  return std::unexpected(JR::at(key, "not a UUID"));
}

// Nesting is bounded by `depthLimit`, whichever record is being read.
Read<Json> parse(std::string_view bytes) { return JR::parse(bytes, depthLimit); }

Read<std::string> write(const Json& value) {
  return VezuveVor::JsonWriter::write(value, VezuveVor::JsonWriter::Layout::compact,
                                      VezuveVor::JsonWriter::Slashes::escaped);
}

}  // namespace Corvane::RecordCodec
