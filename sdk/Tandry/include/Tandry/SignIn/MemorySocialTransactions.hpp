#pragma once

#include "Tandry/SignIn/SocialTransactionStore.hpp"

#include <functional>
#include <mutex>
#include <vector>

namespace Tandry {

// The social sign-ins under way of one client, lost with it. A stale record is never handed out;
// it stays until a save or remove of its id.
class MemorySocialTransactions final : public SocialTransactionStore {
 public:
  explicit MemorySocialTransactions(std::function<Date()> now);

  bool save(const SocialTransaction& transaction) override;
  std::optional<SocialTransaction> transaction(const std::string& scope, const std::string& provider) override;
  void remove(const std::string& id) override;

 private:
  std::function<Date()> now_;
  std::mutex lock_;
  std::vector<SocialTransaction> held_;
};

}  // namespace Tandry
