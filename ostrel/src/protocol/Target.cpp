/*
 * Reads a model reference strictly and writes it back: for what parse accepts, id gives the
 * trimmed text again.
 */
#include "protocol/Target.hpp"

#include "protocol/Texts.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

namespace ostrel {

bool Target::validProvider(std::string_view provider) {
  if (provider.empty()) return false;
  for (char c : provider) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::expected<Target, Error> Target::parse(std::string_view text) {
  std::string trimmed = util::trim(text);
  auto refuse = [&] { return std::unexpected(Error::message(util::quoted(trimmed) + texts::notAModel)); };
  auto slash = trimmed.find('/');
  // Without a slash, substr(0, npos) is the whole text. The first slash splits, so a/b/c gives
  // provider a and model b/c, while /b and a/ are refused.
  std::string provider = trimmed.substr(0, slash);
  if (!validProvider(provider)) return refuse();
  if (slash == std::string::npos) return Target{provider, std::nullopt};
  std::string model = trimmed.substr(slash + 1);
  if (model.empty() || model.size() > 200 || model.front() == '-') return refuse();
  // Lets through printable ASCII except the space; the bytes of other UTF-8 characters lie above
  // 126.
  for (unsigned char c : model)
    if (c < 33 || c > 126) return refuse();
  return Target{provider, model};
}

std::string Target::id() const { return model ? provider + "/" + *model : provider; }

}  // namespace ostrel
