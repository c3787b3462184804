// The package group: reference_cover, the cover the person dropped on Package, measured in words
// and handed over with its picture.
#include "StudioTools.hpp"

#include "CoverFeel.hpp"
#include "StudioToolsTexts.hpp"

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

const ProducerTool& StudioTools::referenceTool() {
  static const ProducerTool tool(QStringLiteral("reference_cover"), QString::fromUtf8(Texts::referenceDescription),
                                 json::object(), {});
  return tool;
}

std::optional<ProducerToolResult> StudioTools::package(const QString& name) {
  if (name != QLatin1String("reference_cover")) return std::nullopt;
  return referenceCover();
}

ProducerToolResult StudioTools::referenceCover() const {
  if (!reference) throw Refusal{QString::fromUtf8(Texts::noReference)};
  const auto small = CoverPhoto::read(*reference, 192);
  const auto feel = small ? CoverFeel::read(*small) : std::nullopt;
  if (!feel) throw Refusal{QString::fromUtf8(Texts::unreadableReference)};
  const QString text = QString::fromUtf8(Texts::measuredHere).arg(feel->description());
  // A picture that measures but cannot be drawn again goes without its picture.
  const auto large = CoverPhoto::read(*reference, 768);
  const auto encoded = large ? CoverRender::jpeg(*large, 0.8) : std::nullopt;
  return ProducerToolResult(text, false, encoded);
}

}  // namespace Corvane
