/*
 * Sorts the text a failed agent program left into signed out, limit, unreachable or other, by
 * looking for known phrases in it.
 */
#include "Producer/AgentFailure.hpp"

#include "Producer/Texts.hpp"

#include <array>

namespace Producer {

namespace {

// The last `count` characters (code points, never half a surrogate pair) of a text.
QString lastCharacters(QStringView text, qsizetype count) {
  qsizetype start = text.size();
  while (start > 0 && count > 0) {
    --start;
    // A surrogate pair is stepped over as one character, so 300 emoji keep 600 code units.
    if (text[start].isLowSurrogate() && start > 0 && text[start - 1].isHighSurrogate()) --start;
    --count;
  }
  return text.mid(start).toString();
}

template <std::size_t N>
bool mentions(QStringView text, const std::array<const char16_t*, N>& phrases) {
  for (const char16_t* phrase : phrases)
    if (text.contains(QStringView(phrase), Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

AgentFailure AgentFailure::reading(QStringView text) {
  QStringView trimmed = text.trimmed();
  // The order matters when a text holds phrases of several lists: signed out wins over limit, and
  // limit over unreachable.
  if (mentions(trimmed, texts::signedOutPhrases)) return signedOut();
  if (mentions(trimmed, texts::limitPhrases)) return limit();
  if (mentions(trimmed, texts::unreachablePhrases)) return unreachable();
  return other(lastCharacters(trimmed, 300));
}

}  // namespace Producer
