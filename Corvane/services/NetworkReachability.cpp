/*
 * Turns the system's network reachability into `reported` signals, the first one sent within
 * `start` itself, so a receiver has to be connected before that call to hear it.
 */
#include "NetworkReachability.hpp"

namespace Corvane {

bool NetworkReachability::usable(QNetworkInformation::Reachability reachability) {
  using R = QNetworkInformation::Reachability;
  return reachability == R::Online || reachability == R::Unknown;
}

void NetworkReachability::start() {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) &&
      !QNetworkInformation::loadDefaultBackend()) {
    Q_EMIT reported(true);
    return;
  }
  QNetworkInformation* information = QNetworkInformation::instance();
  if (!information) {
    Q_EMIT reported(true);
    return;
  }
  // Connected before the current value is read, so a change between the two steps is not missed.
  connect(information, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability reachability) { Q_EMIT reported(usable(reachability)); });
  Q_EMIT reported(usable(information->reachability()));
}

}  // namespace Corvane

#include "moc_NetworkReachability.cpp"
