/*
 * Checks whether a graph can be drawn and works out its pass texture sizes.
 */
#include "ShaderGraph.hpp"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane {

bool ShaderGraph::stateful() const {
  return std::any_of(passes.begin(), passes.end(), [](const ShaderPass& p) { return p.state; });
}

std::optional<QString> ShaderGraph::refusal(std::size_t valueCount) const {
  if (passes.size() > mostPasses) return u"a graph has at most 8 passes, this one has %1"_s.arg(passes.size());
  const std::size_t needed = std::size_t(firstValueSlot) + valueCount;
  // The sign is tested first, as a negative count would become huge when cast. Three values need
  // 41 + 3 = 44 slots.
  if (uniformSlots < 0 || std::size_t(uniformSlots) < needed)
    return u"a graph with %1 values needs %2 uniform slots, this one has %3"_s.arg(valueCount)
        .arg(needed)
        .arg(uniformSlots);
  if (vertex.isEmpty() || fragment.isEmpty()) return u"a graph names its vertex and fragment functions"_s;
  return std::nullopt;
}

std::vector<QSize> ShaderGraph::texels(double W, double H, double px) const {
  std::vector<QSize> sizes;
  const double perPoint = 1 / std::max(px, 1e-6);
  // Rounds up and keeps scaled sides within 1 to 4096: 100 points at px 2 and factor 0.5 give 100
  // * 0.5 * 0.5 = 25 texels. Fixed sizes bypass this.
  auto side = [](double length) { return int(std::clamp(std::ceil(length), 1.0, 4096.0)); };
  for (const ShaderPass& pass : passes) {
    if (const auto* fixed = std::get_if<QSize>(&pass.size))
      sizes.push_back(*fixed);
    else {
      const double f = std::get<double>(pass.size);
      sizes.push_back(QSize(side(W * perPoint * f), side(H * perPoint * f)));
    }
  }
  return sizes;
}

}  // namespace Corvane
