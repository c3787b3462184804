#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "Command.hpp"
#include "VezuveVor/document/StudioSound.hpp"

namespace sound_command {

using namespace VezuveVor;

namespace {

constexpr std::string_view usageLine = "sound amounts --strength N";

int usage() {
  std::fprintf(stderr, "usage: cvtool %.*s\n  N: 0 to 100\n", int(usageLine.size()), usageLine.data());
  return 2;
}

// The amounts key of the standard studio sound at strength N: the name of its processed files.
int run(std::span<const std::string> args) {
  if (args.size() != 3 || args[0] != "amounts" || args[1] != "--strength") return usage();
  const std::string& text = args[2];
  int strength = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), strength);
  if (error != std::errc{} || end != text.data() + text.size() || strength < 0 || strength > 100) {
    std::fprintf(stderr, "cvtool: strength must be a whole number from 0 to 100, not \"%s\"\n", text.c_str());
    return 2;
  }
  StudioSound sound = StudioSound::standard();
  sound.strength = strength;
  // Without overrides every voice track gets the overall strength.
  auto amounts = sound.amounts(EntityID{"t_voice"});
  std::printf("%s\n", amounts ? amounts->key().c_str() : "");
  return 0;
}

CommandRegistration reg{Command{"sound", usageLine, &run}};

}  // namespace
}  // namespace sound_command
