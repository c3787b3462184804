/*
 * Turns the raw figures of a finished request into totals and readable labels. Byte counts are
 * added field by field, per transaction and then over the whole task, with sums that wrap on
 * overflow. Raw codes for the fetch kind, TLS version and cipher suite become text, and unknown
 * ones still get a label.
 */
#include "Tandry/HTTP/TDNetworkMetrics.hpp"

#include <cmath>
#include <cstdio>

namespace Tandry {

namespace {

// Signed overflow is undefined, so the sum is taken unsigned: the largest int64 plus 1 gives the
// smallest int64.
std::int64_t wrappingSum(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace

std::int64_t TDTransferSize::totalBytesSent() const { return wrappingSum(requestHeaderBytesSent, requestBodyBytesSent); }

std::int64_t TDTransferSize::totalBytesReceived() const {
  return wrappingSum(responseHeaderBytesReceived, responseBodyBytesReceived);
}

TDTransferSize TDTransferSize::merging(const TDTransferSize& other) const {
  // Values go in by position, so this order must match the struct's fields.
  return {wrappingSum(requestHeaderBytesSent, other.requestHeaderBytesSent),
          wrappingSum(requestBodyBytesSent, other.requestBodyBytesSent),
          wrappingSum(requestBodyBytesBeforeEncoding, other.requestBodyBytesBeforeEncoding),
          wrappingSum(responseHeaderBytesReceived, other.responseHeaderBytesReceived),
          wrappingSum(responseBodyBytesReceived, other.responseBodyBytesReceived),
          wrappingSum(responseBodyBytesAfterDecoding, other.responseBodyBytesAfterDecoding)};
}

std::optional<TDFetchKind> fetchKind(std::int64_t raw) {
  // Checked before the cast, so no raw value outside 0 to 3 becomes an enumerator.
  if (raw < 0 || raw > 3) return std::nullopt;
  return static_cast<TDFetchKind>(raw);
}

std::string_view title(TDFetchKind kind) {
  switch (kind) {
    case TDFetchKind::networkLoad: return "Network Load";
    case TDFetchKind::serverPush: return "Server Push";
    case TDFetchKind::localCache: return "Cache Lookup";
    case TDFetchKind::unknown: break;
  }
  return "Unknown Fetch Type";
}

double TDNetworkMetrics::duration() const {
  double seconds = taskEnd.secondsSince1970 - taskStart.secondsSince1970;
  // An end before the start, as from a clock set back, counts as 0: 10.0 minus 12.5 gives 0, not
  // -2.5.
  return std::isnan(seconds) || seconds < 0 ? 0 : seconds;
}

TDTransferSize TDNetworkMetrics::totalTransferSize() const {
  TDTransferSize total;
  for (const auto& transaction : transactions) total = total.merging(transaction.transferSize);
  return total;
}

std::string tlsVersionText(std::uint16_t protocol) {
  switch (protocol) {
    case 0x0301: return "TLS 1.0";
    case 0x0302: return "TLS 1.1";
    case 0x0303: return "TLS 1.2";
    case 0x0304: return "TLS 1.3";
    case 0xFEFF: return "DTLS 1.0";
    case 0xFEFD: return "DTLS 1.2";
    // Printed in decimal: 0x0300 gives "TLS (768)".
    default: return "TLS (" + std::to_string(protocol) + ")";
  }
}

std::string tlsCipherSuiteText(std::uint16_t suite) {
  // The longest text, "0xFFFF", takes 7 bytes with its terminator. Short values are not padded:
  // 0x2F gives "0x2F".
  char text[8];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(suite));
  return text;
}

}  // namespace Tandry
