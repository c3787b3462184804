#pragma once

#include <QString>

// What the clips, the episode video and the release folder share of how files are named.
namespace Corvane::ClipRender {

// The file-safe form of a name: "/", ":" and "\" and control characters made spaces, white space made single spaces and
// trimmed, the first 80 user-perceived characters kept, spaces, tabs and full stops trimmed from
// both ends. It may be empty.
QString fileName(const QString& name);

}  // namespace Corvane::ClipRender
