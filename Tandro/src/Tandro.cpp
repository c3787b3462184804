/*
 * Answers with Tandry's own version constant, so the two cannot differ.
 */
#include "Tandro/Tandro.hpp"

#include "Tandry/CommonHeaders.hpp"

namespace Tandro {

std::string_view sdkVersion() { return Tandry::sdkVersion; }

}  // namespace Tandro
