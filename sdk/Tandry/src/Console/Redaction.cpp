#include "Tandry/Console/Redaction.hpp"

#include "Console/RedactionPatterns.hpp"
#include "Tandry/Text/ASCIICase.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace Tandry {

namespace {

constexpr std::array sensitiveHeaderNames = {"apikey", "authorization", "dpop", "proxy-authorization",
                                             "cookie", "set-cookie", "x-api-key", "x-auth-token"};
constexpr std::string_view sdkHeaderPrefix = "x-tandry-";
constexpr std::array clearSDKHeaders = {"x-tandry-sdk", "x-tandry-client-version"};

constexpr std::array sensitiveQueryKeys = {
    "access_token", "api_key", "apikey", "code", "id_token", "password", "refresh_token", "sig", "signature",
    "token", "x-amz-credential", "x-amz-security-token", "x-amz-signature", "key", "auth", "jwt", "se", "sp",
    "sv", "st", "skoid", "sktid", "skt", "ske", "sks", "skv"};

constexpr std::array sensitiveKeyNames = {
    "access_token", "accessToken", "refresh_token", "refreshToken", "id_token", "idToken", "password",
    "newPassword", "currentPassword", "secret", "client_secret", "clientSecret", "apikey", "api_key", "apiKey",
    "authorization", "token", "private_key", "privateKey", "credential", "credentials", "code", "mfa_token",
    "otp", "device_token", "passwd", "auth", "cookie", "session", "jwt", "bearer", "code_verifier",
    "code_challenge", "nonce", "qr_code", "otp_url", "recovery_codes", "backup_codes", "device_code",
    "auth_code", "authorization_code", "verification_code", "password_confirm", "password_confirmation",
    "new_password_confirmation", "secret_key", "access_key", "signing_key", "subscription_key", "appcheck",
    "phone", "phone_number", "mobile", "mobile_number", "msisdn", "tel", "telephone"};

constexpr std::array keyFragments = {"apikey", "appcheck", "subscriptionkey"};

constexpr std::array sensitiveLastWords = {
    "token", "tokens", "secret", "secrets", "password", "passwords", "passwd", "passcode", "passphrase", "otp",
    "totp", "recovery", "verifier", "signature", "credential", "credentials", "cookie", "cookies", "jwt",
    "bearer", "phone", "msisdn"};

template <std::size_t N>
bool isOneOf(std::string_view value, const std::array<const char*, N>& names) {
  return std::ranges::any_of(names, [&](const char* name) { return value == name; });
}

const std::unordered_set<std::string>& normalizedSensitiveKeys() {
  static const auto forms = [] {
    std::unordered_set<std::string> made;
    for (const char* name : sensitiveKeyNames) made.insert(Redaction::normalizedKey(name));
    return made;
  }();
  return forms;
}

// "%5F" and the like decoded; absent when an escape is broken or the result is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '%') {
      out += text[index];
      continue;
    }
    if (index + 2 >= text.size()) return std::nullopt;
    int high = hex(text[index + 1]), low = hex(text[index + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    index += 2;
  }
  int32_t at = 0, length = static_cast<int32_t>(out.size());
  while (at < length) {
    UChar32 scalar;
    U8_NEXT(reinterpret_cast<const uint8_t*>(out.data()), at, length, scalar);
    if (scalar < 0) return std::nullopt;
  }
  return out;
}

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The position of the closing quote of the quoted text opened at `open`, backslashes skipping a byte.
std::size_t closingQuote(std::string_view text, std::size_t open) {
  for (std::size_t index = open + 1; index < text.size(); ++index) {
    if (text[index] == '\\') {
      ++index;
    } else if (text[index] == '"') {
      return index;
    }
  }
  return std::string_view::npos;
}

}  // namespace

