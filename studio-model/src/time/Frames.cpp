#include "VezuveVor/time/Frames.hpp"
