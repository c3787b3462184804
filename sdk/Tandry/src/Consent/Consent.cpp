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
  // Steps only note that a save is owed; the saving thread writes it.
  settings.saveSoon = [saving = saving_] {
    {
      std::lock_guard guard(saving->lock);
      saving->owed = true;
      ++saving->asked;
    }
    saving->changed.notify_all();
  };
  auto engine = std::make_unique<ConsentEngine>(std::move(settings));
  engine->inspected = inspected_.load();
  return engine;
}

std::string Consent::storeKey() {
  return withEngine([](ConsentEngine& engine) { return engine.storeKey(); });
}

void Consent::saveLoop() {
  auto& saving = *saving_;
  std::unique_lock guard(saving.lock);
  for (;;) {
    saving.changed.wait(guard, [&] { return saving.owed || saving.stop; });
    if (!saving.owed) return;
    saving.owed = false;
    saving.writing = true;
    const auto covered = saving.asked;
    guard.unlock();
    auto told = saveOwed();
    // Notices of the merge are not delivered by a service on its way out.
    const bool stopping = [&] {
      std::lock_guard peek(saving.lock);
      return saving.stop;
    }();
    if (!stopping) deliver(std::move(told));
    guard.lock();
    saving.writing = false;
    saving.written = covered;
    saving.changed.notify_all();
  }
}

std::vector<ConsentEngine::Told> Consent::saveOwed() {
  const auto key = storeKey();
  std::vector<ConsentEngine::Told> told;
  ConsentEngine::exclusively(*deps_.storage, [&] {
    if (!withEngine([](ConsentEngine& engine) { return engine.unsaved(); })) return;
    // The store is read and decoded, and written, with no step kept waiting.
    auto stored = withEngine([](ConsentEngine& engine) { return &engine; })->readStored();
    std::optional<std::string> bytes;
    told = core_.withLock([&](std::unique_ptr<ConsentEngine>& engine) {
      bytes = engine->takeSave(stored);
      return engine->takeTold();
    });
    // A failed write is not fatal: the document stays in memory and the next save writes it.
    if (bytes) deps_.storage->write(key, *bytes);
  });
  return told;
}

void Consent::settle() {
  auto& saving = *saving_;
  std::unique_lock guard(saving.lock);
  const auto wanted = saving.asked;
  saving.changed.wait(guard, [&] { return saving.written >= wanted || (saving.stop && !saving.writing); });
}

bool Consent::refresh() {
  const auto key = storeKey();
  bool wanted = false;
  std::vector<ConsentEngine::Told> told;
  ConsentEngine::exclusively(*deps_.storage, [&] {
    auto stored = withEngine([](ConsentEngine& engine) { return &engine; })->readStored();
    std::optional<std::string> back;
    told = core_.withLock([&](std::unique_ptr<ConsentEngine>& engine) {
      auto refreshed = engine->refreshFrom(std::move(stored));
      wanted = refreshed.syncWanted;
      back = std::move(refreshed.writeBack);
      return engine->takeTold();
    });
    if (back) deps_.storage->write(key, *back);
  });
  // Delivered once the store's locks are let go: a listener may call back into the service.
  deliver(std::move(told));
  return wanted;
}

void Consent::start() {
  saver_ = std::thread([this] { saveLoop(); });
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

void Consent::stop() {
  auto stops = stops_.withLock([](auto& list) { return std::exchange(list, {}); });
  for (auto& each : stops)
    if (each) each();
}

Consent::~Consent() {
  stop();
  // What is still owed is written before the service goes.
  {
    std::lock_guard guard(saving_->lock);
    saving_->stop = true;
  }
  saving_->changed.notify_all();
  if (saver_.joinable()) {
    if (saver_.get_id() == std::this_thread::get_id())
      saver_.detach();
    else
      saver_.join();
  }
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
  if (refresh()) scheduleRetry();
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
  inspected_ = true;
  core_.withLock([](std::unique_ptr<ConsentEngine>& engine) {
    if (engine) engine->inspected = true;
  });
  return [weak = weak_from_this(), id] {
    if (auto held = weak.lock()) held->inspectors_.withLock([id](auto& map) { map.erase(id); });
  };
}

bool Consent::engaged() {
  return withEngine([](ConsentEngine& engine) { return engine.engaged; });
}

}  // namespace Tandry
