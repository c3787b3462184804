#pragma once

#include "Tandry/Text/Date.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

// The bytes one transaction moved.
struct TDTransferSize {
  std::int64_t requestHeaderBytesSent = 0;
  std::int64_t requestBodyBytesSent = 0;
  std::int64_t requestBodyBytesBeforeEncoding = 0;
  std::int64_t responseHeaderBytesReceived = 0;
  std::int64_t responseBodyBytesReceived = 0;
  std::int64_t responseBodyBytesAfterDecoding = 0;

  std::int64_t totalBytesSent() const;
  std::int64_t totalBytesReceived() const;
  // Field-wise sums (wrapping at 64 bits).
  TDTransferSize merging(const TDTransferSize& other) const;

  friend bool operator==(const TDTransferSize&, const TDTransferSize&) = default;
};

enum class TDFetchKind { unknown = 0, networkLoad = 1, serverPush = 2, localCache = 3 };

std::optional<TDFetchKind> fetchKind(std::int64_t raw);
std::string_view title(TDFetchKind kind);

// When each phase of one transaction began and ended.
struct TDTransactionTiming {
  std::optional<Date> fetchStart, domainLookupStart, domainLookupEnd, connectStart, secureConnectionStart,
      secureConnectionEnd, connectEnd, requestStart, requestEnd, responseStart, responseEnd;

  friend bool operator==(const TDTransactionTiming&, const TDTransactionTiming&) = default;
};

// One request and answer on one connection. `url` is as the transport sent it; the console
// redacts it before it records the metrics.
struct TDTransaction {
  std::optional<std::string> url;
  std::optional<std::string> method;
  std::optional<std::int64_t> statusCode;
  TDFetchKind fetchKind = TDFetchKind::unknown;
  std::optional<std::string> networkProtocol;
  TDTransactionTiming timing;
  TDTransferSize transferSize;
  bool isProxyConnection = false;
  bool isReusedConnection = false;
  bool isCellular = false;
  bool isExpensive = false;
  bool isConstrained = false;
  bool isMultipath = false;
  std::optional<std::string> localAddress;
  std::optional<std::string> remoteAddress;
  std::optional<std::int64_t> localPort;
  std::optional<std::int64_t> remotePort;
  std::optional<std::string> tlsVersion;
  std::optional<std::string> tlsCipherSuite;

  friend bool operator==(const TDTransaction&, const TDTransaction&) = default;
};

// The timings and sizes of one finished task.
struct TDNetworkMetrics {
  Date taskStart;
  Date taskEnd;
  std::int64_t redirectCount = 0;
  std::vector<TDTransaction> transactions;

  // Seconds from start to end; 0 when negative or not a number.
  double duration() const;
  // Every transaction's sizes added up.
  TDTransferSize totalTransferSize() const;

  friend bool operator==(const TDNetworkMetrics&, const TDNetworkMetrics&) = default;
};

// "TLS 1.3" for 0x0304 and so on; "TLS (n)" for a number without a name.
std::string tlsVersionText(std::uint16_t protocol);
// "0x" and the suite number in upper-case hexadecimal without leading zeros ("0x1301", "0xA").
std::string tlsCipherSuiteText(std::uint16_t suite);

}  // namespace Tandry
