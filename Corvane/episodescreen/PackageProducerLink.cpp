/*
 * Passes the package stage's questions and requests on to a Producer model that can be absent or
 * destroyed at any time. The pointer is guarded, so each call tests it first: without a Producer
 * the questions answer false or none, and the requests are dropped. Changes of the Producer's
 * turns come back as the one signal turnChanged.
 */
#include "PackageProducerLink.hpp"

#include "ProducerData.hpp"

namespace Corvane {

PackageProducerLink::PackageProducerLink(ProducerData* producer, QObject* parent)
    : PackageProducer(parent) {
  setProducer(producer);
}

void PackageProducerLink::setProducer(ProducerData* producer) {
  if (producer_ == producer) return;
  // The old Producer is cut off before the new one is followed, otherwise its turns would still be
  // announced here as the current ones.
  if (producer_) producer_->disconnect(this);
  producer_ = producer;
  if (producer_) {
    // The turn's identity is set before the turn is said to work, so one signal covers both.
    connect(producer_, &ProducerData::workingChanged, this, &PackageProducer::turnChanged);
    connect(producer_, &ProducerData::changed, this, &PackageProducer::turnChanged);
  }
  Q_EMIT turnChanged();
}

bool PackageProducerLink::working() const { return producer_ && producer_->working().has_value(); }

std::optional<QUuid> PackageProducerLink::turnID() const {
  if (!producer_ || producer_->turnID().isNull()) return std::nullopt;
  return producer_->turnID();
}

bool PackageProducerLink::ready() const { return producer_ && producer_->ready(); }

void PackageProducerLink::brief(const QString& prompt) {
  if (producer_) producer_->brief(prompt);
}

void PackageProducerLink::send(const QString& shown, const QString& instruction) {
  if (producer_) producer_->send(shown, instruction);
}

void PackageProducerLink::setOpen(bool open) {
  if (producer_) producer_->setOpen(open);
}

void PackageProducerLink::setCoverReference(const std::optional<QString>& file) {
  if (producer_) producer_->setCoverReference(file);
}

}  // namespace Corvane
