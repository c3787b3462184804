/*
 * Gives this library's version as that of the Tandry core.
 */
#include "TandryAnalytics/TandryAnalytics.hpp"

#include "Tandry/Call/CommonHeaders.hpp"

namespace TandryAnalytics {

std::string_view sdkVersion() { return Tandry::sdkVersion; }

}  // namespace TandryAnalytics
