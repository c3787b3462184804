#include "PlanFocus.hpp"

#include "PlanData.hpp"

namespace Corvane {

PlanFocus::PlanFocus(QObject* parent) : QObject(parent) {}

QObject* PlanFocus::planObject() const { return plan_; }

void PlanFocus::setPlanObject(QObject* plan) {
  auto* model = qobject_cast<PlanData*>(plan);
  if (plan_ == model) return;
  plan_ = model;
  Q_EMIT planChanged();
}

void PlanFocus::setField(const QString& field) {
  if (field_ == field) return;
  const bool left = !field_.isEmpty();
  field_ = field;
  if (left && plan_) plan_->commit(false);
  Q_EMIT fieldChanged();
}

void PlanFocus::release(const QString& field) {
  if (field_ == field) setField(QString());
}

}  // namespace Corvane

#include "moc_PlanFocus.cpp"
