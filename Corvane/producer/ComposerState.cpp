/*
 * Mirrors a producer for the composer: its signals lead to private slots that compare the new
 * working state and draft with cached copies, and act only on a difference. Switching producers
 * replaces the connections and refreshes the cached state. Presses go the other way, straight to
 * the producer.
 */
#include "ComposerState.hpp"

#include "ProducerData.hpp"
#include "ProducerTexts.hpp"

#include <QQuickTextDocument>
#include <QTextDocument>
#include <QTimer>

namespace Corvane {

ComposerState::ComposerState(QObject* parent) : QObject(parent) {}

void ComposerState::setProducer(ProducerData* producer) {
  if (producer_ == producer) return;
  // Without this the previous producer would go on driving the followers after a switch.
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  producer_ = producer;
  if (producer_) {
    connections_ << connect(producer_, &ProducerData::workingChanged, this, &ComposerState::followWorking)
                 << connect(producer_, &PaletteProducer::changed, this, &ComposerState::followWorking)
                 << connect(producer_, &ProducerData::draftChanged, this, &ComposerState::followDraft);
    // The draft on appearance does not count as a change.
    draft_ = producer_->draft();
  }
  // Runs for a null producer too, which brings working_ back to false before producerChanged is
  // heard.
  followWorking();
  Q_EMIT producerChanged();
}

void ComposerState::setField(QObject* field) {
  if (field_ == field) return;
  field_ = field;
  Q_EMIT fieldChanged();
}

void ComposerState::setFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  Q_EMIT focusedChanged();
}

QString ComposerState::buttonLabel() const { return QString::fromUtf8(working_ ? PanelTexts::stop : PanelTexts::send); }

QString ComposerState::buttonIcon() const { return working_ ? QStringLiteral("sf:stop.fill") : QStringLiteral("sf:arrow.up"); }

void ComposerState::press() {
  if (!producer_) return;
  if (working_)
    producer_->stop();
  else
    producer_->send(producer_->draft(), QString());
}

void ComposerState::submit() {
  if (producer_) producer_->send(producer_->draft(), QString());
}

void ComposerState::followWorking() {
  const bool working = producer_ && producer_->isWorking();
  if (working_ == working) return;
  working_ = working;
  Q_EMIT workingChanged();
}

void ComposerState::followDraft() {
  const QString draft = producer_ ? producer_->draft() : QString();
  // From "ab", a new "" counts as emptied, "abc" as filled, and "ab" again as neither.
  const bool emptied = draft.isEmpty() && !draft_.isEmpty();
  const bool filled = !draft.isEmpty() && draft != draft_;
  // Stored before the signal, so a handler that edits the draft re-enters here with the right
  // value to compare against.
  draft_ = draft;
  if (filled && !focused_) Q_EMIT focusWanted();
  // After the current update, so the field has taken the empty text first.
  if (emptied) QTimer::singleShot(0, this, &ComposerState::forgetTyping);
}

void ComposerState::forgetTyping() {
  // The field may have been destroyed since the timer was set; the QPointer then reads null.
  if (!field_) return;
  auto* document = field_->property("textDocument").value<QQuickTextDocument*>();
  if (!document || !document->textDocument()) return;
  QTextDocument* text = document->textDocument();
  // Switching undo off clears the document's undo and redo stacks; switching it on again starts an
  // empty history.
  text->setUndoRedoEnabled(false);
  text->setUndoRedoEnabled(true);
}

}  // namespace Corvane

#include "moc_ComposerState.cpp"
