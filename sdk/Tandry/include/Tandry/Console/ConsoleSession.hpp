#pragma once

#include "Tandry/Text/Date.hpp"
#include "Tandry/Text/UUID.hpp"

#include <optional>
#include <string>

namespace Tandry {

// One launch of the application as the console knows it.
struct ConsoleSession {
  UUID id;
  Date startedAt;
  std::optional<std::string> appVersion;
  std::optional<std::string> appBuild;
  std::string osVersion;
  std::string deviceModel;
  std::string sdkVersion;

  // This launch: a new id, now, this system and machine; the application's version and build
  // when it names them.
  static ConsoleSession current(std::string sdkVersion, std::optional<std::string> appVersion = std::nullopt,
                                std::optional<std::string> appBuild = std::nullopt);
  // "1.2 (34)", "1.2", "build 34" or "Session".
  std::string displayName() const;
  // The system's name and version from /etc/os-release ("Debian GNU/Linux 12"), else the
  // kernel's name and release.
  static std::string osVersionText();
  // The kernel's machine name ("x86_64"), "unknown" without one.
  static std::string deviceModelText();

  friend bool operator==(const ConsoleSession&, const ConsoleSession&) = default;
};

}  // namespace Tandry
