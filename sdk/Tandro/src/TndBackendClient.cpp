/*
 * Turns route text into a checked path and query, sends plain requests, and maps thrown failures
 * to BackendError. routeBytes is the fork: with encryption it hands the request to sealedBytes,
 * otherwise to plainSend. Both paths use sendingFailure, so cancellation and network trouble read
 * the same to the caller.
 */
#include "TextChecks.hpp"
#include "Tandro/TndBackendClient.hpp"

#include "Tandro/RequestAssembly.hpp"
#include "Tandro/Texts.hpp"
#include "Tandry/Runtime/Cancelled.hpp"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

namespace Tandro {
namespace {

// The percent sign is missing from the set because parseQuery checks escapes itself; a space, a #
// or a non-ASCII byte makes the whole query unreadable.
bool isQueryCharacter(char c) {
  static constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/?";
  return allowed.find(c) != std::string_view::npos;
}

}  // namespace

// Reading is all or nothing: one bad character or escape gives an empty list. For example,
// a=1&b&c= gives a with the value 1, b marked as having no value, and c with an empty value. A
// plus sign stays a plus sign.
std::vector<Tandry::QueryItem> TndBackendClient::parseQuery(std::string_view query) {
  if (query.empty()) return {};
  for (std::size_t i = 0; i < query.size(); ++i) {
    if (query[i] == '%') {
      // The loop does not skip the two digits after an escape; they pass the character check on
      // their own.
      if (i + 2 >= query.size() || PercentDecoding::hexValue(query[i + 1]) < 0 ||
          PercentDecoding::hexValue(query[i + 2]) < 0)
        return {};
    } else if (!isQueryCharacter(query[i])) {
      return {};
    }
  }
  std::vector<Tandry::QueryItem> items;
  std::size_t start = 0;
  // The comparison includes the end, so a trailing & yields one last item: a=1& gives a, then an
  // item with an empty name and no value.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view pair = query.substr(start, end - start);
    // Only the first equals sign splits the pair, so a=b=c gives the value b=c.
    auto equals = pair.find('=');
    auto name = PercentDecoding::decoded(pair.substr(0, equals));
    if (!name) return {};
    Tandry::QueryItem item{*name, ""};
    if (equals == std::string_view::npos) {
      item.hasValue = false;
    } else {
      auto value = PercentDecoding::decoded(pair.substr(equals + 1));
      if (!value) return {};
      item.value = *value;
    }
    items.push_back(std::move(item));
    start = end + 1;
  }
  return items;
}

// The text notes/list?x=1 becomes the path /notes/list with the item x=1. A path segment that is
// not plain is an error, while a malformed query just yields no items.
std::expected<std::pair<std::string, std::vector<Tandry::QueryItem>>, BackendError> TndBackendClient::readPathText(
    const std::string& text) {
  auto mark = text.find('?');
  std::string part = text.substr(0, mark);
  std::string path = part.starts_with('/') ? part : "/" + part;
  // Empty text and a lone slash both end up as /, which has no segments to check.
  if (path != "/") {
    std::size_t start = 1;
    while (true) {
      std::size_t next = path.find('/', start);
      std::string segment = path.substr(start, next == std::string::npos ? std::string::npos : next - start);
      if (!TDPathSegment::isPlain(segment))
        return std::unexpected(BackendError::encode(
            CodecFailure(std::string(Texts::theRoute) + part + std::string(Texts::isNotPlainSegments))));
      if (next == std::string::npos) break;
      start = next + 1;
    }
  }
  std::vector<Tandry::QueryItem> items;
  if (mark != std::string::npos) items = parseQuery(std::string_view(text).substr(mark + 1));
  return std::pair{std::move(path), std::move(items)};
}

// The order of the handlers matters: system_error is itself a std::exception, so the general
// handler must come after it or aborted operations would no longer be reported as cancelled. The
// pointer must hold an exception.
BackendError TndBackendClient::sendingFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Tandry::Runtime::Cancelled&) {
    return BackendError::network(TransportFailure(std::string(Texts::cancelled)));
  } catch (const boost::system::system_error& error) {
    if (error.code() == boost::asio::error::operation_aborted)
      return BackendError::network(TransportFailure(std::string(Texts::cancelled)));
    return BackendError::network(TransportFailure(error.what()));
  } catch (const std::exception& error) {
    return BackendError::network(TransportFailure(error.what()));
  } catch (...) {
    return BackendError::network(TransportFailure(std::string(Texts::unknownFailure)));
  }
}

TndBackendClient::Task<std::expected<std::string, BackendError>> TndBackendClient::routeBytes(
    const TDRequest& request, bool idempotent, const std::optional<TDEncryption>& encryption) const {
  // Checked before the fork, so a bad path fails the same way with or without encryption.
  auto path = TDPathSegment::pathText(request.path);
  if (!path) co_return std::unexpected(path.error());
  if (encryption) co_return co_await sealedBytes(request, *encryption, idempotent);
  const auto items = request.queryItems();
  co_return co_await plainSend(request.method, *path, items, request.body, request.headers, idempotent);
}

TndBackendClient::Task<std::expected<std::string, BackendError>> TndBackendClient::plainSend(
    TDMethod method, const std::string& path, const std::vector<Tandry::QueryItem>& query,
    const std::optional<TDWireValue>& body, const Headers& headers, bool idempotent) const {
  if (!transport) co_return std::unexpected(BackendError::transport(TransportFailure(unavailable.value_or(""))));
  auto call = RequestAssembly::coreCall(method, path, query, body, headers, idempotent);
  if (!call) co_return std::unexpected(call.error());
  std::exception_ptr thrown;
  std::expected<Tandry::TandryReply, Tandry::TandryError> reply = std::unexpected(Tandry::TandryError{});
  try {
    reply = co_await Tandry::Runtime::asCancelled(transport->send(*call));
  } catch (...) {
    thrown = std::current_exception();
  }
  // Tested before the reply, which still holds its placeholder error when the send threw.
  if (thrown) co_return std::unexpected(sendingFailure(thrown));
  if (!reply) co_return std::unexpected(BackendError::from(reply.error()));
  co_return std::move(reply->data);
}

}  // namespace Tandro
