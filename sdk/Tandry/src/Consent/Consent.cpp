#include "Tandry/Consent/Consent.hpp"

#include "Tandry/Consent/ConsentChoices.hpp"
#include "Tandry/Consent/ConsentWatch.hpp"

#include <boost/asio/post.hpp>

namespace Tandry {

std::shared_ptr<Consent> Consent::make(Deps deps) {
  std::shared_ptr<Consent> made(new Consent(std::move(deps)));
  made->start();
  return made;
}

Consent::Consent(Deps deps) : deps_(std::move(deps)) {}

std::unique_ptr<ConsentEngine> Consent::makeEngine() {
  // The installation's identity comes first: on a first run it is made and stored in the secure
  // store, which may wait on the user (a keyring to create or unlock).
  ConsentEngine::Settings settings;
  settings.storage = deps_.storage;
  settings.scope = deps_.scope;
  settings.install = deps_.installation->id();
  settings.origin = deps_.installation->origin();
  settings.sessionUser = deps_.sessionUser;
  settings.options = deps_.options;
  settings.now = deps_.clock.now;
  return std::make_unique<ConsentEngine>(std::move(settings));
}

void Consent::start() {
  std::weak_ptr<Consent> weak = weak_from_this();
  auto stop = deps_.storage->watch([weak] {
    if (auto held = weak.lock()) held->storageChanged();
  });
  stops_.withLock([&](auto& stops) { stops.push_back(std::move(stop)); });
  // The engine loads on the executor, never on the thread that made the service.
  boost::asio::post(deps_.executor, [weak] {
    auto held = weak.lock();
    if (held && held->withEngine([](ConsentEngine& engine) { return engine.engagesAtStart(); })) held->engage();
  });
}

Consent::~Consent() {
  auto stops = stops_.withLock([](auto& list) { return std::exchange(list, {}); });
  for (auto& stop : stops)
    if (stop) stop();
}

void Consent::deliver(std::vector<ConsentEngine::Told> told) {
  if (told.empty()) return;
  auto listeners = listeners_.withLock([](const auto& map) {
    std::vector<Listener> copied;
    for (const auto& [_, listener] : map) copied.push_back(listener);
    return copied;
  });
  for (const auto& notice : told)
    for (const auto& listener : listeners) listener(notice.key, notice.state);
  auto inspectors = inspectors_.withLock([](const auto& map) {
    std::vector<Inspector> copied;
    for (const auto& [_, inspector] : map) copied.push_back(inspector);
    return copied;
  });
  for (const auto& notice : told)
    for (const auto& inspector : inspectors) inspector(notice);
}

void Consent::refreshWhenDue() {
  const auto now = deps_.clock.now();
  if (!withEngine([now](ConsentEngine& engine) { return now - engine.loadedAt() > 999; })) return;
  if (withEngine([](ConsentEngine& engine) { return engine.refresh(); })) scheduleRetry();
}

std::optional<ConsentState> Consent::state(const std::string& key) {
  refreshWhenDue();
  return withEngine([&key](ConsentEngine& engine) { return engine.state(key); });
}

std::optional<std::int64_t> Consent::lastDeniedAt(const std::string& key) {
  refreshWhenDue();
  return withEngine([&key](ConsentEngine& engine) { return engine.lastDenied(key); });
}

std::expected<void, TandryError> Consent::set(const std::string& key, ConsentState state) {
  return setMany({{key, state}});
}

std::expected<void, TandryError> Consent::setMany(const std::map<std::string, ConsentState>& choices) {
  if (auto checked = checkChoiceKeys(choices); !checked) return checked;
  if (choices.empty()) return {};
  engage();
  withEngine([&choices](ConsentEngine& engine) { engine.choose(choices); });
  requestSync();
  return {};
}

std::function<void()> Consent::onChange(Listener listener) {
  auto id = nextId_.withLock([](auto& next) { return next++; });
  listeners_.withLock([&](auto& map) { map.emplace(id, std::move(listener)); });
  return [weak = weak_from_this(), id] {
    if (auto held = weak.lock()) held->listeners_.withLock([id](auto& map) { map.erase(id); });
  };
}

std::function<void()> Consent::onInspect(Inspector inspector) {
  auto id = nextId_.withLock([](auto& next) { return next++; });
  inspectors_.withLock([&](auto& map) { map.emplace(id, std::move(inspector)); });
  return [weak = weak_from_this(), id] {
    if (auto held = weak.lock()) held->inspectors_.withLock([id](auto& map) { map.erase(id); });
  };
}

bool Consent::engaged() {
  return withEngine([](ConsentEngine& engine) { return engine.engaged; });
}

}  // namespace Tandry
