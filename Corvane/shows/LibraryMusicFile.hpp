#pragma once

#include "VezuveVor/document/Source.hpp"

#include <QString>

namespace Corvane {

// One playable audio file to use as brand music: a kept file of the show music folder
// (`imported`) or a starter sound (`library`), with the name it is shown and imported under.
struct LibraryMusicFile {
  QString url;  // the file to play or copy
  VezuveVor::Source::Kind kind = VezuveVor::Source::Kind::imported;
  QString name;  // the own file's chosen name, or the starter sound's identifier

  friend bool operator==(const LibraryMusicFile&, const LibraryMusicFile&) = default;
};

}  // namespace Corvane
