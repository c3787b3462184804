#pragma once

#include "Tandry/Consent/DefaultsFile.hpp"

#include <memory>
#include <optional>
#include <string>

namespace TandryAnalytics {

// What analytics has already told one backend across launches, kept in the SDK's defaults
// ("tandry-defaults.json") under keys that end with the backend address: when the app was first
// seen, the version that last ran and the time zone last reported. Nothing removes them.
class AnalyticsMarks {
 public:
  static constexpr std::string_view installPrefix = "studio.tandry.analytics.install.";
  static constexpr std::string_view versionPrefix = "studio.tandry.analytics.version.";
  static constexpr std::string_view timezonePrefix = "studio.tandry.analytics.timezone.";

  struct Install {
    double at = 0;           // milliseconds since 1970 when first seen
    bool reinstall = false;  // the installation identity was kept from before
    bool sent = false;       // "$install" is queued
    friend bool operator==(const Install&, const Install&) = default;
  };

  AnalyticsMarks(std::string scope, std::shared_ptr<const Tandry::DefaultsFile> defaults);

  const std::string& scope() const { return scope_; }
  // None when unset or when its bytes do not decode.
  std::optional<Install> install() const;
  void setInstall(const Install& install) const;
  std::optional<std::string> version() const;
  void setVersion(const std::string& version) const;
  std::optional<std::string> timezone() const;
  void setTimezone(const std::string& zone) const;
  // This scope's marks in another defaults file (where they were kept before) copied into this one,
  // each where this one has none.
  void adopt(const Tandry::DefaultsFile& former) const;

 private:
  std::string scope_;
  std::shared_ptr<const Tandry::DefaultsFile> defaults_;
};

}  // namespace TandryAnalytics
