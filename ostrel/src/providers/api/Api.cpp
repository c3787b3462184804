#include "providers/api/Api.hpp"

namespace ostrel::providers::api {

namespace {
class Stub final : public Provider {
public:
  explicit Stub(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  ProviderStatus status() const override { return {name_, true, "API key", false}; }
  std::vector<Model> models() const override { return {}; }
  std::expected<TurnOutput, Error> turn(const TurnInput&) const override {
    return std::unexpected(Error::message("not yet"));
  }
  std::string name_;
};
}  // namespace

SharedProvider Api::make(const std::string& name, const std::string&, std::optional<std::string>,
                         std::optional<std::uint64_t>) {
  return std::make_shared<Stub>(name);
}

}  // namespace ostrel::providers::api
