#pragma once

#include "Tandro/BackendError.hpp"
#include "Tandro/JSONDecoder.hpp"
#include "Tandro/TDRoutes.hpp"
#include "Tandro/UploadRoute.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/TandryTransport.hpp"
#include "Tandry/WireText.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tandro {

// The client of one backend of the project: an immutable value that turns route values into calls
// of the core library's transport and reports every failure as a BackendError (typed calls as the
// route's own failure made from it). The core client makes it (tandro); a client without a
// transport says why in `unavailable` and fails every call with that text.
class TndBackendClient {
 public:
  template <class T>
  using Task = Tandry::Runtime::Task<T>;
  using Headers = std::map<std::string, std::string>;

  std::shared_ptr<Tandry::TandryTransport> transport;
  std::optional<std::string> unavailable;
  std::optional<UploadRoute> uploads;
  std::function<std::optional<std::string>()> me;

  // A route with a JSON answer.
  template <TDEndpoint R>
  Task<std::expected<typename R::Response, typename R::Failure>> call(const R& route) const {
    const TDRequest request = route.tdRequest();
    const bool idempotent = routeIdempotent(route);
    const std::optional<TDEncryption> encryption = routeEncryption(route);
    auto bytes = co_await routeBytes(request, idempotent, encryption);
    if (!bytes) co_return std::unexpected(typename R::Failure(bytes.error()));
    auto value = read<typename R::Response>(*bytes);
    if (!value) co_return std::unexpected(typename R::Failure(value.error()));
    co_return std::move(*value);
  }

  // A route whose answer body is dropped unread (an empty answer is fine).
  template <TDVoidEndpoint R>
  Task<std::expected<void, typename R::Failure>> call(const R& route) const {
    const TDRequest request = route.tdRequest();
    const bool idempotent = routeIdempotent(route);
    const std::optional<TDEncryption> encryption = routeEncryption(route);
    auto bytes = co_await routeBytes(request, idempotent, encryption);
    if (!bytes) co_return std::unexpected(typename R::Failure(bytes.error()));
    co_return std::expected<void, typename R::Failure>();
  }

  // A path text ("media/jobs?limit=2": plain segments, escapes sent as written, the query items in
  // the order written) with a body; never marked idempotent.
  template <class T, class B>
  Task<std::expected<T, BackendError>> call(const std::string& path, const B& body, TDMethod method,
                                            const Headers& headers) const {
    const std::optional<TDWireValue> wrapped{TDWireValue(body)};
    co_return co_await untyped<T>(path, wrapped, method, headers);
  }
  template <class T>
  Task<std::expected<T, BackendError>> call(const std::string& path, TDMethod method, const Headers& headers) const {
    const std::optional<TDWireValue> none;
    co_return co_await untyped<T>(path, none, method, headers);
  }

  // The answer's bytes of a route's request, plain or sealed.
  Task<std::expected<std::string, BackendError>> routeBytes(const TDRequest& request, bool idempotent,
                                                            const std::optional<TDEncryption>& encryption) const;
  // The answer's bytes of a route with sealed places, opened.
  Task<std::expected<std::string, BackendError>> sealedBytes(const TDRequest& request, const TDEncryption& encryption,
                                                             bool idempotent) const;
  // Sends one assembled request and gives the answer's body unread.
  Task<std::expected<std::string, BackendError>> plainSend(TDMethod method, const std::string& path,
                                                           const std::vector<Tandry::QueryItem>& query,
                                                           const std::optional<TDWireValue>& body,
                                                           const Headers& headers, bool idempotent) const;

  // The path and query items of an untyped call's path text, or the refusal.
  static std::expected<std::pair<std::string, std::vector<Tandry::QueryItem>>, BackendError> readPathText(
      const std::string& text);
  // The items a URL query parser finds; none when the text is not a valid query.
  static std::vector<Tandry::QueryItem> parseQuery(std::string_view query);

  // Answer bytes read as T with the shared decoder; a failure is `decode`.
  template <class T>
  static std::expected<T, BackendError> read(const std::string& bytes) {
    auto value = JSONDecoder::tandryDefault().decode<T>(bytes);
    if (!value) return std::unexpected(BackendError::decode(CodecFailure(value.error().message)));
    return std::move(*value);
  }

  // The failure that ends a call when the sending itself threw: cancelled, or its text.
  static BackendError sendingFailure(std::exception_ptr failure);

 private:
  template <class T>
  Task<std::expected<T, BackendError>> untyped(const std::string& text, const std::optional<TDWireValue>& body,
                                               TDMethod method, const Headers& headers) const {
    auto target = readPathText(text);
    if (!target) co_return std::unexpected(target.error());
    auto bytes = co_await plainSend(method, target->first, target->second, body, headers, false);
    if (!bytes) co_return std::unexpected(bytes.error());
    co_return read<T>(*bytes);
  }
};

}  // namespace Tandro