namespace Redaction {

bool isSensitiveQueryKey(std::string_view decodedKey) {
  return isSensitiveKey(decodedKey) || isOneOf(lowercased(decodedKey), sensitiveQueryKeys);
}

std::string normalizedKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '_' || c == '-') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::vector<std::string> keyWords(std::string_view key) {
  std::vector<std::string> words;
  std::string word;
  // What the last character added to the current word was: nothing yet, lower case or a number, other.
  enum class Last { none, lowerOrNumber, other } last = Last::none;
  auto close = [&] {
    if (word.empty()) return;
    std::string lower;
    int32_t at = 0, length = static_cast<int32_t>(word.size());
    while (at < length) {
      UChar32 scalar;
      U8_NEXT(reinterpret_cast<const uint8_t*>(word.data()), at, length, scalar);
      UChar32 folded = u_tolower(scalar);
      char buffer[4];
      int32_t written = 0;
      UBool failed = false;
      U8_APPEND(reinterpret_cast<uint8_t*>(buffer), written, 4, folded, failed);
      (void)failed;
      lower.append(buffer, static_cast<std::size_t>(written));
    }
    words.push_back(std::move(lower));
    word.clear();
    last = Last::none;
  };
  int32_t at = 0, length = static_cast<int32_t>(key.size());
  while (at < length) {
    auto start = at;
    UChar32 scalar;
    U8_NEXT(reinterpret_cast<const uint8_t*>(key.data()), at, length, scalar);
    bool letter = scalar >= 0 && u_isalpha(scalar);
    bool number = scalar >= 0 && (u_isdigit(scalar) || u_charType(scalar) == U_LETTER_NUMBER ||
                                  u_charType(scalar) == U_OTHER_NUMBER);
    if (!letter && !number) {
      close();
      continue;
    }
    bool upper = letter && u_isUUppercase(scalar);
    if (upper && last == Last::lowerOrNumber) close();
    word.append(key.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    last = (number || (letter && u_isULowercase(scalar))) ? Last::lowerOrNumber : Last::other;
  }
  close();
  return words;
}

}  // namespace Redaction

namespace {

bool sensitiveByTheRules(std::string_view key) {
  auto normalized = Redaction::normalizedKey(key);
  if (normalizedSensitiveKeys().contains(normalized)) return true;
  for (const char* fragment : keyFragments)
    if (normalized.find(fragment) != std::string::npos) return true;
  auto words = Redaction::keyWords(key);
  return !words.empty() && isOneOf(words.back(), sensitiveLastWords);
}

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// Keys repeat from one record to the next (every realtime frame names "event" and "payload"), and
// the rules take a word split per key, so each thread remembers its recent answers. Short keys
// only, and forgotten all at once when the table is full, so it stays small.
constexpr std::size_t rememberedKeyLength = 64;
constexpr std::size_t rememberedKeys = 512;

}  // namespace

bool isSensitiveKey(std::string_view key) {
  if (key.size() > rememberedKeyLength) return sensitiveByTheRules(key);
  thread_local std::unordered_map<std::string, bool, KeyHash, std::equal_to<>> known;
  if (auto found = known.find(key); found != known.end()) return found->second;
  bool sensitive = sensitiveByTheRules(key);
  if (known.size() >= rememberedKeys) known.clear();
  known.emplace(key, sensitive);
  return sensitive;
}

