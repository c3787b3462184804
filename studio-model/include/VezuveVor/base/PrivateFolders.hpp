#pragma once
#include <filesystem>

namespace VezuveVor {

// Makes every folder missing on the way to `folder` with mode 0700, whatever the umask, as every
// folder the studio makes for its own files is made (its settings and shows, the Producer's
// threads and work, the agent engine's data, the private folders of checks, rehearsals and
// transcripts): no other local user may list, add or replace what it keeps there. Folders that
// exist already are left as they are. False when `folder` is not there afterwards.
bool makePrivateFolders(const std::filesystem::path& folder);

}  // namespace VezuveVor
