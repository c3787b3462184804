/*
 * Passes finished text as an argument, so it never becomes the key.
 */
#include "Format.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

TextResource Format::words(const QString& text) {
  if (text.isEmpty()) return {};
  return {u"%1"_s, {text}};
}

}  // namespace Corvane