namespace {

// The query with its sensitive values replaced, or none when nothing changed.
std::optional<std::string> redactedQueryIfAny(std::string_view text) {
  if (text.find('=') == std::string_view::npos) return std::nullopt;
  std::string out;
  bool changed = false;
  std::size_t start = 0;
  while (true) {
    auto end = text.find('&', start);
    auto segment = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    auto equals = segment.find('=');
    bool sensitive = false;
    if (equals != std::string_view::npos && equals > 0) {
      auto key = segment.substr(0, equals);
      if (key.find_first_of(" \"{<\n") == std::string_view::npos) {
        auto decoded = percentDecoded(key);
        sensitive = Redaction::isSensitiveQueryKey(decoded ? *decoded : std::string(key));
      }
    }
    if (start > 0) out += '&';
    if (sensitive) {
      out.append(segment.substr(0, equals + 1));
      out.append(redactionMark);
      changed = changed || segment.substr(equals + 1) != redactionMark;
    } else {
      out.append(segment);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (!changed) return std::nullopt;
  return out;
}

// The text with the values of sensitive quoted keys replaced, or none when nothing changed.
std::optional<std::string> redactedQuotedValuesIfAny(std::string_view text) {
  if (text.find('"') == std::string_view::npos) return std::nullopt;
  std::string out;
  bool replaced = false;
  std::size_t index = 0;
  while (index < text.size()) {
    auto quote = text.find('"', index);
    if (quote == std::string_view::npos) {
      out.append(text.substr(index));
      break;
    }
    out.append(text.substr(index, quote - index));
    auto close = closingQuote(text, quote);
    if (close == std::string_view::npos) {
      out += '"';
      index = quote + 1;
      continue;
    }
    auto next = close + 1;
    while (next < text.size() && isWhite(text[next])) ++next;
    bool textValue = false;
    if (next < text.size() && text[next] == ':') {
      ++next;
      while (next < text.size() && isWhite(text[next])) ++next;
      textValue = next < text.size() && text[next] == '"';
    }
    if (textValue && isSensitiveKey(decodedUTF8(text.substr(quote + 1, close - quote - 1)))) {
      replaced = true;
      out.append(text.substr(quote, next + 1 - quote));
      out.append(redactionMark);
      out += '"';
      auto valueClose = closingQuote(text, next);
      if (valueClose == std::string_view::npos) return out;
      index = valueClose + 1;
      continue;
    }
    out.append(text.substr(quote, close + 1 - quote));
    index = close + 1;
  }
  if (!replaced) return std::nullopt;
  return out;
}

}  // namespace

std::string redactedQuery(std::string_view text) {
  auto changed = redactedQueryIfAny(text);
  return changed ? std::move(*changed) : std::string(text);
}

std::string redactedQuotedValues(std::string_view text) {
  auto changed = redactedQuotedValuesIfAny(text);
  return changed ? std::move(*changed) : std::string(text);
}

namespace {

// The query pass, the quoted-value pass, secrets, then personal data.
void throughTextChain(Redaction::Redacting& redacting) {
  redacting.apply(redactedQueryIfAny, &Redaction::Triggers::equals);
  redacting.apply(redactedQuotedValuesIfAny, &Redaction::Triggers::quote);
  redacting.secrets();
  redacting.personal();
}

}  // namespace

std::string redactedText(std::string_view text) {
  Redaction::Redacting redacting(text);
  throughTextChain(redacting);
  return std::move(redacting).result();
}

std::optional<std::string> Redaction::redactedTextAsReadIfChanged(std::string_view text, Triggers found) {
  Redacting redacting(text, std::move(found));
  throughTextChain(redacting);
  return std::move(redacting).changed();
}

std::map<std::string, std::string> redactedHeaders(const std::map<std::string, std::string>& headers) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : headers) {
    auto lower = lowercased(name);
    bool sensitive;
    if (lower == "idempotency-key") {
      sensitive = false;
    } else if (lower.starts_with(sdkHeaderPrefix)) {
      sensitive = !isOneOf(lower, clearSDKHeaders);
    } else {
      sensitive = isOneOf(lower, sensitiveHeaderNames) || isSensitiveKey(name);
    }
    if (sensitive) {
      out.emplace(name, redactionMark);
    } else if (lower == "location" || lower == "content-location") {
      out.emplace(name, redactedURL(value));
    } else {
      out.emplace(name, redactedText(value));
    }
  }
  return out;
}

std::map<std::string, std::string> redactedMetadata(const std::map<std::string, std::string>& metadata) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : metadata)
    out.emplace(key, isSensitiveKey(key) ? std::string(redactionMark) : redactedText(value));
  return out;
}

TDNetworkMetrics redactedMetrics(TDNetworkMetrics metrics) {
  for (auto& transaction : metrics.transactions)
    if (transaction.url) transaction.url = redactedURL(*transaction.url);
  return metrics;
}

std::optional<TDNetworkMetrics> redactedMetrics(std::optional<TDNetworkMetrics> metrics) {
  if (metrics) metrics = redactedMetrics(std::move(*metrics));
  return metrics;
}

}  // namespace Tandry
