/*
 * Turns the page's plain Space, Backspace and Delete presses into calls on the edit model, with
 * presses and releases going through one KeyRepeat.
 */
#include "EditKeys.hpp"

#include "TranscriptData.hpp"

#include <QKeyEvent>

namespace Corvane {

EditKeys::EditKeys(QQuickItem* parent) : QQuickItem(parent) {}

void EditKeys::setEdit(EditData* edit) {
  if (edit == edit_) return;
  edit_ = edit;
  Q_EMIT editChanged();
}

void EditKeys::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool transport = key == Qt::Key_Space || key == Qt::Key_Backspace || key == Qt::Key_Delete;
  const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // An ignored event goes on to the parent item, so other handlers still get it.
  if (!edit_ || !transport || modified) {
    event->ignore();
    return;
  }
  // A held key acts once.
  if (!repeats_.pressRepeats(key, event->isAutoRepeat(), event->timestamp())) {
    if (key == Qt::Key_Space)
      edit_->togglePlay();
    else if (edit_->transcript()->hasSelection())
      edit_->transcript()->cutSelection();
    else
      edit_->remove();
  }
  // Repeats are accepted too, although they do nothing, so a held key does not reach the parent
  // item.
  event->accept();
}

void EditKeys::keyReleaseEvent(QKeyEvent* event) {
  repeats_.released(event->key(), event->isAutoRepeat(), event->timestamp());
  QQuickItem::keyReleaseEvent(event);
}

}  // namespace Corvane

#include "moc_EditKeys.cpp"
