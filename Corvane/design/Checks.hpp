#pragma once

#include <QString>

namespace Corvane {

// Quick local plausibility rules for what users type; not a validation against any grammar.
namespace Checks {

// One "@" between a non-empty local part and a dotted domain of non-empty labels, the last at
// least two characters long, with no white space inside; white space around it is ignored.
bool isEmail(const QString& text);

}  // namespace Checks

}  // namespace Corvane
