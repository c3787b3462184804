#pragma once

namespace Corvane::ShowsTexts {

// The show store's own notices.
inline constexpr const char* keptAside =
    "Your shows file couldn't be read, so it was kept aside as “%1” and a new one started.";
inline constexpr const char* notSaved = "Your shows couldn't be saved. The last changes are kept until Corvane quits.";
inline constexpr const char* notSavedAside =
    "Your shows couldn't be saved, because the damaged shows file couldn't be kept aside.";

}  // namespace Corvane::ShowsTexts
