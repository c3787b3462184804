/*
 * Describes one attempt as a plain value: what was asked, who answered, which tools ran and how it
 * ended, with limit and usage left empty when absent.
 */
#pragma once
#include "record/Limit.hpp"
#include "record/ToolUse.hpp"
#include "record/Usage.hpp"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::record {

// One finished turn (one attempt) of a session.
struct Turn {
  std::uint32_t n = 0;
  std::string asked;
  std::string provider;
  std::string model;
  std::string text;
  std::vector<ToolUse> tools;
  bool failed = false;
  bool stopped = false;
  std::optional<Limit> limit;
  std::optional<Usage> usage;
  bool continues = false;
  std::uint64_t started = 0;
  std::uint32_t seconds = 0;
  bool operator==(const Turn&) const = default;
};

}  // namespace ostrel::record
