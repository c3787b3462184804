#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Tandry {

// The application's small store of defaults on this computer: "tandry-defaults.json" in its
// configuration folder, one JSON object of keys to Base64 bytes. Every change reads, changes and
// replaces the whole file (temporary file, fsync, rename, mode 0600) under an exclusive lock on
// "tandry-defaults.lock" beside it, so processes writing at once lose nothing.
class DefaultsFile {
 public:
  static constexpr std::string_view fileName = "tandry-defaults.json";

  explicit DefaultsFile(std::filesystem::path folder);
  // $XDG_CONFIG_HOME/<app id>, else ~/.config/<app id>.
  static std::filesystem::path folderFor(std::string_view appId);

  const std::filesystem::path& folder() const { return folder_; }
  // The bytes under the key; none when the file, the key or its Base64 is not there.
  std::optional<std::string> data(std::string_view key) const;
  // False when the file could not be replaced (the folder unwritable, the disk full).
  bool setData(std::string_view key, std::string_view bytes) const;
  // Runs the body holding the folder's exclusive lock; reads and writes of the folder's defaults
  // on this thread inside it take the lock no second time. When the lock cannot be had the body
  // still runs, and every read and write in it tries the lock on its own.
  static void exclusively(const std::filesystem::path& folder, const std::function<void()>& body);

 private:
  std::filesystem::path folder_;
};

}  // namespace Tandry
