/*
 * Low holds a High by value, so it needs High's full definition.
 */
#pragma once

#include "Tandry/High/High.hpp"

struct Low {
  High high;
};
