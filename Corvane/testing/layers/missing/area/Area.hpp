/*
 * A plain value type that the entry and Other build on.
 */
#pragma once

struct Area {
  int number = 0;
};
