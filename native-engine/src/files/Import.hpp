#pragma once
// An import: the decoder chained to a streamed take writer with its peaks file.
#include <cstdint>
#include <memory>
#include <vector>

#include "takes/CafWriter.hpp"
#include "files/Decoder.hpp"

namespace cv {

struct Import {
  std::unique_ptr<Decoder> decoder;
  CafWriter writer;
  std::vector<float> scratch;
};

}  // namespace cv
