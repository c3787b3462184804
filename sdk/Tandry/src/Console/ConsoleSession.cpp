/*
 * Works out the folder a console writes to and describes the current run as a `ConsoleSession`.
 * The details come from the environment, /etc/os-release and `uname`, each with a fallback, so a
 * missing source does not stop a session from being made.
 */
#include "Tandry/Console/ConsoleFolder.hpp"
#include "Tandry/Console/ConsoleSession.hpp"

#include "Tandry/Text/UTF8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Tandry {

namespace {

// A variable that is set but empty counts as unset. The temporary directory is the last resort.
std::string dataHome() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return data;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
  return std::filesystem::temp_directory_path().string();
}

// A value of /etc/os-release, its quotes taken off.
std::optional<std::string> osReleaseValue(const std::string& document, std::string_view key) {
  std::size_t start = 0;
  while (start < document.size()) {
    auto end = document.find('\n', start);
    std::string_view line(document.data() + start, (end == std::string::npos ? document.size() : end) - start);
    // The key must begin the line and be followed by "=", so NAME matches neither PRETTY_NAME nor
    // a longer key such as NAME_X.
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=') {
      auto value = line.substr(key.size() + 1);
      // Quotes come off just when both ends carry the same one; the length check keeps a lone
      // quote from being taken as a pair.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      // An empty value does not count as found, and the search goes on to later lines.
      if (!value.empty()) return std::string(value);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

// Keeps Unicode letters, marks and numbers along with "-" and ".", and puts one "_" for each other
// scalar: "My app/2" becomes "My_app_2".
std::string safeFolderName(std::string_view name) {
  std::string out;
  int32_t at = 0, length = static_cast<int32_t>(name.size());
  while (at < length) {
    auto start = at;
    UChar32 scalar;
    // Moves `at` past one scalar and gives a negative value for malformed UTF-8, which therefore
    // ends up as "_".
    U8_NEXT(reinterpret_cast<const uint8_t*>(name.data()), at, length, scalar);
    bool keep = scalar == '-' || scalar == '.' ||
                (scalar >= 0 && (U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0);
    if (keep) {
      // The original bytes are copied, so a kept character of several bytes stays whole.
      out.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    } else {
      out += '_';
    }
  }
  return out;
}

std::string consoleFolder(const std::optional<std::string>& name) {
  return dataHome() + "/TandryConsole/" + safeFolderName(name && !name->empty() ? *name : "default");
}

// Prefers name and version from os-release, then the name alone. A version without a name is not
// used; the kernel's name and release stand in.
std::string ConsoleSession::osVersionText() {
  std::ifstream file("/etc/os-release");
  if (file) {
    std::string document((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto name = osReleaseValue(document, "NAME");
    auto version = osReleaseValue(document, "VERSION_ID");
    if (name && version) return *name + " " + *version;
    if (name) return *name;
  }
  utsname system{};
  if (uname(&system) == 0) return decodedUTF8(system.sysname) + " " + decodedUTF8(system.release);
  return "unknown";
}

std::string ConsoleSession::deviceModelText() {
  if (const char* model = std::getenv("SIMULATOR_MODEL_IDENTIFIER"); model && *model) return model;
  utsname system{};
  if (uname(&system) == 0) {
    // The length is bounded by the array, so the read stays inside it even without a terminating
    // zero.
    std::string machine = decodedUTF8(std::string_view(system.machine, strnlen(system.machine, sizeof system.machine)));
    if (!machine.empty()) return machine;
  }
  return "unknown";
}

ConsoleSession ConsoleSession::current(std::string sdkVersion, std::optional<std::string> appVersion,
                                       std::optional<std::string> appBuild) {
  // Whole milliseconds: the store keeps dates in milliseconds, and a start read back from the
  // manifest is then the same date (a finer one may come back one step off).
  auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // Seconds with a fraction: 1500 ms become 1.5.
  auto now = static_cast<double>(milliseconds.count()) / 1000.0;
  return ConsoleSession{UUID::random(), Date{now},       std::move(appVersion), std::move(appBuild),
                        osVersionText(), deviceModelText(), std::move(sdkVersion)};
}

// Version 2.1 with build 45 reads "2.1 (45)", the version alone "2.1", the build alone "build 45".
std::string ConsoleSession::displayName() const {
  if (appVersion && appBuild) return *appVersion + " (" + *appBuild + ")";
  if (appVersion) return *appVersion;
  if (appBuild) return "build " + *appBuild;
  return "Session";
}

}  // namespace Tandry
