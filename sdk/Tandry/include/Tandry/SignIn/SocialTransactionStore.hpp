#pragma once

#include "Tandry/SignIn/SocialTransaction.hpp"

#include <optional>
#include <string>

namespace Tandry {

// Where a client keeps its social sign-ins under way. No operation fails: each failure becomes
// one of the answers.
class SocialTransactionStore {
 public:
  virtual ~SocialTransactionStore() = default;
  // Replaces any record of the same id, appended last; true when stored.
  virtual bool save(const SocialTransaction& transaction) = 0;
  // The newest fresh record of that scope and provider, taken out of the store.
  virtual std::optional<SocialTransaction> transaction(const std::string& scope, const std::string& provider) = 0;
  virtual void remove(const std::string& id) = 0;
};

}  // namespace Tandry
