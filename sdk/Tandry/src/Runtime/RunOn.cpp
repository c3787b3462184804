#include "Tandry/Runtime/RunOn.hpp"

namespace Tandry::Runtime::detail {

void raise(boost::asio::cancellation_signal& signal, boost::asio::cancellation_type type) { signal.emit(type); }

}  // namespace Tandry::Runtime::detail
