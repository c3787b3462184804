#include "Tandry/Console/ConsoleRecorder.hpp"

#include <openssl/sha.h>

#include <cstdio>

namespace Tandry {

namespace {

// Drops every exchange: recording is off.
class IdleExchanges final : public NetworkExchangeSink {
 public:
  long long currentEpoch() override { return 0; }
  void started(const NetworkExchangeStart&) override {}
  void ended(const NetworkExchangeEnd&) override {}
};

}  // namespace

ConsoleRecorder::ConsoleRecorder(std::string root, std::string host)
    : root_(std::move(root)), host_(std::move(host)), exchanges_(std::make_shared<IdleExchanges>()) {}

void ConsoleRecorder::setOwner(const std::optional<std::string>& userId) {
  std::optional<std::string> owner;
  if (userId) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(userId->data()), userId->size(), digest);
    std::string hex;
    char byte[3];
    for (auto value : digest) {
      std::snprintf(byte, sizeof byte, "%02x", value);
      hex += byte;
    }
    owner = std::move(hex);
  }
  owner_.withLock([&](auto& kept) { kept = std::move(owner); });
}

std::optional<std::string> ConsoleRecorder::owner() {
  return owner_.withLock([](const auto& kept) { return kept; });
}

void ConsoleRecorder::log(const std::string&, const std::string&) {
  // Nothing is kept while recording is off.
}

}  // namespace Tandry
