#include "record/Handover.hpp"

#include "record/Texts.hpp"
#include "util/Text.hpp"

namespace ostrel::record {

std::optional<std::string> used(const std::vector<ToolUse>& uses) {
  if (uses.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < uses.size(); ++i) {
    const auto& use = uses[i];
    if (i) out += "; ";
    const char* mark = use.denied ? " (not allowed)" : use.failed ? " (failed)" : "";
    if (use.helper) {
      out += "helper on " + use.helper->model + " " + use.input + mark +
             ", which reported: " + util::clamp(use.helper->report, 600);
    } else {
      out += use.name + " " + use.input + mark;
    }
  }
  return out;
}

std::optional<std::string> handover(const std::vector<Turn>& turns, bool fresh) {
  if (turns.empty()) return std::nullopt;
  std::vector<std::string> blocks;
  blocks.reserve(turns.size());
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const auto& turn = turns[i];
    std::string block = "## Turn " + std::to_string(turn.n) + ", by " + turn.provider + "/" + turn.model + "\n";
    if (i > 0 && turn.continues)
      block += std::string(texts::sameMessage) + "\n";
    else
      block += "The person asked:\n" + util::clamp(turn.asked, 4000) + "\n";
    if (auto summary = used(turn.tools)) block += "The agent used: " + *summary + "\n";
    if (!util::blank(turn.text)) block += "The agent answered:\n" + util::clamp(turn.text, 4000) + "\n";
    if (turn.limit)
      block += std::string(texts::endedAtLimit) + "\n";
    else if (turn.stopped)
      block += std::string(texts::endedStopped) + "\n";
    else if (turn.failed)
      block += std::string(texts::endedFailed) + "\n";
    blocks.push_back(std::move(block));
  }
  std::size_t total = 0;
  for (const auto& block : blocks) total += block.size();
  std::size_t dropped = 0;
  while (blocks.size() - dropped > 1 && total > 24000) {
    total -= blocks[dropped].size();
    ++dropped;
  }
  std::string out = fresh ? texts::handoverFresh : texts::handoverSince;
  out += "\n\n";
  if (dropped) out += "(" + std::to_string(dropped) + " earlier turns are left out for length.)\n\n";
  for (std::size_t i = dropped; i < blocks.size(); ++i) {
    if (i > dropped) out += "\n";
    out += blocks[i];
  }
  return out;
}

}  // namespace ostrel::record
