#pragma once

#include "ReachabilitySource.hpp"

#include <QNetworkInformation>

namespace Corvane {

// Reachability from the system through QNetworkInformation (NetworkManager where it runs). With
// no backend, or one that cannot tell, nothing says the network is gone, so it counts as usable.
class NetworkReachability : public ReachabilitySource {
  Q_OBJECT
 public:
  using ReachabilitySource::ReachabilitySource;
  void start() override;

  // Online, and unknown, count as usable; disconnected, local-only and site-only do not.
  static bool usable(QNetworkInformation::Reachability reachability);
};

}  // namespace Corvane
