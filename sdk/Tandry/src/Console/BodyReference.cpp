#include "Tandry/Console/BodyReference.hpp"

#include "Tandry/Text/ASCIICase.hpp"
#include "Tandry/Text/SHA256.hpp"

namespace Tandry {

std::optional<std::string> lowercasedHeader(std::string_view name, const std::map<std::string, std::string>& fields) {
  for (const auto& [field, value] : fields)
    if (equalsIgnoringCase(field, name)) return lowercased(value);
  return std::nullopt;
}

std::string hexString(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (auto byte : bytes) {
    auto value = static_cast<unsigned char>(byte);
    text += digits[value >> 4];
    text += digits[value & 0xF];
  }
  return text;
}

std::optional<StoredBody> storedBody(std::optional<std::string> body, const ConsoleStorageLimits& limits) {
  if (!body) return std::nullopt;
  if (body->empty()) return StoredBody{TDBodyRef::empty(), std::nullopt};
  auto size = static_cast<std::int64_t>(body->size());
  bool truncated = size > limits.bodyMaxBytes;
  if (truncated) {
    body->resize(static_cast<std::size_t>(limits.bodyMaxBytes));
    body->shrink_to_fit();
  }
  if (static_cast<std::int64_t>(body->size()) <= limits.inlineMaxBytes)
    return StoredBody{TDBodyRef{std::move(*body), std::nullopt, size, truncated}, std::nullopt};
  auto key = hexString(sha256(*body));
  TDBodyRef reference{std::nullopt, key, size, truncated};
  return StoredBody{std::move(reference), ConsoleBlob{std::move(key), std::move(*body)}};
}

}  // namespace Tandry
