#pragma once

#include "Tandry/AuthAPI/ConsentRecords.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

// The state of a recorded choice. For ties a denial outranks an unset state, which outranks a grant.
enum class Stored { granted, denied, unset };

std::string_view rawValue(Stored state);
std::optional<Stored> storedState(std::string_view raw);

// The recorded choice of one consent key. Times are milliseconds since 1970 (UTC). `source` is
// "app" for a choice made here, else what the backend reported; `provisional` marks a value the
// user did not choose (the denial standing in for a refused choice).
struct Entry {
  Stored state = Stored::unset;
  std::string source;
  std::int64_t chosenAt = 0;
  std::optional<std::string> textVersion;
  std::optional<std::int64_t> lastDeniedAt;
  std::optional<bool> provisional;

  bool isProvisional() const { return provisional.value_or(false); }
  friend bool operator==(const Entry&, const Entry&) = default;
};

// A choice made on this device that the backend has not confirmed yet: a user's (`user`), or the
// installation's own (`device`). `alone` asks for a request of its own.
struct Unsent {
  std::string key;
  Stored state = Stored::unset;
  std::int64_t chosenAt = 0;
  std::optional<std::string> textVersion;
  std::optional<std::string> user;
  std::optional<std::string> device;
  std::optional<bool> alone;

  // "user:" + user, else "device:" + device.
  std::string holder() const;
  // The user itself, else "device:" + device; then key, state and time, joined by "|".
  std::string signature() const;
  friend bool operator==(const Unsent&, const Unsent&) = default;
};

// The backend's view of the choices is unknown while `on`; `w` is the marker's write stamp.
struct Mark {
  bool on = false;
  std::int64_t w = 0;
  friend bool operator==(const Mark&, const Mark&) = default;
};

// The consent document of one holder (a signed-in user, or the installation itself), kept per
// backend and installation and shared by every process that writes the same store. Every field
// merges: choices by their time, lists by union, the marker by its stamp. It holds no secret.
struct Kept {
  std::optional<std::string> whose;
  std::optional<std::string> install;
  std::optional<std::int64_t> resetAt;
  std::map<std::string, Entry> choices;
  std::vector<Unsent> unsent;
  std::optional<std::vector<std::string>> done;
  std::optional<std::vector<std::string>> voided;  // JSON "void"
  std::optional<std::vector<std::string>> unvoid;
  std::optional<std::string> link;
  std::optional<AuthAPI::ConsentRegion> region;
  std::optional<std::vector<AuthAPI::ConsentKey>> keys;
  std::optional<Mark> unknown;

  // Compact JSON, "/" written as "\/", absent fields left out.
  std::string encode() const;
  // The document of those bytes, or none when anything in them is not the format (a missing
  // required key, a wrong type, a time that is not a whole 64-bit number, an unknown state, a
  // region or key the contract refuses). Null reads as absent; keys it does not name are dropped.
  static std::optional<Kept> decode(std::string_view bytes);

  // "user:" + whose, else "device:" + install.
  std::string holder() const;
  // The key's entry, unless this is the installation's document and it was chosen before resetAt.
  const Entry* effectiveEntry(const std::string& key) const;
  // Whether one of this document's entries is effective (not chosen before resetAt of the installation).
  bool isEffective(const Entry& entry) const { return whose || !resetAt || entry.chosenAt >= *resetAt; }
  // The two documents as one, for the holder the engine acts for ("user:<id>" or "device:<id>").
  // `preferSecond` picks whose link, region and keys win.
  static Kept merge(const Kept& first, const Kept& second, bool preferSecond, std::string_view holder);
  // The same, the first document's entries taken over rather than copied (it is left without
  // them); `sameAsFirst` answers whether the result equals the first document as it was.
  static Kept merge(Kept&& first, const Kept& second, bool preferSecond, std::string_view holder, bool& sameAsFirst);

  friend bool operator==(const Kept&, const Kept&) = default;
};

// key|state|chosenAt, with "provisional" in place of the state for a provisional entry.
std::string entrySignature(const std::string& key, const Entry& entry);
// Each text the first time it is seen, then the last 100 of them.
std::vector<std::string> recentUnique(const std::vector<std::string>& texts);
// Items with one signature once (a later `alone` kept), then ordered by chosenAt, stably.
std::vector<Unsent> tidyUnsent(const std::vector<Unsent>& items);
// The texts of `voided` that `unvoid` does not hold.
std::set<std::string> liveVoids(const std::vector<std::string>& voided, const std::vector<std::string>& unvoid);
// One choice line per recorded entry (its signature), and the recorded keys; in no set order.
std::vector<std::string> choiceLines(const std::map<std::string, Entry>& choices);
std::vector<std::string> chosenKeys(const std::map<std::string, Entry>& choices);

}  // namespace Tandry
