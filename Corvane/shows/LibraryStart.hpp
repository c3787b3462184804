#pragma once

#include "Brand.hpp"
#include "LibraryMusicFile.hpp"
#include "VezuveVor/document/StudioSound.hpp"

#include <QString>
#include <map>

namespace Corvane {

// How a new episode starts: its voice tracks, its studio sound, its title and the brand music
// put into it. The show store fills the first two; the library adds the music.
struct LibraryStart {
  int voices = 1;
  VezuveVor::StudioSound sound = VezuveVor::StudioSound::standard();
  QString title;
  std::map<Brand::Slot, LibraryMusicFile> music;
};

}  // namespace Corvane
