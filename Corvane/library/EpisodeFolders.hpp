#pragma once

#include "StudioSetup.hpp"

#include <QString>
#include <cstdint>
#include <optional>

// The names of an episode's folders outside its package: its release files under the library's
// "Exports" and its clip and scene videos under the movies folder, both by show, then episode.
namespace Corvane::EpisodeFolders {

// The show's folder: its file-safe name, "Corvane" without a show, for an empty name or for one
// with nothing file-safe in it.
QString show(const std::optional<StudioSetup::Show>& show);
QString show(const QString& name);
// The episode's folder: "Episode " and the number, else the title ("Untitled episode" for an
// empty one), file-safe and never empty.
QString episode(std::optional<std::int64_t> number, const QString& title);
// The scene video's file in the episode's movies folder: "Scene video (9x16).mp4".
QString sceneVideo();

}  // namespace Corvane::EpisodeFolders
