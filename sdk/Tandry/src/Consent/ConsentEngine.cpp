#include "Tandry/Consent/ConsentEngine.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

#include <pthread.h>

namespace Tandry {

namespace {

constexpr std::int64_t eightyNineDays = 89LL * 24 * 60 * 60 * 1000;

// One lock for every engine of the process; the store's own lock is taken inside it. A fork waits
// for a save under way, so that the child's engines never find the lock held by a thread the
// child does not have.
std::mutex& saveLock() {
  static std::mutex lock;
  static const int forkSafe = ::pthread_atfork([] { lock.lock(); }, [] { lock.unlock(); }, [] { lock.unlock(); });
  (void)forkSafe;
  return lock;
}

std::int64_t stampOf(const std::optional<Mark>& mark) { return mark && mark->w > 0 ? mark->w : 0; }

// The moment twelve calendar months before `now` in UTC, the day kept within the month.
std::int64_t twelveMonthsBefore(std::int64_t now) {
  using namespace std::chrono;
  const sys_time<milliseconds> instant{milliseconds(now)};
  const auto day = floor<days>(instant);
  year_month_day date{day};
  if (!date.ok()) return now;
  year_month_day earlier = date - months(12);
  if (!earlier.ok()) earlier = earlier.year() / earlier.month() / last;
  if (!earlier.ok()) return now;
  return (sys_days(earlier) + (instant - day)).time_since_epoch().count();
}

}  // namespace

ConsentEngine::ConsentEngine(Settings settings)
    : storage_(std::move(settings.storage)),
      storeKey_("studio.tandry.consent." + settings.scope + "." + settings.install),
      install_(std::move(settings.install)),
      sessionUser_(std::move(settings.sessionUser)),
      now_(std::move(settings.now)),
      saveSoon_(std::move(settings.saveSoon)) {
  if (settings.options) {
    hasOptions_ = true;
    start_ = settings.options->start;
    textVersion_ = settings.options->textVersion;
    customKeys_ = settings.options->customKeys;
  }
  kept_.install = install_;
  auto loaded = load();
  loadedAt_ = now_();
  const bool madeNow = settings.origin == Installation::Origin::made;
  switch (loaded.kind) {
    case Loaded::Kind::kept:
      if (!loaded.document.whose && loaded.document.install && *loaded.document.install != install_) {
        // Another installation's document (a restored backup): only users' queued choices and the
        // platform keys are still this installation's business.
        Kept fresh;
        fresh.install = install_;
        for (const auto& item : loaded.document.unsent)
          if (item.user) fresh.unsent.push_back(item);
        fresh.keys = loaded.document.keys;
        kept_ = std::move(fresh);
        if (!madeNow) kept_.unknown = Mark{true, nextW()};
      } else {
        kept_ = std::move(loaded.document);
      }
      break;
    case Loaded::Kind::empty:
      loadedEmpty_ = true;
      if (madeNow) {
        saveLocked();
        told_.clear();
      } else {
        kept_.unknown = Mark{true, nextW()};
      }
      break;
    case Loaded::Kind::unreadable:
      kept_.unknown = Mark{true, nextW()};
      break;
  }
}

bool ConsentEngine::engagesAtStart() const {
  if (hasOptions_) return true;
  if (loadedEmpty_) return false;
  return (kept_.unknown && kept_.unknown->on) || !kept_.unsent.empty() || kept_.link || !kept_.choices.empty();
}

ConsentEngine::Loaded ConsentEngine::load() const {
  auto read = storage_->read(storeKey_);
  switch (read.kind) {
    case ConsentStorageRead::Kind::missing: return {Loaded::Kind::empty, {}};
    case ConsentStorageRead::Kind::unreadable: return {Loaded::Kind::unreadable, {}};
    case ConsentStorageRead::Kind::found: break;
  }
  auto document = Kept::decode(read.bytes);
  if (!document) return {Loaded::Kind::unreadable, {}};
  return {Loaded::Kind::kept, std::move(*document)};
}

std::int64_t ConsentEngine::nextW() {
  lastW_ = std::max({now_(), lastW_ + 1, stampOf(kept_.unknown) + 1});
  return lastW_;
}

std::string ConsentEngine::holder() const {
  auto user = sessionUser_();
  return user ? "user:" + *user : ownHolder();
}

std::optional<ConsentState> ConsentEngine::state(const std::string& key) const {
  return answer(key, kept_.holder() != holder());
}

std::optional<ConsentState> ConsentEngine::answer(const std::string& key, bool someoneElses) const {
  if (someoneElses) return ConsentState::denied;
  // A recorded choice answers without the start states being looked at.
  const Entry* entry = kept_.effectiveEntry(key);
  if (entry && entry->state != Stored::unset) return answerOf(entry, nullptr, false);
  auto found = start_.find(key);
  return answerOf(entry, found == start_.end() ? nullptr : &found->second, false);
}

std::optional<ConsentState> ConsentEngine::answerOf(const Entry* entry, const ConsentState* start, bool someoneElses) const {
  if (someoneElses) return ConsentState::denied;
  if (entry) {
    if (entry->state == Stored::granted) return ConsentState::granted;
    if (entry->state == Stored::denied) return ConsentState::denied;
  }
  if (kept_.unknown && kept_.unknown->on) return ConsentState::denied;
  if (!start) return std::nullopt;
  return *start;
}

std::optional<std::int64_t> ConsentEngine::lastDenied(const std::string& key) const {
  auto found = kept_.choices.find(key);
  if (found == kept_.choices.end()) return std::nullopt;
  return found->second.lastDeniedAt;
}

ConsentEngine::Answers ConsentEngine::states() const {
  // The holder is asked once for the whole list, not once per key.
  const bool someoneElses = kept_.holder() != holder();
  Answers answers;
  answers.reserve(start_.size() + kept_.choices.size());
  // Both maps are sorted: one walk through them in step gives each key once, in order, with its
  // entry and start state at hand.
  auto started = start_.begin();
  auto chosen = kept_.choices.begin();
  while (started != start_.end() || chosen != kept_.choices.end()) {
    const bool fromStart = started != start_.end() && (chosen == kept_.choices.end() || started->first <= chosen->first);
    const bool fromChoices = chosen != kept_.choices.end() && (started == start_.end() || chosen->first <= started->first);
    const std::string& key = fromStart ? started->first : chosen->first;
    const Entry* entry = fromChoices && kept_.isEffective(chosen->second) ? &chosen->second : nullptr;
    answers.emplace_back(key, answerOf(entry, fromStart ? &started->second : nullptr, someoneElses));
    if (fromStart) ++started;
    if (fromChoices) ++chosen;
  }
  return answers;
}

ConsentEngine::Answers ConsentEngine::states(const std::map<std::string, ConsentState>& keys) const {
  const bool someoneElses = kept_.holder() != holder();
  Answers answers;
  answers.reserve(keys.size());
  for (const auto& [key, _] : keys) answers.emplace_back(key, answer(key, someoneElses));
  return answers;
}

void ConsentEngine::tellChanges(const Answers& before) { tellBetween(before, states()); }

void ConsentEngine::tellBetween(const Answers& before, const Answers& after) {
  std::string now;
  auto tell = [&](const std::string& key, std::optional<ConsentState> old, std::optional<ConsentState> fresh) {
    if (old == fresh) return;
    if (now.empty()) now = holder();
    // The whole document goes with a notice only to inspectors; without one it is not copied.
    told_.push_back({key, fresh, inspected ? kept_ : Kept{}, now});
  };
  // Both lists are sorted by key: one walk through them in step, keys in ascending order.
  auto was = before.begin();
  auto is = after.begin();
  while (was != before.end() || is != after.end()) {
    if (is == after.end() || (was != before.end() && was->first < is->first)) {
      tell(was->first, was->second, std::nullopt);
      ++was;
    } else if (was == before.end() || is->first < was->first) {
      tell(is->first, std::nullopt, is->second);
      ++is;
    } else {
      tell(is->first, was->second, is->second);
      ++was;
      ++is;
    }
  }
}

std::vector<ConsentEngine::Told> ConsentEngine::takeTold() { return std::exchange(told_, {}); }

void ConsentEngine::choose(const std::map<std::string, ConsentState>& choices) {
  const std::int64_t chosenAt = std::max(now_(), lastChosen_ + 1);
  lastChosen_ = chosenAt;
  const auto user = sessionUser_();
  // Written later, the choices change the answers of their own keys only; written now, the merge
  // with what is stored may change any.
  const bool deferred = static_cast<bool>(saveSoon_);
  const auto before = deferred ? states(choices) : states();
  for (const auto& [key, state] : choices)
    record({key, state == ConsentState::granted ? Stored::granted : Stored::denied, chosenAt, textVersion_, user,
            std::nullopt, std::nullopt});
  saveLocked();
  if (deferred)
    tellBetween(before, states(choices));
  else
    tellChanges(before);
}

void ConsentEngine::record(Unsent item) {
  if (!item.user) item.device = install_;
  if (kept_.unsent.empty() || item.chosenAt > kept_.unsent.back().chosenAt) {
    // Later than every queued item (the queue is ordered by time): its signature is new and its
    // place is last, as tidying would leave it.
    kept_.unsent.push_back(item);
  } else {
    auto queue = kept_.unsent;
    queue.push_back(item);
    kept_.unsent = tidyUnsent(queue);
  }
  if ((item.user ? "user:" + *item.user : ownHolder()) != kept_.holder()) return;
  auto& entry = kept_.choices[item.key];
  const auto lastDenied = item.state == Stored::denied ? std::optional(item.chosenAt) : entry.lastDeniedAt;
  entry = Entry{item.state, "app", item.chosenAt, item.textVersion, lastDenied, std::nullopt};
}

std::vector<std::string> ConsentEngine::needsAsking(const std::vector<std::string>& keys,
                                                    const std::set<std::string>& ads) const {
  const std::int64_t cutoff = twelveMonthsBefore(now_());
  const bool usRules = kept_.region && kept_.region->jurisdiction.rawValue == "us" && !ads.empty();
  std::vector<std::string> asked;
  for (const auto& key : keys) {
    auto found = kept_.choices.find(key);
    const Entry* entry = found == kept_.choices.end() ? nullptr : &found->second;
    bool ask = false;
    if (usRules && ads.contains(key) && entry && entry->lastDeniedAt && *entry->lastDeniedAt > cutoff)
      ask = false;
    else if (!entry || entry->state == Stored::unset)
      ask = true;
    else if (textVersion_ && entry->source == "app")
      ask = entry->textVersion != textVersion_;
    if (ask) asked.push_back(key);
  }
  return asked;
}

void ConsentEngine::noteSignIn() {
  if (!learnedSignIn) learnedSignIn = now_();
}

void ConsentEngine::learnLink(const std::string& user) {
  const auto before = states();
  readForUser.reset();
  learnedSignIn = now_();
  kept_.link = user;
  saveLocked();
  tellChanges(before);
}

bool ConsentEngine::endSession(bool forgetSignIn) {
  if (sessionUser_()) {
    readForUser.reset();
    learnedSignIn.reset();
    return true;
  }
  signedOut(forgetSignIn ? std::nullopt : learnedSignIn);
  return false;
}

void ConsentEngine::signedOut(std::optional<std::int64_t> since) {
  readForUser.reset();
  learnedSignIn.reset();
  const auto before = states();
  const std::int64_t t = now_();
  std::int64_t cutoff = 0;
  if (since) {
    cutoff = std::max(*since, t - eightyNineDays);
  } else {
    cutoff = std::max(t, lastChosen_ + 1);
    lastChosen_ = cutoff;
  }
  const bool ownDevice = kept_.holder() == ownHolder();

  std::set<std::string> affected;
  std::map<std::string, Entry> choices;
  for (const auto& [key, entry] : kept_.choices) {
    if (entry.state != Stored::unset) affected.insert(key);
    if (ownDevice && since && entry.chosenAt >= cutoff) {
      choices.emplace(key, entry);
      continue;
    }
    choices.emplace(key, Entry{Stored::unset, "app", cutoff, std::nullopt, entry.lastDeniedAt, std::nullopt});
  }

  std::vector<Unsent> queue;
  std::vector<std::string> done = kept_.done.value_or(std::vector<std::string>{});
  for (const auto& item : kept_.unsent) {
    const bool ours = !item.user && (!item.device || *item.device == install_);
    if (ours && (!since || item.chosenAt < cutoff)) {
      affected.insert(item.key);
      done.push_back(item.signature());
      continue;
    }
    queue.push_back(item);
  }
  for (const auto& [key, _] : start_) affected.insert(key);
  for (const auto& key : customKeys_) affected.insert(key);
  if (kept_.keys)
    for (const auto& key : *kept_.keys) affected.insert(key.key);

  Kept fresh;
  fresh.install = install_;
  fresh.resetAt = cutoff;
  fresh.choices = std::move(choices);
  fresh.unsent = std::move(queue);
  done = recentUnique(done);
  if (!done.empty()) fresh.done = std::move(done);
  fresh.voided = kept_.voided;
  fresh.unvoid = kept_.unvoid;
  fresh.region = kept_.region;
  fresh.keys = kept_.keys;
  if (!ownDevice && since) {
    lastW_ = std::max({t, lastW_ + 1, stampOf(kept_.unknown) + 1});
    fresh.unknown = Mark{true, lastW_};
  } else {
    fresh.unknown = kept_.unknown;
  }
  kept_ = std::move(fresh);

  for (const auto& key : affected) {
    auto found = kept_.choices.find(key);
    if (found != kept_.choices.end() && found->second.chosenAt > cutoff) continue;
    record({key, Stored::unset, cutoff, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  }
  saveLocked();
  tellChanges(before);
}

void ConsentEngine::markUnknown(const std::string& user) {
  if (kept_.holder() != "user:" + user) return;
  const auto before = states();
  kept_.unknown = Mark{true, nextW()};
  saveLocked();
  tellChanges(before);
}

void ConsentEngine::save() { saveLocked(); }

void ConsentEngine::exclusively(ConsentStorage& storage, const std::function<void()>& body) {
  std::lock_guard guard(saveLock());
  storage.exclusively(body);
}

std::optional<Kept> ConsentEngine::readStored() const {
  auto read = storage_->read(storeKey_);
  if (read.kind != ConsentStorageRead::Kind::found) return std::nullopt;
  return Kept::decode(read.bytes);
}

void ConsentEngine::saveLocked() {
  if (saveSoon_) {
    unsaved_ = true;
    saveSoon_();
    return;
  }
  exclusively(*storage_, [&] {
    // A failed write is not fatal: the document stays in memory and the next save writes it.
    if (auto bytes = takeSave(readStored())) storage_->write(storeKey_, *bytes);
  });
}

std::optional<std::string> ConsentEngine::takeSave(const std::optional<Kept>& stored) {
  unsaved_ = false;
  if (stored) {
    // Written later than its step, the merge tells what it changes itself.
    const bool deferred = static_cast<bool>(saveSoon_);
    Answers before;
    if (deferred) before = states();
    kept_ = Kept::merge(*stored, kept_, true, holder());
    if (deferred) tellChanges(before);
    // Nothing would change: no write, and no one woken for nothing.
    if (kept_ == *stored) return std::nullopt;
  }
  return kept_.encode();
}

ConsentEngine::Reloaded ConsentEngine::reloadFrom(std::optional<Kept> stored) {
  if (!stored) {
    unsaved_ = false;
    return {false, kept_.encode()};
  }
  bool same = false;
  if (unsaved_) {
    // A change of ours waits to be written: it is the newer one, so the owed save runs now.
    unsaved_ = false;
    kept_ = Kept::merge(std::move(*stored), kept_, true, holder(), same);
    return {true, same ? std::nullopt : std::optional(kept_.encode())};
  }
  const auto storedHolder = stored->holder();
  kept_ = Kept::merge(std::move(*stored), kept_, false, holder(), same);
  if (storedHolder != kept_.holder() || same) return {true, std::nullopt};
  return {true, kept_.encode()};
}

bool ConsentEngine::reload() {
  bool changed = false;
  exclusively(*storage_, [&] {
    auto reloaded = reloadFrom(readStored());
    if (reloaded.writeBack) storage_->write(storeKey_, *reloaded.writeBack);
    changed = reloaded.changed;
  });
  return changed;
}

bool ConsentEngine::refresh() {
  bool wanted = false;
  exclusively(*storage_, [&] {
    auto refreshed = refreshFrom(readStored());
    if (refreshed.writeBack) storage_->write(storeKey_, *refreshed.writeBack);
    wanted = refreshed.syncWanted;
  });
  return wanted;
}

ConsentEngine::Refreshed ConsentEngine::refreshFrom(std::optional<Kept> stored) {
  loadedAt_ = now_();
  const auto before = states();
  auto reloaded = reloadFrom(std::move(stored));
  if (!reloaded.changed) return {false, std::move(reloaded.writeBack)};
  tellChanges(before);
  if (!engaged) return {false, std::move(reloaded.writeBack)};
  if (needsRead()) return {true, std::move(reloaded.writeBack)};
  const auto user = sessionUser_();
  const bool owed = std::ranges::any_of(kept_.unsent, [&](const Unsent& item) {
    return item.user ? item.user == user : !item.device || *item.device == install_;
  });
  return {owed, std::move(reloaded.writeBack)};
}

bool ConsentEngine::needsRead() const {
  if (stale || (kept_.unknown && kept_.unknown->on) || kept_.holder() != holder()) return true;
  return std::ranges::any_of(kept_.choices, [](const auto& entry) { return entry.second.isProvisional(); });
}

}  // namespace Tandry
