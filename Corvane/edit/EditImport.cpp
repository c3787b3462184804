/*
 * Wraps StudioAudio::importAudio as the run function and folds its outcome into a Result: a
 * source, or none, with the cancelled flag telling a stop from a failure.
 */
#include "EditImport.hpp"

#include "StudioAudio/import/MediaImport.hpp"

namespace Corvane {

EditImport EditImport::real() {
  return {[](const Request& request, std::stop_token stop) -> Result {
    auto source = StudioAudio::importAudio(request.file, request.package, request.kind, request.name, 1.0,
                                           request.picture, {}, std::move(stop));
    if (source) return {std::move(*source), false};
    return {std::nullopt, source.error().kind == StudioAudio::ImportError::Kind::cancelled};
  }};
}

}  // namespace Corvane
