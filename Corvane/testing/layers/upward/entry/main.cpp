/*
 * Reads a default Area's nested number and exits with 0.
 */
#include "Area.hpp"

int main() { return Area{}.value.number; }
