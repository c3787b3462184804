#include "Tandry/Secure/InterceptingSecureStore.hpp"

namespace Tandry {

InterceptingSecureStore::InterceptingSecureStore(std::shared_ptr<SecureItemStore> inner) : inner_(std::move(inner)) {}

void InterceptingSecureStore::intercept(Interceptor interceptor) {
  interceptor_.withLock([&](auto& held) { held = std::move(interceptor); });
}

void InterceptingSecureStore::fail(SecureItemOperation operation, std::int32_t status) {
  intercept([operation, status](SecureItemOperation asked, const SecureItemQuery&) -> std::optional<std::int32_t> {
    if (asked == operation) return status;
    return std::nullopt;
  });
}

std::vector<InterceptingSecureStore::Call> InterceptingSecureStore::calls() {
  return calls_.withLock([](auto& calls) { return calls; });
}

void InterceptingSecureStore::forgetCalls() {
  calls_.withLock([](auto& calls) { calls.clear(); });
}

std::optional<std::int32_t> InterceptingSecureStore::before(SecureItemOperation operation,
                                                            const SecureItemQuery& query) {
  calls_.withLock([&](auto& calls) { calls.push_back({operation, query}); });
  auto interceptor = interceptor_.withLock([](auto& held) { return held; });
  if (!interceptor) return std::nullopt;
  return interceptor(operation, query);
}

SecureItemFetch InterceptingSecureStore::fetch(const SecureItemQuery& query) {
  if (auto status = before(SecureItemOperation::fetch, query)) return {*status, std::nullopt};
  return inner_->fetch(query);
}

std::int32_t InterceptingSecureStore::add(const SecureItemQuery& query, std::string_view data,
                                          std::string_view accessible) {
  if (auto status = before(SecureItemOperation::add, query)) return *status;
  return inner_->add(query, data, accessible);
}

std::int32_t InterceptingSecureStore::update(const SecureItemQuery& query, std::string_view data,
                                             std::string_view accessible) {
  if (auto status = before(SecureItemOperation::update, query)) return *status;
  return inner_->update(query, data, accessible);
}

std::int32_t InterceptingSecureStore::remove(const SecureItemQuery& query) {
  if (auto status = before(SecureItemOperation::remove, query)) return *status;
  return inner_->remove(query);
}

}  // namespace Tandry
