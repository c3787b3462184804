#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tandro {

enum class BackendUploadPhase { authorizing, uploading, processing };

std::string_view rawValue(BackendUploadPhase phase);
// Exactly a case's name.
std::optional<BackendUploadPhase> backendUploadPhase(std::string_view rawValue);

// How far an upload is.
struct BackendUploadProgress {
  BackendUploadPhase phase = BackendUploadPhase::uploading;
  std::int64_t sentBytes = 0;
  std::int64_t totalBytes = 0;

  // Sent over total, unclamped; 0 without a total.
  double fraction() const {
    return totalBytes > 0 ? static_cast<double>(sentBytes) / static_cast<double>(totalBytes) : 0.0;
  }

  friend bool operator==(const BackendUploadProgress&, const BackendUploadProgress&) = default;
};

}  // namespace Tandro
