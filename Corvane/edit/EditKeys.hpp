#pragma once

#include "EditData.hpp"
#include "KeyRepeat.hpp"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// The edit stage's page as an item that keeps the keyboard: whatever control of the page was
// clicked last, Space plays and pauses and Backspace or Delete cuts the selection (the
// transcript's where it has one, else the timeline's). A key the focused item keeps for itself
// (a text field's typing) never reaches it; with Ctrl, Alt or Meta a key is the shortcuts'.
class EditKeys : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Corvane::EditData* edit READ edit WRITE setEdit NOTIFY editChanged)
 public:
  explicit EditKeys(QQuickItem* parent = nullptr);

  EditData* edit() const { return edit_; }
  void setEdit(EditData* edit);

 Q_SIGNALS:
  void editChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QPointer<EditData> edit_;
  KeyRepeat repeats_;
};

}  // namespace Corvane
