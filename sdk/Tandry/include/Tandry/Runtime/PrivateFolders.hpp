#pragma once

#include <filesystem>

namespace Tandry::Runtime {

// Makes every folder missing on the way to `folder` with mode 0700, whatever the umask, as every
// folder the SDK makes for its own files is made (the defaults, consent's marker, the console, the
// analytics store): no other local user may list, add or replace what it keeps there. Folders that
// exist already are left as they are. False when `folder` is not there afterwards.
bool makePrivateFolders(const std::filesystem::path& folder);

}  // namespace Tandry::Runtime
