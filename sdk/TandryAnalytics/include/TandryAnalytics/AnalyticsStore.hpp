#pragma once

#include "Tandry/Runtime/Locked.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TandryAnalytics {

// The anonymous identity of one backend on this computer, as "ids.json" holds it.
struct AnalyticsIds {
  std::string anonymous;                        // "anon_" and a lower-case UUID
  std::optional<std::string> session;           // "ses_" and a lower-case UUID
  std::optional<double> last;                   // the last activity, milliseconds since 1970
  std::optional<std::string> onceIn;            // the session the once-keys belong to
  std::optional<std::vector<std::string>> once;  // once-keys in the order first used

  friend bool operator==(const AnalyticsIds&, const AnalyticsIds&) = default;
};
nlohmann::json encode(const AnalyticsIds& ids);
// None when "anonymous" is missing or a member has the wrong type; other keys are ignored.
std::optional<AnalyticsIds> decodeIds(const nlohmann::json& json);

// The folder of one backend's analytics files and the in-memory cache of the session's
// once-keys. Every file failure is passed over: a file that cannot be read is absent, one that
// cannot be written stays as it was. Without a folder nothing is kept and every read finds
// nothing. The folder is made 0700 and the files 0600, each replaced whole (temporary file,
// rename); "ids.json" is read, changed and written under one lock. What this store last read or
// wrote of "ids.json" is remembered with the file's identity (inode, size, change time), so a
// touch reads the file again only when another writer replaced it; and a touch that only moves
// the activity time of a session that goes on writes it at most once a second (`settle` writes
// what is left), so a capture replaces one file, "queue.json", not two.
class AnalyticsStore {
 public:
  static constexpr std::string_view idsFile = "ids.json";
  static constexpr std::string_view queueFile = "queue.json";
  // A session ends after this long without activity (exactly this long keeps it).
  static constexpr double sessionGapMs = 1'800'000;

  // Whether a write is forced to the disk before it replaces the file.
  enum class Sync { none, full };

  // The base folder is the analytics folder ($XDG_DATA_HOME/studio.tandry.analytics, see
  // defaultBase); none keeps nothing.
  AnalyticsStore(std::string_view scope, std::optional<std::filesystem::path> base);

  // $XDG_DATA_HOME/studio.tandry.analytics, else ~/.local/share/studio.tandry.analytics; none
  // without a home.
  static std::optional<std::filesystem::path> defaultBase();
  // Unicode letters, marks and digits kept, every other character "_".
  static std::string folderName(std::string_view scope);

  const std::optional<std::filesystem::path>& directory() const { return directory_; }

  struct Touched {
    std::string anonymous;
    std::string session;
    bool isNew = false;
  };
  // Records activity at now: a new session after more than 30 minutes without activity.
  Touched touch(double now);
  // The stored anonymous id, made and saved when none is stored.
  std::string anonymousId();
  // The stored anonymous id without making one.
  std::optional<std::string> storedAnonymousId() const;
  // True when the key was not yet used in the session (and records it).
  bool markOnce(const std::string& key, const std::string& session, double now);
  // The cache knows the key from a session touched at most 30 minutes before now.
  bool knownOnce(const std::string& key, double now);
  void clearOnceCache();
  // "ids.json" removed under the identity lock, and the cache emptied.
  void forgetIdentity();
  // Writes an activity time a touch left unwritten.
  void settle();
  // How long a touch may leave the activity time of a going session unwritten.
  static constexpr double activityWriteGapMs = 1000;

  std::optional<AnalyticsIds> readIds() const;
  std::optional<std::string> read(std::string_view name) const;
  // The identity of a file as written: inode, size and change time.
  struct Stamp {
    unsigned long long inode = 0;
    long long size = -1;
    long long changed = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  // Writes the bytes as the named file; false when it could not. `written` gets the new file's
  // identity.
  bool save(std::string_view name, std::string_view bytes, Sync sync = Sync::full, Stamp* written = nullptr) const;
  // Removes the file, then the folder when it is empty.
  void remove(std::string_view name) const;
  // Empties the cache and removes the folder with everything in it.
  void wipe();

 private:
  struct Marked {
    std::string session;
    std::set<std::string> keys;
    double refreshed = 0;
  };
  // What "ids.json" holds now, from memory while the file is the one last seen; under identity_.
  std::optional<AnalyticsIds> currentIds();
  AnalyticsIds idsOrNew();
  // Writes the ids as "ids.json" and remembers them; under identity_.
  void saveIds(const AnalyticsIds& ids, Sync sync);
  std::optional<Stamp> stampOf(std::string_view name) const;
  bool makeFolder() const;

  struct Known {
    AnalyticsIds ids;  // as held; `last` may be ahead of the file's
    Stamp stamp;
    std::optional<double> writtenLast;  // the activity time in the file
  };

  std::optional<std::filesystem::path> directory_;
  std::shared_ptr<Tandry::Locked<std::optional<Marked>>> marked_;
  std::shared_ptr<std::mutex> identity_;
  std::shared_ptr<std::optional<Known>> known_;  // under identity_
  std::shared_ptr<std::atomic<bool>> reported_;
  // The folder was made (and set 0700) by this store and not removed since: a save goes straight
  // to its file, and makes the folder again only when it is gone.
  std::shared_ptr<std::atomic<bool>> made_;
  // The file each save without a sync put out of place, by name: the next such save writes over
  // it and puts it in place, so a file written after every capture is not made and dropped each
  // time. Removed with the last copy of the store; a killed process's are removed by the next.
  struct Spares {
    Tandry::Locked<std::map<std::string, std::filesystem::path, std::less<>>> files;
    std::atomic<bool> swept = false;
    std::optional<std::filesystem::path> take(std::string_view name);
    ~Spares();
  };
  std::shared_ptr<Spares> spares_;
};

}  // namespace TandryAnalytics
