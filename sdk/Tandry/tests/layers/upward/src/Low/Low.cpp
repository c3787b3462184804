#include "Tandry/Low/Low.hpp"
