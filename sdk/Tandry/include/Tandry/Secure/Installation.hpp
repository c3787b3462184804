#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Secure/SecretStore.hpp"

#include <memory>
#include <optional>
#include <string>

namespace Tandry {

// The identity of this installation, tied to no user: a random secret kept in the secure store
// and a short public id derived from it. Resolved once, on first use; when the store cannot be
// used the identity lives in this process's memory only.
class Installation {
 public:
  enum class Origin { made, kept, temporary };

  explicit Installation(std::shared_ptr<const SecretStore> store,
                        std::shared_ptr<Runtime::RandomSource> random = Runtime::systemRandom());
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  std::string id();
  std::string secret();
  Origin origin();

  // 43 characters of base64url: the secret's form.
  static bool isUsableSecret(std::string_view text);
  // The first 16 bytes of the SHA-256 of the secret's text, in base64url.
  static std::string idOf(std::string_view secret);

 private:
  struct Identity {
    std::string secret;
    std::string id;
    Origin origin;
  };
  Identity resolved();
  Identity resolve();
  std::string newSecret();

  std::shared_ptr<const SecretStore> store_;
  std::shared_ptr<Runtime::RandomSource> random_;
  Locked<std::optional<Identity>> held_;
};

}  // namespace Tandry
