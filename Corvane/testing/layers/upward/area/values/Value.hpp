/*
 * Includes Area.hpp back, though Value itself uses nothing from it.
 */
#pragma once

#include "Area.hpp"

struct Value {
  int number = 0;
};
