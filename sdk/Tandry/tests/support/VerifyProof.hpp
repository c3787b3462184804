#pragma once
// What the outside checker (backend/verify_dpop.py, on python3's cryptography) says of a device
// proof: "ok" or the first problem it finds; empty when python3 or cryptography is missing.
#include <cstdio>
#include <string>

#ifndef TANDRY_VERIFY_DPOP
#error "TANDRY_VERIFY_DPOP names tests/backend/verify_dpop.py"
#endif

namespace Tandry::Testing {

inline std::string verified(const std::string& proof, const std::string& method, const std::string& htu,
                            const std::string& token = "", const std::string& nonce = "") {
  auto quoted = [](const std::string& text) { return "'" + text + "'"; };
  std::string command = std::string("python3 ") + TANDRY_VERIFY_DPOP + " " + quoted(proof) + " " + method + " " +
                        quoted(htu) + " " + quoted(token) + " " + quoted(nonce) + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char line[512] = {};
  std::string out = std::fgets(line, sizeof line, pipe) ? line : "";
  pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace Tandry::Testing
