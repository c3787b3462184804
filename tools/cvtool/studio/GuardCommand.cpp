// cvtool guard: where a rebuilt voice's words differ from the original's (diff), and the rebuilt
// audio with the original put back in those spots (splice).
#include <charconv>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../Command.hpp"
#include "../audio/AudioFiles.hpp"
#include "StudioAudio/dictation/WordGuard.hpp"
#include "VezuveVor/words/TranscriptCoding.hpp"

namespace guard_command {
namespace {

using StudioAudio::WordGuard::Spot;

constexpr const char* usageText =
    "usage: cvtool guard diff ORIGINAL.json REBUILT.json SOURCE-ID\n"
    "       cvtool guard splice ORIGINAL REBUILT SPOTS.json OUT.wav [--crossfade FRAMES]\n"
    "  diff reads two transcript documents and prints the guarded spots as a JSON array; splice reads\n"
    "  such an array and writes OUT.wav (one channel, 24-bit).\n";

int usage() {
  std::fputs(usageText, stderr);
  return 2;
}

std::optional<std::string> contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int fail(const std::string& why) {
  std::fprintf(stderr, "cvtool guard: %s\n", why.c_str());
  return 1;
}

int diff(std::span<const std::string> args) {
  if (args.size() != 3) return usage();
  std::vector<VezuveVor::Transcript> transcripts;
  for (const std::string& path : args.first(2)) {
    auto bytes = contents(path);
    if (!bytes) return fail("cannot read " + path);
    auto transcript = VezuveVor::TranscriptCoding::decode(*bytes);
    if (!transcript) return fail(path + " is no transcript");
    transcripts.push_back(std::move(*transcript));
  }
  auto spots = StudioAudio::WordGuard::diff(transcripts[0].words, transcripts[1].words, VezuveVor::EntityID{args[2]});
  nlohmann::json out = nlohmann::json::array();
  for (const Spot& spot : spots) out.push_back(spot.toJson());
  std::puts(out.dump().c_str());
  return 0;
}

int splice(std::span<const std::string> args) {
  if (args.size() != 4 && args.size() != 6) return usage();
  std::int64_t crossfade = StudioAudio::WordGuard::defaultCrossfadeFrames;
  if (args.size() == 6) {
    const std::string& text = args[5];
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), crossfade);
    if (args[4] != "--crossfade" || error != std::errc() || end != text.data() + text.size()) return usage();
  }
  auto bytes = contents(args[2]);
  if (!bytes) return fail("cannot read " + args[2]);
  auto json = nlohmann::json::parse(*bytes, nullptr, false);
  if (!json.is_array()) return fail(args[2] + " is no list of spots");
  std::vector<Spot> spots;
  for (const auto& item : json) {
    auto spot = Spot::fromJson(item);
    if (!spot || spot->end < spot->start) return fail(args[2] + " holds a spot that does not read");
    spots.push_back(std::move(*spot));
  }
  auto done = StudioAudio::WordGuard::splice(args[0], args[1], spots, args[3], crossfade);
  if (!done) return fail(std::string("the splice failed: ") + cvtool_audio::describe(done.error()));
  return 0;
}

int run(std::span<const std::string> args) {
  if (args.empty()) return usage();
  if (args[0] == "diff") return diff(args.subspan(1));
  if (args[0] == "splice") return splice(args.subspan(1));
  return usage();
}

CommandRegistration reg{Command{"guard",
                                "guard diff ORIGINAL.json REBUILT.json SOURCE-ID\n"
                                "guard splice ORIGINAL REBUILT SPOTS.json OUT.wav [--crossfade FRAMES]",
                                &run}};

}  // namespace
}  // namespace guard_command
