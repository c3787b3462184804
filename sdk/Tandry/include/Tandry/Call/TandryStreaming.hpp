#pragma once

#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryCall.hpp"
#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Call/TandryLineBatch.hpp"

#include <expected>
#include <string>

namespace Tandry {

// The lines of an answer body as they arrive, each with its line feed, in batches: the whole lines
// of one read go to the reader together.
using TandryLines = Runtime::AsyncStream<TandryLineBatch>;

// Opens a call whose answer is a long-lived body and gives its lines.
class TandryStreaming {
 public:
  virtual ~TandryStreaming() = default;
  virtual Runtime::Task<std::expected<TandryLines, TandryError>> stream(const TandryCall& call) = 0;
};

}  // namespace Tandry
