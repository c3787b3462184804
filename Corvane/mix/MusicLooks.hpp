#pragma once

#include "Brand.hpp"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Corvane {

// What the brand kit's music rows and library show: each slot's name, its music's name, the
// play button's icon, dimming and label, and the library's chips. The brand kit's model gives
// the music and hears the taps; this only words and colours them. Views reach it as the
// singleton MusicLooks.
class MusicLooks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // A slot's row: "slotName", "musicName", "icon", "opacity", "listens" (whether a tap plays),
  // "playLabel", "change".
  static QVariantMap row(Brand::Slot slot, const std::optional<Brand::Music>& music, bool playing);
  // The same by the slot's raw text, a starter sound's identifier or an own file's name (both
  // empty for none).
  Q_INVOKABLE QVariantMap row(const QString& slot, const QString& starter, const QString& own, bool playing) const;
  // The picker: "line", "chips" (each "title" and "starter", the identifier, empty for None),
  // "choose", "chooseEnabled", "cancel".
  Q_INVOKABLE static QVariantMap library(bool keeping);
};

}  // namespace Corvane
