/*
 * Holds a Value by value, so Value.hpp must come first.
 */
#pragma once

#include "Value.hpp"

struct Area {
  Value value;
};
