/*
 * Checks path segments and joins them into the path of a request. Literal segments may already
 * hold percent escapes and are copied as they stand, while parameters are encoded on the way in.
 * Both kinds go through the same test on their real text, which refuses dot segments and invisible
 * control characters.
 */
#include "TextChecks.hpp"
#include "Tandro/TDPathSegment.hpp"

#include "Tandro/BackendError.hpp"
#include "Tandro/Texts.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <string_view>

namespace Tandro {
namespace {

// Holds "%" because literals may carry escapes; the set for parameters below lacks it, so a
// percent sign there is encoded.
constexpr std::string_view plainSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,=:@%";
constexpr std::string_view componentSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()";

std::optional<std::string> percentDecoded(std::string_view text) {
  auto out = PercentDecoding::decoded(text);
  if (!out || !PercentDecoding::validUTF8(*out)) return std::nullopt;
  return out;
}

BackendError refusal(std::string_view start, const std::string& text, std::string_view end) {
  return BackendError::encode(CodecFailure(std::string(start) + text + std::string(end)));
}

}  // namespace

bool TDPathSegment::isOneSegment(std::string_view text) {
  // The UTF-8 check comes first because the loop below reads whole code points and does not test
  // for broken sequences.
  if (text.empty() || !PercentDecoding::validUTF8(text)) return false;
  std::int32_t at = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (at < length) {
    UChar32 c;
    U8_NEXT(text.data(), at, length, c);
    auto type = u_charType(c);
    if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return false;
  // NFKC turns compatibility forms into plain ones, so two fullwidth full stops (U+FF0E) become
  // ".." and are refused like the ASCII spelling.
  icu::UnicodeString normalized = nfkc->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(length))), status);
  if (U_FAILURE(status)) return false;
  std::string folded;
  normalized.toUTF8String(folded);
  std::size_t start = 0;
  while (true) {
    // Slashes themselves are allowed here, but the text between them is tested: "a/b" passes and
    // "a/../b" does not.
    std::size_t next = folded.find_first_of("/\\", start);
    std::string_view part =
        std::string_view(folded).substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (part == "." || part == "..") return false;
    if (next == std::string::npos) break;
    start = next + 1;
  }
  return true;
}

bool TDPathSegment::isPlain(std::string_view text) {
  for (char c : text)
    if (plainSet.find(c) == std::string_view::npos) return false;
  // The decoded text is what counts: "%2e%2e" has only permitted characters but decodes to "..",
  // and "a%2Fb" fails on the slash test at the end. An empty literal is refused by isOneSegment.
  auto decoded = percentDecoded(text);
  if (!decoded) return false;
  if (!isOneSegment(*decoded)) return false;
  return decoded->find_first_of("/\\") == std::string::npos;
}

// Works byte by byte, so a character of several UTF-8 bytes gives several escapes: "é" becomes
// "%C3%A9".
std::string tdURIComponentEncoded(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    if (componentSet.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(digits[byte >> 4]);
      out.push_back(digits[byte & 15]);
    }
  }
  return out;
}

std::expected<std::string, BackendError> TDPathSegment::pathText(const std::vector<TDPathSegment>& segments) {
  std::string path;
  // All segments are checked before any text is built.
  for (const auto& segment : segments) {
    if (segment.kind == Kind::literal) {
      if (!isPlain(segment.text)) return std::unexpected(refusal(Texts::routeSegment, segment.text, Texts::isNotPlain));
    } else if (!isOneSegment(segment.text)) {
      return std::unexpected(refusal(Texts::pathParameter, segment.text, Texts::isNotOneSegment));
    }
  }
  for (const auto& segment : segments) {
    path.push_back('/');
    // Encoding a literal again would turn its "%20" into "%2520". A slash in a parameter becomes
    // "%2F", so it cannot start a new segment.
    path += segment.kind == Kind::literal ? segment.text : tdURIComponentEncoded(segment.text);
  }
  if (path.empty()) path = "/";
  return path;
}

}  // namespace Tandro
