#pragma once

#include <string_view>

namespace Tandry {

// The two forms of consent keys, each matched by the whole text. A platform key is a lower-case
// letter and up to 63 more lower-case letters, digits or "_"; a custom key is "custom." and 1 to 48
// of those. The forms never overlap (only a custom key holds a full stop), and the form is the
// whole check: the backend's key list is not consulted.
bool isPlatformConsentKey(std::string_view key);
bool isCustomConsentKey(std::string_view key);
inline bool isConsentKey(std::string_view key) { return isPlatformConsentKey(key) || isCustomConsentKey(key); }

}  // namespace Tandry
