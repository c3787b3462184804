#include "TextEditing.hpp"

#include <QGuiApplication>
#include <QMetaMethod>

namespace Corvane {

TextEditing::TextEditing(QObject* parent) : QObject(parent) {
  connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &TextEditing::follow);
  follow(QGuiApplication::focusObject());
}

TextEditing* TextEditing::shared() {
  static auto* one = new TextEditing(qGuiApp);
  return one;
}

bool TextEditing::isEditable(const QObject* object) {
  if (!object || !(object->inherits("QQuickTextInput") || object->inherits("QQuickTextEdit"))) return false;
  return !object->property("readOnly").toBool();
}

void TextEditing::follow(QObject* focus) {
  QObject* field = isEditable(focus) ? focus : nullptr;
  if (field == m_field) return;
  disconnect(m_readOnly);
  m_field = field;
  // A focused field made read-only stops taking typing, and with it the undo steps.
  if (field) {
    const int readOnly = field->metaObject()->indexOfSignal("readOnlyChanged(bool)");
    if (readOnly >= 0)
      m_readOnly = connect(field, field->metaObject()->method(readOnly), this,
                           metaObject()->method(metaObject()->indexOfSlot("refollow()")));
  }
  emit activeChanged();
}

void TextEditing::refollow() { follow(QGuiApplication::focusObject()); }

bool TextEditing::take(const char* can, const char* step) {
  if (!m_field || !m_field->property(can).toBool()) return false;
  return QMetaObject::invokeMethod(m_field, step);
}

bool TextEditing::undo() { return take("canUndo", "undo"); }
bool TextEditing::redo() { return take("canRedo", "redo"); }

}  // namespace Corvane
