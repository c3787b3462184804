// The engine's steps of the sync with the backend: the next batch of a scope, what a sent or
// refused batch leaves, links, and the server's answer merged into the document.
#include "Tandry/Consent/ConsentEngine.hpp"

#include "Tandry/Consent/ConsentClock.hpp"

#include <algorithm>

namespace Tandry {

namespace {

constexpr std::size_t batchLimit = 50;

bool sameChoice(const Unsent& a, const Unsent& b) {
  return a.key == b.key && a.user == b.user && a.state == b.state && a.chosenAt == b.chosenAt;
}

std::string choiceLine(const Unsent& item) {
  return item.key + "|" + std::string(rawValue(item.state)) + "|" + std::to_string(item.chosenAt);
}

std::vector<std::string> appended(const std::optional<std::vector<std::string>>& list,
                                  const std::vector<std::string>& more) {
  auto all = list.value_or(std::vector<std::string>{});
  all.insert(all.end(), more.begin(), more.end());
  return recentUnique(all);
}

}  // namespace

bool isRefusal(int status) { return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429; }

bool ConsentEngine::ownsItem(const Unsent& item, const std::optional<std::string>& scope) const {
  if (scope) return item.user == scope;
  return !item.user && (!item.device || *item.device == install_);
}

std::string ConsentEngine::scopeHolder(const std::optional<std::string>& scope) const {
  return scope ? "user:" + *scope : ownHolder();
}

std::vector<Unsent> ConsentEngine::nextBatch(const std::optional<std::string>& scope) const {
  std::vector<const Unsent*> candidates;
  for (const auto& item : kept_.unsent)
    if (ownsItem(item, scope)) candidates.push_back(&item);
  if (candidates.empty()) return {};
  const Unsent& first = *candidates.front();
  if (first.alone.value_or(false)) return {first};
  std::vector<Unsent> batch;
  std::set<std::string> seen;
  for (const Unsent* item : candidates) {
    if (!seen.insert(item->key).second) continue;
    if (item->alone.value_or(false) || item->textVersion != first.textVersion) continue;
    batch.push_back(*item);
    if (batch.size() == batchLimit) break;
  }
  return batch;
}

void ConsentEngine::markSent(const std::vector<Unsent>& batch) {
  const auto before = states();
  std::erase_if(kept_.unsent, [&](const Unsent& item) {
    return std::ranges::any_of(batch, [&](const Unsent& sent) { return sameChoice(item, sent); });
  });
  std::vector<std::string> markers;
  for (const auto& item : batch) markers.push_back(item.signature());
  kept_.done = appended(kept_.done, markers);
  saveLocked();
  tellChanges(before);
}

void ConsentEngine::markAlone(const std::vector<Unsent>& batch) {
  const auto before = states();
  for (auto& item : kept_.unsent)
    if (std::ranges::any_of(batch, [&](const Unsent& sent) { return sameChoice(item, sent); })) item.alone = true;
  saveLocked();
  tellChanges(before);
}

bool ConsentEngine::refuse(const std::vector<Unsent>& batch, const std::optional<std::string>& scope,
                           const std::optional<std::string>& passUser) {
  const auto before = states();
  std::vector<std::string> lines;
  for (const auto& item : batch) lines.push_back(choiceLine(item));
  auto voided = appended(kept_.voided, lines);
  if (scope != passUser || kept_.holder() != scopeHolder(scope)) {
    kept_.voided = std::move(voided);
    saveLocked();
    tellChanges(before);
    return false;
  }
  for (const auto& item : batch) {
    const bool newer = std::ranges::any_of(kept_.unsent, [&](const Unsent& queued) {
      return queued.key == item.key && (!queued.user || queued.user == scope) && queued.chosenAt > item.chosenAt;
    });
    if (newer) continue;
    auto found = kept_.choices.find(item.key);
    std::optional<std::int64_t> lastDenied;
    if (found != kept_.choices.end()) lastDenied = found->second.lastDeniedAt;
    kept_.choices.insert_or_assign(item.key, Entry{Stored::denied, "app", item.chosenAt, std::nullopt, lastDenied, true});
  }
  kept_.voided = std::move(voided);
  saveLocked();
  tellChanges(before);
  return true;
}

void ConsentEngine::clearLink(const std::string& user) {
  if (kept_.link != user) return;
  const auto before = states();
  kept_.link.reset();
  saveLocked();
  tellChanges(before);
}

void ConsentEngine::apply(const AuthAPI::ConsentState& answer, const std::optional<std::string>& scope,
                          const std::vector<Unsent>& sent) {
  const auto before = states();
  kept_.region = answer.region;
  if (sessionUser_() != scope) {
    // The user changed while the request was out: only the region is taken.
    saveLocked();
    tellChanges(before);
    return;
  }
  std::map<std::string, Entry> server;
  for (const auto& choice : answer.choices) {
    auto state = storedState(choice.state.rawValue);
    if (!state) continue;
    std::optional<std::int64_t> lastDenied;
    if (choice.lastDeniedAt) lastDenied = consentMilliseconds(choice.lastDeniedAt->secondsSince1970);
    server.insert_or_assign(choice.key, Entry{*state, choice.source.rawValue, consentMilliseconds(choice.chosenAt.secondsSince1970),
                                              choice.textVersion, lastDenied, std::nullopt});
  }
  const auto holder = scopeHolder(scope);

  std::vector<std::string> added;
  for (const auto& item : sent) {
    auto found = server.find(item.key);
    if (found == server.end() || found->second.state != item.state || found->second.chosenAt != item.chosenAt)
      added.push_back(choiceLine(item));
  }
  if (kept_.holder() == holder)
    for (const auto& [key, entry] : kept_.choices)
      if (entry.isProvisional()) added.push_back(entrySignature(key, entry));
  if (!added.empty()) kept_.voided = appended(kept_.voided, added);

  if (!scope && kept_.resetAt)
    std::erase_if(server, [reset = *kept_.resetAt](const auto& entry) { return entry.second.chosenAt < reset; });

  std::vector<std::string> reappeared;
  if (kept_.voided) {
    const std::set<std::string> voided(kept_.voided->begin(), kept_.voided->end());
    for (const auto& [key, entry] : server)
      if (auto line = entrySignature(key, entry); voided.contains(line)) reappeared.push_back(std::move(line));
  }
  if (!reappeared.empty()) kept_.unvoid = appended(kept_.unvoid, reappeared);
  const auto live = liveVoids(kept_.voided.value_or(std::vector<std::string>{}), kept_.unvoid.value_or(std::vector<std::string>{}));

  std::map<std::string, Entry> choices;
  if (kept_.holder() != holder) {
    choices = server;
  } else {
    std::set<std::string> keys;
    for (const auto& [key, _] : kept_.choices) keys.insert(key);
    for (const auto& [key, _] : server) keys.insert(key);
    for (const auto& key : keys) {
      const Entry* local = nullptr;
      if (auto found = kept_.choices.find(key); found != kept_.choices.end() && !found->second.isProvisional() &&
                                                !live.contains(entrySignature(key, found->second)))
        local = &found->second;
      const Entry* remote = nullptr;
      if (auto found = server.find(key); found != server.end()) remote = &found->second;
      if (local && remote)
        choices.emplace(key, local->chosenAt > remote->chosenAt ? *local : *remote);
      else if (local || remote)
        choices.emplace(key, local ? *local : *remote);
    }
  }
  for (const auto& item : kept_.unsent) {
    if (!ownsItem(item, scope)) continue;
    auto found = choices.find(item.key);
    if (found != choices.end() && found->second.chosenAt > item.chosenAt) continue;
    std::optional<std::int64_t> lastDenied;
    if (item.state == Stored::denied)
      lastDenied = item.chosenAt;
    else if (found != choices.end())
      lastDenied = found->second.lastDeniedAt;
    choices.insert_or_assign(item.key, Entry{item.state, "app", item.chosenAt, item.textVersion, lastDenied, std::nullopt});
  }

  kept_.whose = scope;
  if (scope)
    kept_.install.reset();
  else
    kept_.install = install_;
  kept_.choices = std::move(choices);
  kept_.unknown = Mark{false, nextW()};
  readForUser = scope;
  stale = false;
  saveLocked();
  tellChanges(before);
}

void ConsentEngine::setKeys(const std::vector<AuthAPI::ConsentKey>& keys) {
  if (kept_.keys == keys) return;
  const auto before = states();
  kept_.keys = keys;
  saveLocked();
  tellChanges(before);
}

bool ConsentEngine::readFor(const std::optional<std::string>& user) const {
  return readForUser.has_value() && *readForUser == user;
}

void ConsentEngine::cancelRetry() {
  if (!retryCancel) return;
  std::exchange(retryCancel, nullptr)();
  retries = std::max(retries - 1, 0);
}

bool ConsentEngine::takeSendAgain() {
  if (sendAgain) {
    sendAgain = false;
    return true;
  }
  sending = false;
  return false;
}

}  // namespace Tandry
