#pragma once

#include <cstdint>
#include <string>

namespace Tandro {

// What field encryption tells the in-app debug console: the plain text of a sealed value, so the
// console can show it in place of the sealed text. The console keeps such values in memory only,
// and only while it records with keeping switched on and the epoch is still its current one.
class SealedValueConsole {
 public:
  virtual ~SealedValueConsole() = default;
  virtual std::uint64_t consoleEpoch() = 0;
  virtual bool keepsSealedValues() = 0;
  virtual void keepSealed(const std::string& sealed, const std::string& plain, const std::string& field,
                          std::uint64_t epoch) = 0;
};

}  // namespace Tandro
