#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// Standard Base64 with padding.
std::string base64Encoded(std::string_view bytes);
// base64url: "+" as "-", "/" as "_", no "=".
std::string base64URLEncoded(std::string_view bytes);
// Standard Base64 with padding to a multiple of four; absent for anything else.
std::optional<std::string> base64Decoded(std::string_view text);

// base64url read back: "-" and "_" mapped to "+" and "/", "=" added to a multiple of four, then
// standard decoding; absent when that fails (which differs from zero bytes).
std::optional<std::string> base64URLDecoded(std::string_view text);

}  // namespace Tandry
