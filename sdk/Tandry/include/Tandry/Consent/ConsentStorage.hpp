#pragma once

#include "Tandry/Secure/KeychainPlace.hpp"
#include "Tandry/Secure/SecureItemStore.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Tandry {

class DefaultsFile;

// What a read of the consent document's bytes found: the bytes, nothing, or a store that could not
// be read (no detail).
struct ConsentStorageRead {
  enum class Kind { found, missing, unreadable };
  Kind kind = Kind::missing;
  std::string bytes;

  static ConsentStorageRead found(std::string bytes) { return {Kind::found, std::move(bytes)}; }
  static ConsentStorageRead missing() { return {}; }
  static ConsentStorageRead unreadable() { return {Kind::unreadable, {}}; }
  friend bool operator==(const ConsentStorageRead&, const ConsentStorageRead&) = default;
};

// Keeps the consent document's bytes under a store key and tells every process of the user when a
// write succeeded; it never looks inside the bytes. Reads and writes are synchronous, from any
// thread.
class ConsentStorage {
 public:
  virtual ~ConsentStorage() = default;
  virtual ConsentStorageRead read(const std::string& key) = 0;
  // True when the bytes were stored and the change was announced; false tells no one.
  virtual bool write(const std::string& key, std::string_view bytes) = 0;
  // The handler runs once for every change announced from now on (by any process, this one
  // included) until the answered closure is called; once that returns, the handler has ended and
  // never runs again.
  virtual std::function<void()> watch(std::function<void()> handler) = 0;
  // Runs the body while no other process of the user reads or writes through the same store, so a
  // read, merge and write in it loses no other process's update. Reads and writes may be called in
  // it. The default holds nothing.
  virtual void exclusively(const std::function<void()>& body) { body(); }
};

// The document in a secure item: service "studio.tandry.consent", account the store key, in the
// place's group, available once the session is unlocked and kept to this computer. Changes are
// announced beside the application's defaults, in `folder`.
class KeychainConsentStorage final : public ConsentStorage {
 public:
  static constexpr std::string_view service = "studio.tandry.consent";

  KeychainConsentStorage(KeychainPlace place, std::filesystem::path folder,
                         std::shared_ptr<SecureItemStore> store = systemSecureStore());

  ConsentStorageRead read(const std::string& key) override;
  bool write(const std::string& key, std::string_view bytes) override;
  std::function<void()> watch(std::function<void()> handler) override;
  void exclusively(const std::function<void()>& body) override;

  KeychainPlace place;

 private:
  std::filesystem::path folder_;
  std::shared_ptr<SecureItemStore> store_;
};

// The document in the application's defaults file, under the store key itself.
class DefaultsConsentStorage final : public ConsentStorage {
 public:
  explicit DefaultsConsentStorage(std::shared_ptr<DefaultsFile> defaults);

  ConsentStorageRead read(const std::string& key) override;
  bool write(const std::string& key, std::string_view bytes) override;
  std::function<void()> watch(std::function<void()> handler) override;
  void exclusively(const std::function<void()>& body) override;

  std::shared_ptr<DefaultsFile> defaults;
};

// The one announcement of consent changes per folder: the marker file "tandry-consent.changed",
// replaced after every successful write and watched with inotify by every process that watches, so
// the writer and every other process of the user hear of each write. One registry per process.
namespace ConsentChangeObservers {

inline constexpr std::string_view markerName = "tandry-consent.changed";

// Replaces the marker in the folder; false when it could not.
bool post(const std::filesystem::path& folder);
// Calls the handler on the process's watching thread for every marker replaced in the folder from
// now on, until the answered closure is called (calling it again does nothing more). The closure
// returns once a call of the handler under way has ended (but at once within the handler itself),
// so the handler may reach what its owner destroys right after.
std::function<void()> watch(const std::filesystem::path& folder, std::function<void()> handler);

}  // namespace ConsentChangeObservers

}  // namespace Tandry
