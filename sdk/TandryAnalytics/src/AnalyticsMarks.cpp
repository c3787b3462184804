/*
 * Keeps three small marks per scope (install, version and timezone) in a defaults file, each under
 * its own prefix followed by the scope. The install mark is a JSON object and the other two are
 * stored as plain text. Without a defaults file, reads give nothing and writes do nothing, so
 * callers need no check of their own. Marks from a former file can be taken over with adopt.
 */
#include "TandryAnalytics/AnalyticsMarks.hpp"

#include "Tandry/Coding/RecordCoding.hpp"
#include "Tandry/Text/TandryJSON.hpp"

namespace TandryAnalytics {

using namespace Tandry;

AnalyticsMarks::AnalyticsMarks(std::string scope, std::shared_ptr<const DefaultsFile> defaults)
    : scope_(std::move(scope)), defaults_(std::move(defaults)) {}

// A missing mark, text that does not parse and a member that is absent or of the wrong type all
// end as nullopt, so a caller cannot tell a damaged mark from none.
std::optional<AnalyticsMarks::Install> AnalyticsMarks::install() const {
  if (!defaults_) return std::nullopt;
  auto bytes = defaults_->data(std::string(installPrefix) + scope_);
  if (!bytes) return std::nullopt;
  auto json = TandryJSON::parse(*bytes);
  if (!json) return std::nullopt;
  try {
    Coding::CodingPath path;
    const auto& object = Coding::objectOf(*json, path);
    Install install;
    double at = 0;
    Coding::required(object, "at", path, at);
    Coding::required(object, "reinstall", path, install.reinstall);
    Coding::required(object, "sent", path, install.sent);
    install.at = at;
    return install;
  } catch (const Coding::DecodingError&) {
    return std::nullopt;
  }
}

void AnalyticsMarks::setInstall(const Install& install) const {
  if (!defaults_) return;
  nlohmann::json json = {{"at", Coding::encode(install.at)}, {"reinstall", install.reinstall}, {"sent", install.sent}};
  if (auto bytes = TandryJSON::encode(json)) defaults_->setData(std::string(installPrefix) + scope_, *bytes);
}

std::optional<std::string> AnalyticsMarks::version() const {
  if (!defaults_) return std::nullopt;
  return defaults_->data(std::string(versionPrefix) + scope_);
}

void AnalyticsMarks::setVersion(const std::string& version) const {
  if (defaults_) defaults_->setData(std::string(versionPrefix) + scope_, version);
}

std::optional<std::string> AnalyticsMarks::timezone() const {
  if (!defaults_) return std::nullopt;
  return defaults_->data(std::string(timezonePrefix) + scope_);
}

void AnalyticsMarks::setTimezone(const std::string& zone) const {
  if (defaults_) defaults_->setData(std::string(timezonePrefix) + scope_, zone);
}

void AnalyticsMarks::adopt(const DefaultsFile& former) const {
  // With an error code, exists reports a failed lookup as false instead of throwing, and nothing
  // is adopted.
  std::error_code missing;
  // Looked for first: reading the former file would make its folder.
  if (!defaults_ || !std::filesystem::exists(former.folder() / DefaultsFile::fileName, missing)) return;
  for (const auto prefix : {installPrefix, versionPrefix, timezonePrefix}) {
    const std::string key = std::string(prefix) + scope_;
    // A mark already held wins over the former one, so a second call changes nothing that the
    // first one copied.
    if (defaults_->data(key)) continue;
    if (auto bytes = former.data(key)) defaults_->setData(key, *bytes);
  }
}

}  // namespace TandryAnalytics
