/*
 * Exits with the number of a default Area, which is 0.
 */
#include "Area.hpp"

int main() { return Area{}.number; }
