/*
 * Supplies the default brief, its values in Brief's field order.
 */
#include "VezuveVor/Research.hpp"

namespace VezuveVor {

Brief Brief::standard() {
  return Brief{Format::solo, 30, true, {Place::web, Place::papers, Place::news}, "", {}};
}

} // namespace VezuveVor
