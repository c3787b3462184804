/*
 * Replaces a field's accessible object with one that tells the length of the typed text but not
 * its characters. `setField` registers the replacement with Qt's accessibility cache; from then on
 * it reads the field's properties and the owner's name anew on each query, so nothing has to be
 * pushed to it when they change. Value and text queries both go through `bullets`, which reads
 * `length` and not the text itself.
 */
#include "SecretField.hpp"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

const QChar bullet(0x2022);

// The field's accessible object: a text field with its name, focus and place on screen, whose
// text is as many bullets as characters were typed.
class SecretFieldAccessible : public QAccessibleObject, public QAccessibleTextInterface {
 public:
  SecretFieldAccessible(QQuickItem* field, SecretField* owner) : QAccessibleObject(field), owner_(owner) {}

  // Null once the field is destroyed; the methods that use it then give empty answers.
  QQuickItem* item() const { return qobject_cast<QQuickItem*>(object()); }
  QWindow* window() const override { return item() ? item()->window() : nullptr; }

  // Climbs from the field to the nearest ancestor with an accessible object, since plain layout
  // items have none. Reaching the window's content item ends the climb with the window itself as
  // parent.
  QAccessibleInterface* parent() const override {
    QQuickItem* field = item();
    if (!field) return nullptr;
    QQuickItem* content = field->window() ? field->window()->contentItem() : nullptr;
    for (QQuickItem* up = field->parentItem(); up; up = up->parentItem()) {
      if (up == content) return QAccessible::queryAccessibleInterface(field->window());
      // Only the items that take part in accessibility have an accessible object.
      if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(up)) return found;
    }
    return nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return owner_ ? owner_->name() : QString();
      case QAccessible::Description:
        return item() ? item()->property("placeholderText").toString() : QString();
      case QAccessible::Value:
        return bullets();
      default:
        return {};
    }
  }
  QAccessible::Role role() const override { return QAccessible::EditableText; }
  QAccessible::State state() const override {
    QAccessible::State state;
    QQuickItem* field = item();
    if (!field) return state;
    state.focusable = true;
    state.focused = field->hasActiveFocus();
    state.editable = true;
    // Tells a screen reader that this is a password, so it can treat typing here accordingly.
    state.passwordEdit = true;
    state.selectableText = true;
    state.invisible = !field->isVisible();
    state.disabled = !field->isEnabled();
    return state;
  }
  QRect rect() const override {
    QQuickItem* field = item();
    if (!field || !field->window()) return {};
    // Goes from the item to the scene and then to the screen, because accessibility expects screen
    // coordinates; scaling by ancestors is included in the mapped size.
    const QRectF scene = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    return QRect(field->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
  }
  // Assistive technology finds the text methods through this cast; without it the field would
  // offer no text interface.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
  }

  // The text interface: bullets, the cursor where the field has it, nothing selected or set.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  // Passes the real position through, which fits the bullets because there is one for each
  // character.
  int cursorPosition() const override { return item() ? item()->property("cursorPosition").toInt() : 0; }
  void setCursorPosition(int position) override {
    if (item()) item()->setProperty("cursorPosition", position);
  }
  // `end` is exclusive, while `mid` takes a count: with 8 characters typed, 2 to 5 gives 3
  // bullets. An `end` before `start` gives an empty text.
  QString text(int start, int end) const override { return bullets().mid(start, qMax(0, end - start)); }
  int characterCount() const override { return int(bullets().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = *end = 0;
    return {};
  }

 private:
  QString bullets() const { return item() ? QString(item()->property("length").toInt(), bullet) : QString(); }

  // The field, and this object with it, may outlive the `SecretField`; the name then reads empty.
  QPointer<SecretField> owner_;
};

}  // namespace

void SecretField::setField(QQuickItem* field) {
  // Setting the same field again must not replace its registered object.
  if (field_ == field) return;
  field_ = field;
  if (field_) {
    // The object Qt made for the field, if any, makes way for this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(field_))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // The cache owns the new object from here and deletes it; nobody else may.
    QAccessible::registerAccessibleInterface(new SecretFieldAccessible(field_, this));
  }
  Q_EMIT fieldChanged();
}

void SecretField::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  Q_EMIT nameChanged();
}

}  // namespace Corvane

#include "moc_SecretField.cpp"
