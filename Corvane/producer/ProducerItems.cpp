/*
 * Presents the shown thread's items as list rows that QML can read, keeping only the thread's key
 * and a row count while the items stay in the producer's map. The producer's signals drive it: one
 * path compares key and count and then inserts rows or resets, another gathers the growth of the
 * last reply behind a timer, and a third refreshes what the change cards offer. Every read looks
 * the thread up again, so no pointer to an item outlives a call.
 */
#include "ProducerItems.hpp"

#include "LocaleFormat.hpp"
#include "ProducerData.hpp"

namespace Corvane {

namespace {

// Null when there is no producer or the key's thread is not in memory; callers treat both as an
// empty list. The pointer leads into the producer's own map, so use it at once and don't keep it.
const std::vector<ProducerItem>* shown(const ProducerData* producer, const QString& key) {
  if (!producer) return nullptr;
  const auto found = producer->threads().find(key);
  return found == producer->threads().end() ? nullptr : &found->second.items;
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

ProducerItems::ProducerItems(QObject* parent) : QAbstractListModel(parent) {
  redraw_.setSingleShot(true);
  redraw_.setInterval(redrawEvery);
  connect(&redraw_, &QTimer::timeout, this, &ProducerItems::redraw);
}

void ProducerItems::setProducer(ProducerData* producer) {
  if (producer_ == producer) return;
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  producer_ = producer;
  // A pending row number belongs to the old producer's thread and would point at an unrelated row
  // after the reset.
  grown_ = -1;
  redraw_.stop();
  if (producer_) {
    // `changed` is connected twice, and Qt calls slots in the order they were connected: the rows
    // are brought up to date before the cards are announced.
    connections_ << connect(producer_, &ProducerData::threadsChanged, this, &ProducerItems::follow)
                 << connect(producer_, &ProducerData::replyGrew, this, &ProducerItems::grew)
                 << connect(producer_, &PaletteProducer::changed, this, &ProducerItems::follow)
                 << connect(producer_, &PaletteProducer::changed, this, &ProducerItems::cardsChanged);
  }
  beginResetModel();
  key_ = producer_ ? producer_->shownKey() : QString();
  const auto* items = shown(producer_, key_);
  count_ = items ? int(items->size()) : 0;
  endResetModel();
  Q_EMIT countChanged();
  Q_EMIT producerChanged();
}

void ProducerItems::follow() {
  const QString key = producer_ ? producer_->shownKey() : QString();
  const auto* items = shown(producer_, key);
  const int count = items ? int(items->size()) : 0;
  if (key == key_ && count == count_) return;
  // Items are only ever appended to a thread: new rows go at the end.
  if (key == key_ && count > count_) {
    // The pending growth goes out while its row number still fits the old count. Going from 3
    // items to 5 then inserts rows 3 to 4, and the count changes between begin and end because
    // rowCount() reads it.
    redraw();
    beginInsertRows(QModelIndex(), count_, count - 1);
    count_ = count;
    endInsertRows();
  } else {
    // Another thread, or a shorter one, shares no rows with what was shown, so everything is read
    // again.
    grown_ = -1;
    redraw_.stop();
    beginResetModel();
    key_ = key;
    count_ = count;
    endResetModel();
  }
  Q_EMIT countChanged();
}

void ProducerItems::grew() {
  if (count_ == 0) return;
  if (grown_ >= 0 && grown_ != count_ - 1) redraw();
  grown_ = count_ - 1;
  // A running timer is not restarted, otherwise steady growth would keep putting the redraw off.
  // Ten signals within one interval give one dataChanged.
  if (!redraw_.isActive()) redraw_.start();
}

void ProducerItems::redraw() {
  redraw_.stop();
  if (grown_ < 0 || grown_ >= count_) {
    grown_ = -1;
    return;
  }
  const QModelIndex row = index(grown_);
  grown_ = -1;
  Q_EMIT dataChanged(row, row, {textRole});
}

void ProducerItems::cardsChanged() {
  const auto* items = shown(producer_, key_);
  if (!items) return;
  // The list may already be longer than the announced rows, so both bounds apply.
  for (int row = 0; row < count_ && row < int(items->size()); ++row)
    if (std::holds_alternative<ProducerChange>((*items)[row].kind)) {
      const QModelIndex at = index(row);
      Q_EMIT dataChanged(at, at, {lookRole, undoRole, hintRole});
    }
}

int ProducerItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant ProducerItems::data(const QModelIndex& index, int role) const {
  const auto* items = shown(producer_, key_);
  if (!items || !index.isValid() || index.row() >= int(items->size())) return {};
  const ProducerItem& item = (*items)[index.row()];
  static const char* kinds[] = {"mine", "reply", "change", "note", "rehearsal"};
  const auto* change = std::get_if<ProducerChange>(&item.kind);
  switch (role) {
    case kindRole:
      // The variant's index picks the name, so this table must keep the order of the alternatives
      // in ProducerItem::Kind.
      return QString::fromLatin1(kinds[item.kind.index()]);
    case idRole:
      return text(item.id.text());
    case textRole:
      if (const auto* mine = std::get_if<ProducerItem::Mine>(&item.kind)) return text(mine->text);
      if (const auto* reply = std::get_if<ProducerItem::Reply>(&item.kind)) return text(reply->text);
      if (const auto* note = std::get_if<ProducerNote>(&item.kind)) return text(note->text());
      if (const auto* rehearsal = std::get_if<ProducerRehearsal>(&item.kind)) return text(rehearsal->title());
      if (change) return text(change->title(LocaleFormat()));
      return {};
    case detailRole:
      if (const auto* rehearsal = std::get_if<ProducerRehearsal>(&item.kind)) return text(rehearsal->detail());
      if (change) return text(change->detail(LocaleFormat()));
      return QString();
    case lookRole:
      return change && producer_->cardActions(*change).look;
    case undoRole:
      return change && producer_->cardActions(*change).undo;
    case hintRole:
      return change && producer_->cardActions(*change).hint;
  }
  return {};
}

QHash<int, QByteArray> ProducerItems::roleNames() const {
  return {{kindRole, "kind"}, {textRole, "text"}, {detailRole, "detail"}, {lookRole, "canLook"},
          {undoRole, "canUndo"}, {hintRole, "undoHint"}, {idRole, "itemId"}};
}

void ProducerItems::review(int row) {
  const auto* items = shown(producer_, key_);
  if (!items || row < 0 || row >= int(items->size())) return;
  // Hands over a copy, since a reference into the thread's vector would dangle if the call led to
  // an append.
  if (const auto* change = std::get_if<ProducerChange>(&(*items)[row].kind)) producer_->review(ProducerChange(*change));
}

void ProducerItems::undo(int row) {
  const auto* items = shown(producer_, key_);
  if (!items || row < 0 || row >= int(items->size())) return;
  if (const auto* change = std::get_if<ProducerChange>(&(*items)[row].kind)) producer_->undo(ProducerChange(*change));
}

}  // namespace Corvane

#include "moc_ProducerItems.cpp"
