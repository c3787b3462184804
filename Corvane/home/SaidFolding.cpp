/*
 * Brings text to a plain form in which case, accents and invisible characters no longer count, so
 * that search can compare code units. ASCII is only lowercased; other text loses its ignorable
 * characters, is case folded, decomposed, and then stripped of its marks. The order matters,
 * because a mark can be dropped only once decomposition has split it from its letter.
 */
#include "SaidFolding.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <QTextBoundaryFinder>
#include <vector>

namespace Corvane::SaidFolding {

std::u16string folded(std::u16string_view text) {
  bool ascii = true;
  for (const char16_t c : text)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  // ASCII has no marks or ignorable characters, so lowercasing A to Z gives what the long way
  // would.
  if (ascii) {
    std::u16string out(text);
    for (char16_t& c : out)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    return out;
  }

  // Characters collation gives no weight (soft hyphens, zero-width joiners) go first.
  std::u16string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    // Joins a surrogate pair into one character and moves i past it; a lone surrogate comes back
    // as itself and is kept.
    U16_NEXT(text.data(), i, text.size(), c);
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) continue;
    if (U_IS_BMP(c)) {
      kept.push_back(static_cast<char16_t>(c));
    } else {
      kept.push_back(static_cast<char16_t>(U16_LEAD(c)));
      kept.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    }
  }
  // Nothing but ignorable characters folds to an empty text, which a caller has to expect.
  if (kept.empty()) return kept;

  const auto length = static_cast<int32_t>(kept.size());
  // Full case folding grows a text by at most three times.
  std::vector<UChar> caseless(static_cast<std::size_t>(length) * 3 + 1);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t caselessLength = u_strFoldCase(caseless.data(), static_cast<int32_t>(caseless.size()),
                                               reinterpret_cast<const UChar*>(kept.data()), length, U_FOLD_CASE_DEFAULT, &status);
  // From here on an ICU failure gives the text without its ignorable characters but otherwise
  // unfolded.
  if (U_FAILURE(status)) return kept;

  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return kept;
  std::vector<UChar> decomposed(static_cast<std::size_t>(caselessLength) * 4 + 4);
  int32_t decomposedLength = unorm2_normalize(nfd, caseless.data(), caselessLength, decomposed.data(),
                                              static_cast<int32_t>(decomposed.size()), &status);
  // ICU has returned the length it needs. The status is cleared before the second try because ICU
  // functions do nothing when handed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    decomposed.resize(static_cast<std::size_t>(decomposedLength));
    status = U_ZERO_ERROR;
    decomposedLength = unorm2_normalize(nfd, caseless.data(), caselessLength, decomposed.data(),
                                        static_cast<int32_t>(decomposed.size()), &status);
  }
  if (U_FAILURE(status)) return kept;

  std::u16string out;
  out.reserve(static_cast<std::size_t>(decomposedLength));
  for (int32_t i = 0; i < decomposedLength;) {
    const int32_t from = i;
    UChar32 c;
    U16_NEXT(decomposed.data(), i, decomposedLength, c);
    // "É" is by now "e" and a combining acute; the acute is a nonspacing mark and goes, leaving
    // "e". Spacing marks stay.
    if (U_GET_GC_MASK(c) & U_GC_MN_MASK) continue;
    out.append(reinterpret_cast<const char16_t*>(decomposed.data()) + from, static_cast<std::size_t>(i - from));
  }
  return out;
}

std::u16string folded(const QString& text) {
  return folded(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

qsizetype characters(const QString& text) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  // An "e" with a combining accent counts as one, and an empty text as zero.
  qsizetype count = 0;
  while (graphemes.toNextBoundary() != -1) ++count;
  return count;
}

}  // namespace Corvane::SaidFolding
