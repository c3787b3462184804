#pragma once

#include "Tandry/Text/Base64.hpp"

#include <string>

namespace Tandry::Testing {

// An access token whose payload names the user; `tag` makes tokens of one user differ.
inline std::string accessToken(const std::string& user, const std::string& tag) {
  return "h." + base64URLEncoded(R"({"sub":")" + user + R"(","t":")" + tag + R"("})") + ".s";
}

}  // namespace Tandry::Testing
