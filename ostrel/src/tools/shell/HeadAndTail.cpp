#include "tools/shell/HeadAndTail.hpp"

#include "tools/Texts.hpp"

#include <vector>

namespace ostrel::util {
namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string head_and_tail(std::string_view text, std::size_t limit) {
  // Byte offsets where characters begin.
  std::vector<std::size_t> starts;
  starts.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!continuation(text[i])) starts.push_back(i);
  std::size_t count = starts.size();
  if (count <= limit) return std::string(text);
  std::size_t half = limit / 2;
  std::size_t headEnd = half < count ? starts[half] : text.size();
  std::size_t tailStart = starts[count - half];
  if (half == 0) tailStart = text.size();
  std::string out(text.substr(0, headEnd));
  out += tools::text::fill(tools::text::leftOut, {std::to_string(count - 2 * half)});
  out += text.substr(tailStart);
  return out;
}

}  // namespace ostrel::util
