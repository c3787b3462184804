#pragma once

#include "ShowStore.hpp"

namespace Corvane {

// The show store the router is given until the show store exists: it holds a show.
class StandInShows : public ShowStore {
  Q_OBJECT
 public:
  using ShowStore::ShowStore;
  bool hasShows() const override { return true; }
};

}  // namespace Corvane
