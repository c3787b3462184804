#pragma once

#include <optional>
#include <string>
#include <variant>

namespace Tandro {

// The file of one upload: a file on disk (read when the upload starts) or bytes in memory, with
// the name and content type to send when the caller declares them.
struct TDFileSource {
  struct Path {
    std::string path;
  };
  std::variant<Path, std::string> source;
  std::optional<std::string> declaredFilename;
  std::optional<std::string> declaredContentType;

  static TDFileSource url(std::string path, std::optional<std::string> filename = std::nullopt,
                          std::optional<std::string> contentType = std::nullopt) {
    return {Path{std::move(path)}, std::move(filename), std::move(contentType)};
  }
  static TDFileSource data(std::string bytes, std::optional<std::string> filename = std::nullopt,
                           std::optional<std::string> contentType = std::nullopt) {
    return {std::move(bytes), std::move(filename), std::move(contentType)};
  }
};

}  // namespace Tandro
