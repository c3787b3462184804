/*
 * Reads and writes the offset through std::visit, so each alternative held in value must have an
 * offset field; shifted changes a copy.
 */
#include "VezuveVor/Anchor.hpp"

namespace VezuveVor {

std::int64_t Anchor::offset() const {
  return std::visit([](const auto& anchor) { return anchor.offset; }, value);
}

void Anchor::setOffset(std::int64_t offset) {
  std::visit([offset](auto& anchor) { anchor.offset = offset; }, value);
}

Anchor Anchor::shifted(std::int64_t frames) const {
  Anchor moved = *this;
  moved.setOffset(offset() + frames);
  return moved;
}

} // namespace VezuveVor
