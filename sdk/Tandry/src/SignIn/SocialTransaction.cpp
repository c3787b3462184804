/*
 * Converts a SocialTransaction to and from the JSON form in which it is stored. The two functions
 * mirror each other, so a key or unit changed in one must change in the other, and records already
 * stored must still be readable. Dates are written as seconds since 2001 and held in memory as
 * seconds since 1970.
 */
#include "Tandry/SignIn/SocialTransaction.hpp"

#include <nlohmann/json.hpp>

namespace Tandry {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of the stored dates.
constexpr double referenceEpoch = 978307200;

}  // namespace

void to_json(nlohmann::json& json, const SocialTransaction& transaction) {
  // The names are left out when absent, not written as null, because from_json takes a missing key
  // as no name but throws on null.
  nlohmann::json completion = {{"idToken", transaction.completion.idToken}};
  if (transaction.completion.givenName) completion["givenName"] = *transaction.completion.givenName;
  if (transaction.completion.familyName) completion["familyName"] = *transaction.completion.familyName;
  // A savedAt of 978307260 seconds since 1970 is written as 60.
  json = {{"id", transaction.id},
          {"scope", transaction.scope},
          {"provider", transaction.provider},
          {"savedAt", transaction.savedAt.secondsSince1970 - referenceEpoch},
          {"completionVerifier", transaction.completionVerifier},
          {"completion", std::move(completion)}};
}

// A missing required key or a value of the wrong type throws. The fields are filled one after
// another, so a throw can leave the target half written; it should then be discarded.
void from_json(const nlohmann::json& json, SocialTransaction& transaction) {
  transaction.id = json.at("id").get<std::string>();
  transaction.scope = json.at("scope").get<std::string>();
  transaction.provider = json.at("provider").get<std::string>();
  const nlohmann::json& savedAt = json.at("savedAt");
  if (!savedAt.is_number()) throw std::invalid_argument("savedAt is not a number");
  transaction.savedAt = Date{savedAt.get<double>() + referenceEpoch};
  transaction.completionVerifier = json.at("completionVerifier").get<std::string>();
  const nlohmann::json& completion = json.at("completion");
  transaction.completion.idToken = completion.at("idToken").get<std::string>();
  auto name = [&](const char* key) -> std::optional<std::string> {
    auto found = completion.find(key);
    if (found == completion.end()) return std::nullopt;
    return found->get<std::string>();
  };
  transaction.completion.givenName = name("givenName");
  transaction.completion.familyName = name("familyName");
}

}  // namespace Tandry
