#pragma once

#include "Tandro/JSONEncoder.hpp"

#include <functional>
#include <memory>
#include <type_traits>

namespace Tandro {

// Any value writable as JSON, held without naming its type: a route's body or query. It keeps
// its own copy (copies of the wrapper share it) and writes exactly what the value writes, under
// the encoder's own key and date settings.
class TDWireValue {
 public:
  template <class T>
  requires(!std::same_as<std::remove_cvref_t<T>, TDWireValue>) explicit TDWireValue(T value)
      : held_(std::make_shared<const std::remove_cvref_t<T>>(std::move(value))),
        encodeValue_([](const void* held, const JSONEncoder& encoder) {
          return encoder.tree(*static_cast<const std::remove_cvref_t<T>*>(held));
        }) {}

  std::expected<nlohmann::json, Tandry::JSONError> wireEncode(const JSONEncoder& encoder) const {
    return encodeValue_(held_.get(), encoder);
  }

 private:
  std::shared_ptr<const void> held_;
  std::function<std::expected<nlohmann::json, Tandry::JSONError>(const void*, const JSONEncoder&)> encodeValue_;
};

// The same wrapper where the value is known only as something that writes itself.
using RawEncodable = TDWireValue;

}  // namespace Tandro
