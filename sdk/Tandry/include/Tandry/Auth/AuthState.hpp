#pragma once

#include "Tandry/AuthAPI/SignInRecords.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Session/Session.hpp"
#include "Tandry/Session/SessionEndReason.hpp"
#include "Tandry/Session/SessionManager.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Tandry {

// The sign-in state for user interfaces: whether someone is signed in, who, with which session,
// and why the last session ended. It follows the session manager and changes only on the main
// executor the application handed the client, in the order the manager reported; each property
// tells its own observers, and only when its value really changed. A session without a user record
// has its user read once per user id (again only after a read that found none).
class AuthState : public std::enable_shared_from_this<AuthState> {
 public:
  enum class Property { session, user, isSignedIn, userId, sessionEndReason };
  // Called on the main executor after the property changed.
  using Observer = std::function<void()>;
  // Reads the signed-in user into the session; whether it found one.
  using ProfileReader = std::function<Runtime::Task<bool>()>;

  // The state of the session the store holds when the client is made; nothing is read or told.
  static std::shared_ptr<AuthState> make(const std::optional<Session>& stored, Runtime::Executor main);
  AuthState(const AuthState&) = delete;
  AuthState& operator=(const AuthState&) = delete;

  // Any thread; the values as last applied on the main executor.
  std::optional<Session> session() const;
  std::optional<AuthAPI::User> user() const;
  bool isSignedIn() const;
  std::optional<std::string> userId() const;
  std::optional<SessionEndReason> sessionEndReason() const;

  // Any thread; gives the id to stop with.
  std::string observe(Property property, Observer observer);
  void stopObserving(const std::string& id);

  // Follows the manager from now on: what its first load finds, then every change. Once.
  void follow(const std::shared_ptr<SessionManager>& manager, ProfileReader readProfile);
  // Shows the session. On the main executor.
  void apply(const std::optional<Session>& session);

  const Runtime::Executor& main() const { return main_; }

 private:
  struct Values {
    std::optional<Session> session;
    std::optional<AuthAPI::User> user;
    bool isSignedIn = false;
    std::optional<std::string> userId;
    std::optional<SessionEndReason> sessionEndReason;
  };
  struct Observation {
    Property property;
    Observer observer;
  };

  AuthState(const std::optional<Session>& stored, Runtime::Executor main);

  // Writes one value when it differs and tells its observers (on the main executor).
  template <class T>
  void set(T Values::*member, const T& value, Property property);
  void setEndReason(std::optional<SessionEndReason> reason);
  void tell(Property property);

  const Runtime::Executor main_;
  mutable Locked<Values> values_;
  Locked<std::map<std::string, Observation>> observers_;
  Locked<std::uint64_t> nextId_{0};
  // On the main executor only.
  ProfileReader readProfile_;
  std::optional<std::string> profileAskedFor_;
};

}  // namespace Tandry
