#pragma once
// The manifest beside a kept model ("<id>.json"), as JSON.
#include <optional>
#include <string>
#include <string_view>

#include "StudioAudio/models/Store.hpp"

namespace StudioAudio::Models::ManifestJson {

std::string write(const Manifest& manifest);
// None for bytes that are not a manifest; a model without one is checked again.
std::optional<Manifest> read(std::string_view bytes);

}  // namespace StudioAudio::Models::ManifestJson
