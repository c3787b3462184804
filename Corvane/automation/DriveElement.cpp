/*
 * Reads one accessibility object for the driver and presses it. DriveInput.cpp wraps each object
 * it finds in an Element, filters by the role string and matches or prints the name and frame.
 * Each method first tests the pointer and isValid(), so an object that has gone yields an empty
 * value or false rather than a call into it.
 */
#include "Drive.hpp"

#include <QAccessible>
#include <QAccessibleActionInterface>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// These strings are matched literally by controlRoles() and layout(), so a changed spelling drops
// that control from their answers.
QString roleName(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
      return u"AXButton"_s;
    case QAccessible::CheckBox:
      return u"AXCheckBox"_s;
    case QAccessible::RadioButton:
      return u"AXRadioButton"_s;
    case QAccessible::Slider:
      return u"AXSlider"_s;
    case QAccessible::EditableText:
      return u"AXTextField"_s;
    case QAccessible::ButtonDropDown:
      return u"AXPopUpButton"_s;
    case QAccessible::ButtonMenu:
      return u"AXMenuButton"_s;
    case QAccessible::Link:
      return u"AXLink"_s;
    case QAccessible::MenuItem:
      return u"AXMenuItem"_s;
    case QAccessible::ComboBox:
      return u"AXComboBox"_s;
    case QAccessible::SpinBox:
      return u"AXIncrementor"_s;
    case QAccessible::StaticText:
      return u"AXStaticText"_s;
    case QAccessible::Window:
      return u"AXWindow"_s;
    case QAccessible::Graphic:
      return u"AXImage"_s;
    case QAccessible::ProgressBar:
      return u"AXProgressIndicator"_s;
    // A role not listed above, such as a list, becomes "AXGroup": controls() and press by name
    // pass over it, while frames() still prints it as "Group".
    default:
      return u"AXGroup"_s;
  }
}

}  // namespace

QString Drive::Element::role() const { return object && object->isValid() ? roleName(object->role()) : QString(); }

QString Drive::Element::name() const {
  return object && object->isValid() ? object->text(QAccessible::Name) : QString();
}

// The empty rectangle of an invalid object is dropped by the isEmpty() tests in frames() and
// layout().
QRectF Drive::Element::frame() const { return object && object->isValid() ? QRectF(object->rect()) : QRectF(); }

std::vector<Drive::Element> Drive::Element::children() const {
  std::vector<Element> list;
  if (!object || !object->isValid()) return list;
  const int count = object->childCount();
  // Null children are skipped, so a place in the result may differ from the child's own index.
  for (int i = 0; i < count; ++i)
    if (QAccessibleInterface* child = object->child(i)) list.push_back({child});
  return list;
}

bool Drive::Element::press() const {
  if (!object || !object->isValid()) return false;
  // Qt Quick's buttons offer the press action but do not act on it in Qt 6.4: their own action
  // is run instead, as a click runs it (a disabled one refuses).
  QObject* control = object->object();
  if (control && control->inherits("QQuickAbstractButton")) {
    if (!control->property("enabled").toBool()) return false;
    // Toggled before the click is signalled, so that a click handler reads the new checked state.
    if (control->property("checkable").toBool()) QMetaObject::invokeMethod(control, "toggle");
    return QMetaObject::invokeMethod(control, "clicked");
  }
  QAccessibleActionInterface* actions = object->actionInterface();
  if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
  actions->doAction(QAccessibleActionInterface::pressAction());
  // doAction() returns nothing, so true means the action was offered and asked for, not that it
  // had an effect.
  return true;
}

}  // namespace Corvane
