#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

// Which part of the system an exchange served; a console view shows the ones that are not
// infrastructure by default.
enum class TDNetworkCategory { backend, auth, app, storage, notifications, flags, analytics, session, realtime };

std::string_view rawValue(TDNetworkCategory category);
// Absent for text that is no raw value ("Backend", a title, included).
std::optional<TDNetworkCategory> networkCategory(std::string_view raw);
std::string_view title(TDNetworkCategory category);
bool isInfrastructure(TDNetworkCategory category);
// The nine cases in declaration order.
const std::vector<TDNetworkCategory>& allNetworkCategories();
// Every case that is not infrastructure.
std::vector<TDNetworkCategory> defaultVisibleCategories();

// The labels of the console's captures.
namespace ConsoleLabels {
// The SDK's own exchanges.
inline constexpr std::string_view sdk = "tandry";
// Meant for the host application's own traffic.
inline constexpr std::string_view app = "app";
}  // namespace ConsoleLabels

// The path of a URL (percent-decoded), or for text that does not parse what follows the host,
// query and fragment attached, "/" when nothing does, the text itself without "://".
std::string pathOfURL(std::string_view url);
// The category of a path by its first matching prefix ("/analytics/", "/auth/token/refresh",
// "/auth/"...), `backend` when none matches; letter case counts.
TDNetworkCategory categoryForPath(std::string_view path);

}  // namespace Tandry
