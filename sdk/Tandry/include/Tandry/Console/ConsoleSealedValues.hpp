#pragma once

#include "Tandry/Runtime/Locked.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {

// The plain texts behind sealed (field-encrypted) values, kept in memory only, never written to the
// store, a log or the bus: at most `capacity` of them, the oldest first kept going first, each at
// most `maxValueBytes` after redaction. The recorder decides what goes in.
class ConsoleSealedValues {
 public:
  static constexpr std::size_t capacity = 512;
  static constexpr std::size_t maxValueBytes = 16384;

  std::optional<std::string> valueOf(const std::string& sealed);
  std::map<std::string, std::string> all();
  std::size_t count();
  // A known sealed text has its plain text replaced and keeps its place in the order.
  void keep(const std::string& sealed, std::string plain);
  void removeAll();

 private:
  struct State {
    std::map<std::string, std::string> values;
    std::vector<std::string> order;
  };
  Locked<State> state_;
};

}  // namespace Tandry
