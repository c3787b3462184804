/*
 * Decides which consent keys are well formed, and turns consent states into their two JSON words
 * and back. Reading is strict: a JSON value other than those two words throws.
 */
#include "Tandry/Configuration/ConsentKeys.hpp"
#include "Tandry/Configuration/ConsentState.hpp"

#include "Tandry/Text/TandryJSON.hpp"

#include <algorithm>
#include <string>

namespace Tandry {

namespace {

bool isKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

bool isPlatformConsentKey(std::string_view key) {
  // Length is tested before key[0], so an empty key is refused without being indexed; "a1_b"
  // passes, "1ab" and "_ab" do not.
  return !key.empty() && key.size() <= 64 && key[0] >= 'a' && key[0] <= 'z' && std::ranges::all_of(key, isKeyCharacter);
}

bool isCustomConsentKey(std::string_view key) {
  if (!key.starts_with("custom.")) return false;
  // 7 is the length of "custom."; the name may start with a digit, so "custom.1a" passes and a
  // bare "custom." does not.
  auto name = key.substr(7);
  return !name.empty() && name.size() <= 48 && std::ranges::all_of(name, isKeyCharacter);
}

std::string_view rawValue(ConsentState state) { return state == ConsentState::granted ? "granted" : "denied"; }

std::optional<ConsentState> consentState(std::string_view raw) {
  if (raw == "granted") return ConsentState::granted;
  if (raw == "denied") return ConsentState::denied;
  return std::nullopt;
}

void to_json(nlohmann::json& json, ConsentState state) { json = std::string(rawValue(state)); }

void from_json(const nlohmann::json& json, ConsentState& state) {
  auto parsed = json.is_string() ? consentState(json.get_ref<const std::string&>()) : std::nullopt;
  if (!parsed) throw TandryJSON::DecodingFailure("a consent state is \"granted\" or \"denied\"");
  state = *parsed;
}

}  // namespace Tandry
