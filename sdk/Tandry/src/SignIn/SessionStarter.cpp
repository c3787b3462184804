/*
 * Starts a session from a token pair and returns its user, converting users between the API type
 * and the JSON value given to the session. A user that came with the tokens is stored at the
 * start; otherwise it is fetched once the session runs and added then.
 */
#include "Tandry/SignIn/SessionStarter.hpp"

namespace Tandry {

namespace {

TandryError codingError(const std::string& detail) {
  TandryError error;
  error.op = "auth.session";
  error.code = "invalid_user";
  error.message = "auth.session: the user cannot be kept: " + detail;
  return error;
}

}  // namespace

std::expected<JSONValue, TandryError> SessionStarter::userValue(const AuthAPI::User& user) {
  // Encoding can fail by exception or by returned error; both become the same invalid_user error.
  try {
    auto value = JSONValue::from(AuthAPI::encode(user));
    if (!value) return std::unexpected(codingError(value.error().message));
    return *value;
  } catch (const std::exception& failure) {
    return std::unexpected(codingError(failure.what()));
  }
}

std::optional<AuthAPI::User> SessionStarter::user(const JSONValue& value) {
  auto decoded = value.decode<AuthAPI::User>();
  if (!decoded) return std::nullopt;
  return *decoded;
}

Runtime::Task<std::expected<AuthAPI::User, TandryError>> SessionStarter::start(
    const TokenPair& tokens, const std::optional<AuthAPI::User>& user) const {
  std::optional<JSONValue> value;
  if (user) {
    // Converted before the session starts, so a user that cannot be encoded leaves no session
    // behind.
    auto made = userValue(*user);
    if (!made) co_return std::unexpected(made.error());
    value = std::move(*made);
  }
  auto started = co_await session->start(tokens, value, AuthEvent::signedIn);
  if (!started) {
    if (const TandryError* error = started.error().tandryError()) co_return std::unexpected(*error);
    co_return std::unexpected(started.error().asTandryError("auth.session"));
  }
  if (user) co_return *user;
  auto fetched = co_await api.verifyTokenUser();
  // The session has already started here, and this error does not end it.
  if (!fetched) co_return std::unexpected(fetched.error());
  auto fetchedValue = userValue(*fetched);
  if (!fetchedValue) co_return std::unexpected(fetchedValue.error());
  const std::optional<Session> forSession = *started;
  co_await session->updateUser(*fetchedValue, forSession);
  co_return *fetched;
}

}  // namespace Tandry
