/*
 * Holds the default sound settings as one constant, built on first use and shared by reference.
 */
#include "VezuveVor/StudioSound.hpp"

namespace VezuveVor {

const StudioSound& StudioSound::standard() {
  static const StudioSound settings{
      .on = true,
      .strength = 70,
      .clean = {true, 550},
      .room = {false, 300},
      .breaths = {true, 400},
      .tone = {true, 500},
      .deess = {true, 350},
      .level = {true, 700},
      .compress = {false, 250},
      .loudness = true,
      .target = -1600,
      .voices = {},
      .rebuild = std::nullopt,
  };
  return settings;
}

} // namespace VezuveVor
