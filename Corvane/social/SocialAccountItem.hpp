#pragma once

#include <QString>

namespace Corvane {

// One account as the backend lists it; `status` is "connected", "reauth", "attention" or
// anything else.
struct SocialAccountItem {
  QString id;
  QString platform;
  QString handle;
  QString detail;
  QString status;
};

}  // namespace Corvane
