#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Secure/SecureItemOperation.hpp"
#include "Tandry/Secure/SecureItemStore.hpp"

#include <functional>
#include <vector>

namespace Tandry {

// A store in front of another that records every operation and lets a test fail chosen ones with
// a status, or act before one runs (another process adding the same item, say). The interceptor
// runs without any lock held, so it may use the stores itself.
class InterceptingSecureStore final : public SecureItemStore {
 public:
  struct Call {
    SecureItemOperation operation;
    SecureItemQuery query;
    friend bool operator==(const Call&, const Call&) = default;
  };
  // Answers a status to fail the operation with, or nothing to let it run.
  using Interceptor = std::function<std::optional<std::int32_t>(SecureItemOperation, const SecureItemQuery&)>;

  explicit InterceptingSecureStore(std::shared_ptr<SecureItemStore> inner);

  void intercept(Interceptor interceptor);
  // Fails every operation of this kind (on any item) with the status from now on.
  void fail(SecureItemOperation operation, std::int32_t status);
  std::vector<Call> calls();
  void forgetCalls();

  SecureItemFetch fetch(const SecureItemQuery& query) override;
  std::int32_t add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override;
  std::int32_t update(const SecureItemQuery& query, std::string_view data, std::string_view accessible) override;
  std::int32_t remove(const SecureItemQuery& query) override;

 private:
  std::optional<std::int32_t> before(SecureItemOperation operation, const SecureItemQuery& query);

  std::shared_ptr<SecureItemStore> inner_;
  Locked<Interceptor> interceptor_;
  Locked<std::vector<Call>> calls_;
};

}  // namespace Tandry
