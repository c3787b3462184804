#include "Tandry/Auth/AuthState.hpp"

#include "Tandry/SignIn/SessionStarter.hpp"

#include <boost/asio/post.hpp>

#include <vector>

namespace Tandry {

namespace {

std::optional<AuthAPI::User> userOf(const std::optional<Session>& session) {
  if (!session || !session->user()) return std::nullopt;
  return SessionStarter::user(*session->user());
}

}  // namespace

std::shared_ptr<AuthState> AuthState::make(const std::optional<Session>& stored, Runtime::Executor main) {
  return std::shared_ptr<AuthState>(new AuthState(stored, std::move(main)));
}

AuthState::AuthState(const std::optional<Session>& stored, Runtime::Executor main) : main_(std::move(main)) {
  values_.withLock([&](Values& values) {
    values.session = stored;
    values.user = userOf(stored);
    values.isSignedIn = stored.has_value();
    if (stored) values.userId = stored->userId();
  });
}

std::optional<Session> AuthState::session() const {
  return values_.withLock([](const Values& values) { return values.session; });
}
std::optional<AuthAPI::User> AuthState::user() const {
  return values_.withLock([](const Values& values) { return values.user; });
}
bool AuthState::isSignedIn() const {
  return values_.withLock([](const Values& values) { return values.isSignedIn; });
}
std::optional<std::string> AuthState::userId() const {
  return values_.withLock([](const Values& values) { return values.userId; });
}
std::optional<SessionEndReason> AuthState::sessionEndReason() const {
  return values_.withLock([](const Values& values) { return values.sessionEndReason; });
}

std::string AuthState::observe(Property property, Observer observer) {
  const std::string id = std::to_string(nextId_.withLock([](std::uint64_t& next) { return next++; }));
  observers_.withLock([&](auto& observers) { observers[id] = Observation{property, std::move(observer)}; });
  return id;
}

void AuthState::stopObserving(const std::string& id) {
  observers_.withLock([&](auto& observers) { observers.erase(id); });
}

void AuthState::tell(Property property) {
  std::vector<Observer> told;
  observers_.withLock([&](auto& observers) {
    for (const auto& [id, observation] : observers)
      if (observation.property == property) told.push_back(observation.observer);
  });
  for (const auto& observer : told) observer();
}

template <class T>
void AuthState::set(T Values::*member, const T& value, Property property) {
  const bool changed = values_.withLock([&](Values& values) {
    if (values.*member == value) return false;
    values.*member = value;
    return true;
  });
  if (changed) tell(property);
}

void AuthState::setEndReason(std::optional<SessionEndReason> reason) {
  set(&Values::sessionEndReason, reason, Property::sessionEndReason);
}

void AuthState::follow(const std::shared_ptr<SessionManager>& manager, ProfileReader readProfile) {
  // The reader is in place before any change arrives: those are posted after this. The session
  // shown is applied once more, which changes nothing visible but reads its user when it has none.
  boost::asio::post(main_, [weak = weak_from_this(), readProfile = std::move(readProfile)]() mutable {
    auto state = weak.lock();
    if (!state) return;
    state->readProfile_ = std::move(readProfile);
    state->apply(state->session());
  });
  // Each change is posted to the main executor as the manager reports it, so the properties take
  // them in the manager's order, each in full before the next. The watcher is kept at once (the
  // manager's first load reports what it found) and holds the state weakly.
  manager->watch([weak = weak_from_this(), main = main_](const std::optional<Session>& session,
                                                         std::optional<SessionEndReason> reason) {
    boost::asio::post(main, [weak, session, reason] {
      auto state = weak.lock();
      if (!state) return;
      state->apply(session);
      state->setEndReason(reason);
    });
  });
}

void AuthState::apply(const std::optional<Session>& session) {
  set(&Values::session, session, Property::session);
  set(&Values::isSignedIn, session.has_value(), Property::isSignedIn);
  const std::optional<std::string> userId = session ? std::optional(session->userId()) : std::nullopt;
  set(&Values::userId, userId, Property::userId);
  const std::optional<AuthAPI::User> user = userOf(session);
  set(&Values::user, user, Property::user);

  // A session without its user: read it once for this user id.
  if (!session || user || !readProfile_ || profileAskedFor_ == session->userId()) return;
  profileAskedFor_ = session->userId();
  Runtime::spawn(main_,
                 [weak = weak_from_this(), reader = readProfile_, asked = session->userId()]() -> Runtime::Task<void> {
                   const bool found = co_await reader();
                   auto state = weak.lock();
                   // None found: a later change for this user asks again.
                   if (!found && state && state->profileAskedFor_ == asked) state->profileAskedFor_.reset();
                 });
}

}  // namespace Tandry
