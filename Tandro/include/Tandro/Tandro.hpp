#pragma once

#include <string_view>

// The backend module and assistant chat library; it reaches the backend only through Tandry.
namespace Tandro {

// The SDK version the library was built with; the same for all four libraries.
std::string_view sdkVersion();

}  // namespace Tandro
