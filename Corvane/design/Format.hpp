#pragma once

#include "TextResource.hpp"

namespace Corvane {

struct Format {
  // Text that is already worded as a text resource that shows it unchanged in every language:
  // the empty resource for the empty text, otherwise the key "%1" with the text as argument.
  static TextResource words(const QString& text);
};

}  // namespace Corvane
