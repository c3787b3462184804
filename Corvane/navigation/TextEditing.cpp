#include "TextEditing.hpp"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QQuickTextDocument>
#include <QSignalBlocker>
#include <QTextDocument>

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
  Q_EMIT activeChanged();
}

void TextEditing::refollow() { follow(QGuiApplication::focusObject()); }

bool TextEditing::take(const char* can, const char* step) {
  if (!m_field || !m_field->property(can).toBool()) return false;
  return QMetaObject::invokeMethod(m_field, step);
}

bool TextEditing::undo() { return take("canUndo", "undo"); }
bool TextEditing::redo() { return take("canRedo", "redo"); }

void TextEditing::forgetUndo() {
  if (!m_field) return;
  if (auto* document = m_field->property("textDocument").value<QQuickTextDocument*>()) {
    if (document->textDocument()) document->textDocument()->clearUndoRedoStacks();
    return;
  }
  // A single-line field keeps its steps to itself and drops them only when its text is set.
  // The text goes away and comes back with the field's signals held, so nothing watching it
  // sees a change; the cursor and selection are put back as they were.
  const QString text = m_field->property("text").toString();
  const int cursor = m_field->property("cursorPosition").toInt();
  const int selectionStart = m_field->property("selectionStart").toInt();
  const int selectionEnd = m_field->property("selectionEnd").toInt();
  const QSignalBlocker hold(m_field);
  m_field->setProperty("text", text + QChar(u'\u2060'));
  m_field->setProperty("text", text);
  if (selectionStart != selectionEnd)
    QMetaObject::invokeMethod(m_field, "select", Q_ARG(int, cursor == selectionStart ? selectionEnd : selectionStart),
                              Q_ARG(int, cursor));
  else
    m_field->setProperty("cursorPosition", cursor);
}

}  // namespace Corvane

#include "moc_TextEditing.cpp"
