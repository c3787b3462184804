#pragma once

#include "Tandry/AuthAPI/ConsentRecords.hpp"
#include "Tandry/Configuration/ConsentOptions.hpp"
#include "Tandry/Configuration/ConsentState.hpp"
#include "Tandry/Consent/ConsentStorage.hpp"
#include "Tandry/Consent/Kept.hpp"
#include "Tandry/Secure/Installation.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tandry {

class ConsentWatch;
struct ConsentKeysFetch;

// The state behind the consent service of one client: the consent document of one backend and
// installation, the answer for every key, the choices taken, the keys to ask again, sign-in and
// sign-out, and the bookkeeping the sync works from. A plain object: every operation runs on the
// caller's thread while the caller holds the service's lock, and none waits on anything but the
// process-wide save lock. Changed answers are queued in `told` for the service to deliver once its
// lock is released. Times are milliseconds since 1970 (UTC), always from `now`.
class ConsentEngine {
 public:
  // A key whose answer changed: its new answer (none: no state), the document after the change and
  // the holder of the moment.
  struct Told {
    std::string key;
    std::optional<ConsentState> state;
    Kept kept;
    std::string holder;
  };

  // What reading the stored document found.
  struct Loaded {
    enum class Kind { kept, empty, unreadable };
    Kind kind = Kind::empty;
    Kept document;
  };

  struct Settings {
    std::shared_ptr<ConsentStorage> storage;
    // The backend's address without "/" at either end.
    std::string scope;
    std::string install;
    Installation::Origin origin = Installation::Origin::kept;
    // The signed-in user right now, without waiting; none when signed out.
    std::function<std::optional<std::string>()> sessionUser;
    std::optional<ConsentOptions> options;
    std::function<std::int64_t()> now;
    // When set, a change is not written by the step that made it: the engine notes that a save is
    // owed and calls this (under the caller's lock, so it must only signal), and the owner writes
    // it later with `takeSave`. When absent, every change is written before its step ends.
    std::function<void()> saveSoon;
  };

  // Whose server state the document last adopted: not read (none), the installation's (an inner
  // none) or a user's.
  using ReadFor = std::optional<std::optional<std::string>>;

  // Builds the engine and makes its first load.
  explicit ConsentEngine(Settings settings);

  const std::string& storeKey() const { return storeKey_; }
  const std::string& install() const { return install_; }
  const Kept& kept() const { return kept_; }
  const std::vector<std::string>& customKeys() const { return customKeys_; }
  const std::optional<std::string>& textVersion() const { return textVersion_; }
  std::int64_t loadedAt() const { return loadedAt_; }
  // Whether the first load found nothing stored.
  bool loadedEmpty() const { return loadedEmpty_; }
  // Whether the service should engage as soon as it is built.
  bool engagesAtStart() const;

  Loaded load() const;
  std::int64_t nextW();
  std::string holder() const;

  std::optional<ConsentState> state(const std::string& key) const;
  std::optional<std::int64_t> lastDenied(const std::string& key) const;
  // Every answer by key, in ascending order of the keys.
  using Answers = std::vector<std::pair<std::string, std::optional<ConsentState>>>;
  Answers states() const;
  void tellChanges(const Answers& before);
  void tellBetween(const Answers& before, const Answers& after);
  std::vector<Told> takeTold();

  void choose(const std::map<std::string, ConsentState>& choices);
  void record(Unsent item);
  std::vector<std::string> needsAsking(const std::vector<std::string>& keys, const std::set<std::string>& ads) const;

  void noteSignIn();
  void learnLink(const std::string& user);
  // Answers whether a user is still signed in.
  bool endSession(bool forgetSignIn);
  void signedOut(std::optional<std::int64_t> since);
  void markUnknown(const std::string& user);

  void save();
  bool reload();
  // Reload, notices, and whether a sync pass is wanted.
  bool refresh();

