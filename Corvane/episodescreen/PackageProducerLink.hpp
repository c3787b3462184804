#pragma once

#include <QPointer>

#include "PackageProducer.hpp"

namespace Corvane {

class ProducerData;

// The Producer panel's model as the package stage asks of it: its turns, whether its brain can
// run, briefs and requests, the panel opened and the reference cover its tools read.
class PackageProducerLink final : public PackageProducer {
  Q_OBJECT
 public:
  explicit PackageProducerLink(ProducerData* producer, QObject* parent = nullptr);
  // The Producer changed (or went): its turns are followed from now on.
  void setProducer(ProducerData* producer);

  bool working() const override;
  std::optional<QUuid> turnID() const override;
  bool ready() const override;
  void brief(const QString& prompt) override;
  void send(const QString& shown, const QString& instruction) override;
  void setOpen(bool open) override;
  void setCoverReference(const std::optional<QString>& file) override;

 private:
  QPointer<ProducerData> producer_;
};

}  // namespace Corvane
