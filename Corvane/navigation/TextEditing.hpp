#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// Whether text is being edited: a text field or text view that takes typing has the keyboard
// focus. While it has, undo and redo belong to that field.
class TextEditing : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the application's one")
  Q_PROPERTY(bool active READ active NOTIFY activeChanged)
 public:
  // Follows the application's focus object from the start.
  explicit TextEditing(QObject* parent = nullptr);
  // The application's one.
  static TextEditing* shared();

  bool active() const { return m_field != nullptr; }
  // The text field or view with the keyboard focus, or none.
  QObject* field() const { return m_field; }
  // Takes the field's own undo or redo step; false when it has none to take.
  bool undo();
  bool redo();
  // Drops every undo and redo step of the focused field; nothing without one.
  void forgetUndo();

  // Whether the object is a text field or view that takes typing.
  static bool isEditable(const QObject* object);

 Q_SIGNALS:
  void activeChanged();

 private Q_SLOTS:
  void refollow();

 private:
  void follow(QObject* focus);
  bool take(const char* can, const char* step);

  QPointer<QObject> m_field;
  QMetaObject::Connection m_readOnly;
};

}  // namespace Corvane
