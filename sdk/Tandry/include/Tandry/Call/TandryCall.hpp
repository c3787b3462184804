#pragma once

#include "Tandry/Text/JSONError.hpp"
#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Call/TandryAnswerKind.hpp"
#include "Tandry/Call/TandryBody.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/WireText.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {

// One request of a contract operation, before a transport turns it into HTTP.
class TandryCall {
 public:
  // Alternatives of credentials; each inner list names schemes that must all be supplied.
  using Auth = std::vector<std::vector<std::string>>;
  using Answers = std::map<int, TandryAnswerKind>;

  TandryCall(std::string op, std::string method, std::string path, Auth auth, Answers answers, bool idempotent);

  const std::string& op() const { return op_; }
  const std::string& method() const { return method_; }
  const std::string& path() const { return path_; }
  const Auth& auth() const { return auth_; }
  const Answers& answers() const { return answers_; }
  bool idempotent() const { return idempotent_; }

  const std::vector<QueryItem>& query() const { return query_; }
  std::vector<QueryItem>& query() { return query_; }
  const std::map<std::string, std::string>& headers() const { return headers_; }
  std::map<std::string, std::string>& headers() { return headers_; }
  const std::optional<TandryBody>& body() const { return body_; }
  void setBody(std::optional<TandryBody> body) { body_ = std::move(body); }

  // The most bytes of a declared answer's body that the transport reads into memory; a longer
  // answer fails with "answer_too_large". Unless set: 64 MiB, or 1 GiB when some declared answer
  // is raw bytes.
  static constexpr std::size_t jsonBodyLimit = std::size_t{64} << 20;
  static constexpr std::size_t rawBodyLimit = std::size_t{1} << 30;
  std::size_t bodyLimit() const;
  void setBodyLimit(std::optional<std::size_t> limit) { bodyLimit_ = limit; }

  // The instant by which every send of this call, retries included, must be over (monotonic
  // clock); none leaves each send to its transport's own time limit.
  using Deadline = std::chrono::steady_clock::time_point;
  const std::optional<Deadline>& deadline() const { return deadline_; }
  void setDeadline(std::optional<Deadline> deadline) { deadline_ = deadline; }

  // The value encoded as one path segment; "", "." and ".." are refused.
  static std::expected<std::string, TandryError> segment(const std::string& op, const std::string& name,
                                                         std::string_view value);

  // Appends the value's query items (lists repeat the name; null and absent add nothing).
  template <class T>
  std::expected<void, JSONError> query(const std::string& name, const T& value) {
    auto json = TandryJSON::toJSON(value);
    if (!json) return std::unexpected(json.error());
    return queryFrom(name, *json);
  }
  template <class T>
  std::expected<void, JSONError> query(const std::string& name, const std::optional<T>& value) {
    if (!value) return {};
    return query(name, *value);
  }

  // Sets the header to the value's text form; an absent value leaves the headers as they are.
  template <class T>
  std::expected<void, JSONError> header(const std::string& name, const T& value) {
    auto formed = text(value);
    if (!formed) return std::unexpected(formed.error());
    headers_[name] = std::move(*formed);
    return {};
  }
  template <class T>
  std::expected<void, JSONError> header(const std::string& name, const std::optional<T>& value) {
    if (!value) return {};
    return header(name, *value);
  }

  // The text form of a value as headers and query items carry it.
  template <class T>
  static std::expected<std::string, JSONError> text(const T& value) {
    auto json = TandryJSON::toJSON(value);
    if (!json) return std::unexpected(json.error());
    auto converted = JSONValue::from(*json);
    if (!converted) return std::unexpected(converted.error());
    return WireText::textForm(*converted);
  }

  // The path, and "?" with the encoded query when there is one.
  std::string target() const;
  // Some alternative can be met with the signed-in user's access token.
  bool takesUserToken() const;

 private:
  std::expected<void, JSONError> queryFrom(const std::string& name, const nlohmann::json& json);

  std::string op_;
  std::string method_;
  std::string path_;
  Auth auth_;
  Answers answers_;
  std::vector<QueryItem> query_;
  std::map<std::string, std::string> headers_;
  std::optional<TandryBody> body_;
  bool idempotent_;
  std::optional<std::size_t> bodyLimit_;
  std::optional<Deadline> deadline_;
};

}  // namespace Tandry
