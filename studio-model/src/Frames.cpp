#include "VezuveVor/Frames.hpp"
