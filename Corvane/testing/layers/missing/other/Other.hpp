/*
 * Holds an Area by value, so it needs the full definition.
 */
#pragma once

#include "Area.hpp"

struct Other {
  Area area;
};
