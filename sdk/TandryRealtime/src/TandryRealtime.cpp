#include "TandryRealtime/TandryRealtime.hpp"

#include "Tandry/Call/CommonHeaders.hpp"

namespace TandryRealtime {

std::string_view sdkVersion() { return Tandry::sdkVersion; }

}  // namespace TandryRealtime
