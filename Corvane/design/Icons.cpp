/*
 * Gives views image addresses for icon ids; these load only in an engine where install has
 * registered the provider, which create does first.
 */
#include "Icons.hpp"

#include "IconCatalogue.hpp"
#include "IconImageProvider.hpp"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace Corvane {

Icons::Icons(QObject* parent) : QObject(parent) {}

void Icons::install(QQmlEngine* engine) {
  // The engine takes ownership of the provider, and the check keeps a repeated install from adding
  // a second under the same name.
  if (engine && !engine->imageProvider(u"icon"_s)) engine->addImageProvider(u"icon"_s, new IconImageProvider);
}

Icons* Icons::create(QQmlEngine* engine, QJSEngine*) {
  install(engine);
  return new Icons;
}

QString Icons::source(const QString& iconId, const QColor& colour, int weight) const {
  if (IconCatalogue::resolve(iconId).kind == IconArt::Kind::empty) return {};
  return IconImageProvider::source(iconId, colour, weight);
}

QStringList Icons::ids() const {
  QStringList list;
  for (const auto& [id, file] : IconCatalogue::entries()) list.append(id);
  return list;
}

}  // namespace Corvane

#include "moc_Icons.cpp"
