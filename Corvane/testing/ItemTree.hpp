#pragma once

// Finding a window test's items in the visual tree by their object names.
#include <QList>
#include <QQuickItem>
#include <QString>

namespace Corvane::ItemTree {

// Every item below `under` (not `under` itself) whose object name is `name`, parents before
// their children.
inline QList<QQuickItem*> allNamed(QQuickItem* under, const QString& name) {
  QList<QQuickItem*> found;
  for (QQuickItem* child : under->childItems()) {
    if (child->objectName() == name) found.append(child);
    found.append(allNamed(child, name));
  }
  return found;
}

}  // namespace Corvane::ItemTree