  // The same three in two halves, for an owner that reads and writes the store without holding
  // the engine's lock: the store read and decoded first (`readStored`, under `exclusively`), then
  // the step under the lock, which answers the bytes to write (none: nothing to write), then the
  // write, still under `exclusively`.
  std::optional<Kept> readStored() const;
  // Runs the body under the process's save lock and the store's own.
  static void exclusively(ConsentStorage& storage, const std::function<void()>& body);
  // Whether a change waits to be written (deferred saving only).
  bool unsaved() const { return unsaved_; }
  // The owed save: the stored document merged in (the held one preferred), changed answers told.
  std::optional<std::string> takeSave(const std::optional<Kept>& stored);
  struct Refreshed {
    bool syncWanted = false;
    std::optional<std::string> writeBack;
  };
  Refreshed refreshFrom(std::optional<Kept> stored);
  // Whether an inspector wants the whole document with each notice.
  bool inspected = false;
  // Whether the server's state must be read: stale, unknown, someone else's or provisional.
  bool needsRead() const;

  // The sync's steps.
  // The oldest queued item of each key of the scope (a user, or none for the installation), one
  // text version, 50 at most; an item to be sent alone goes alone.
  std::vector<Unsent> nextBatch(const std::optional<std::string>& scope) const;
  void markSent(const std::vector<Unsent>& batch);
  void markAlone(const std::vector<Unsent>& batch);
  // A refused single choice: its line is void and the key a provisional denial; answers whether a
  // read is due.
  bool refuse(const std::vector<Unsent>& batch, const std::optional<std::string>& scope,
              const std::optional<std::string>& passUser);
  void clearLink(const std::string& user);
  // Merges the server's answer for the scope; `sent` is the batch it answered.
  void apply(const AuthAPI::ConsentState& answer, const std::optional<std::string>& scope,
             const std::vector<Unsent>& sent = {});
  void setKeys(const std::vector<AuthAPI::ConsentKey>& keys);
  // Whether the server's state was last read for that user (none: the installation).
  bool readFor(const std::optional<std::string>& user) const;
  // Cancels a pending retry timer and gives its count back.
  void cancelRetry();
  // Takes a requested pass, or ends the send loop.
  bool takeSendAgain();
  std::optional<std::string> sessionUser() const { return sessionUser_(); }

  // Engine state outside the document, set and cleared by the service's steps.
  bool engaged = false;
  std::shared_ptr<ConsentWatch> watch;
  std::shared_ptr<ConsentWatch> followed;
  bool following = false;
  bool sending = false;
  bool sendAgain = false;
  std::function<void()> retryCancel;
  int retries = 0;
  ReadFor readForUser;
  std::optional<std::int64_t> learnedSignIn;
  bool stale = false;
  // The one fetch of the platform's keys, running or done.
  std::shared_ptr<ConsentKeysFetch> platformKeys;
  // A refused session was logged; a pass that succeeds forgets it.
  bool sessionRefusedLogged = false;

 private:
  std::string ownHolder() const { return "device:" + install_; }
  // The key's answer, once it is known whether the document is someone else's.
  std::optional<ConsentState> answer(const std::string& key, bool someoneElses) const;
  // The same from the key's effective entry and start state (none: the key has none).
  std::optional<ConsentState> answerOf(const Entry* entry, const ConsentState* start, bool someoneElses) const;
  // Saves with the process's save lock and the store's own held, or notes the save as owed.
  void saveLocked();
  struct Reloaded {
    bool changed = false;
    std::optional<std::string> writeBack;
  };
  Reloaded reloadFrom(std::optional<Kept> stored);
  // The answers of the given keys only, for a step that changes nothing else.
  Answers states(const std::map<std::string, ConsentState>& keys) const;
  bool ownsItem(const Unsent& item, const std::optional<std::string>& scope) const;
  std::string scopeHolder(const std::optional<std::string>& scope) const;

  std::shared_ptr<ConsentStorage> storage_;
  std::string storeKey_;
  std::string install_;
  std::function<std::optional<std::string>()> sessionUser_;
  std::map<std::string, ConsentState> start_;
  std::optional<std::string> textVersion_;
  std::vector<std::string> customKeys_;
  std::function<std::int64_t()> now_;
  Kept kept_;
  std::int64_t lastW_ = 0;
  std::int64_t lastChosen_ = 0;
  std::int64_t loadedAt_ = 0;
  bool loadedEmpty_ = false;
  bool hasOptions_ = false;
  std::function<void()> saveSoon_;
  bool unsaved_ = false;
  std::vector<Told> told_;
};

// How a sync step tells a refusal (never sent again unchanged) from a passing failure: a status
// from 400 to 499 other than 401, 408 and 429.
bool isRefusal(int status);

}  // namespace Tandry
