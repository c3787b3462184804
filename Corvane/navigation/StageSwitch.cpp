/*
 * Derives the row of stage buttons afresh on each call from the struct's four fields; the map form
 * for QML is built from the same list, so the two cannot differ.
 */
#include "StageSwitch.hpp"

#include <QVariantMap>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Corvane {

QList<StageSwitch::Item> StageSwitch::items() const {
  QList<Item> items;
  // Stages before the first are left out; a first stage not in the list would give an empty row.
  const auto from = std::ranges::find(allStages, first);
  for (auto it = from; it != allStages.end(); ++it) {
    const EpisodeStage stage = *it;
    const bool ticked = (stage == EpisodeStage::plan && planned) || (stage == EpisodeStage::record && recorded);
    items.append({stage, title(stage), ticked, stage == active});
  }
  return items;
}

QVariantList StageSwitch::variantItems() const {
  QVariantList list;
  for (const Item& item : items())
    list.append(QVariantMap{{u"stage"_s, int(item.stage)},
                            {u"title"_s, item.title},
                            {u"ticked"_s, item.ticked},
                            {u"active"_s, item.active}});
  return list;
}

}  // namespace Corvane
