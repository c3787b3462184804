/*
 * Maps source frames to raw positions by adding start.
 */
#include "VezuveVor/Take.hpp"

namespace VezuveVor {

RawRange Take::raw() const { return RawRange{start + from, start + to}; }

} // namespace VezuveVor
