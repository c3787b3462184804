#pragma once

#include "Tandro/TDFileSource.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Tandro {

// The multipart form of an upload and how its file is named and typed.
namespace UploadForm {

// The type the first bytes show (PDF, GIF, ZIP, PNG, JPEG, WebP, HEIC, AVIF, QuickTime, MP4).
std::optional<std::string> sniffedType(std::string_view bytes);
std::optional<std::string> extensionOf(std::string_view type);
std::optional<std::string> typeOfExtension(std::string_view filename);

struct Named {
  std::string filename;
  std::string contentType;
};
// Declared name, else "upload." and the sniffed extension (a file's own name for a path); declared
// type, else the request's content-type header, the sniffed type, the extension's type, or
// application/octet-stream.
Named name(const TDFileSource& file, std::string_view bytes, const std::map<std::string, std::string>& headers);

// The form: an optional JSON "body" part, then the "file" part, then the closing boundary.
std::string form(const std::string& boundary, const std::optional<std::string>& body, const Named& named,
                 std::string_view bytes);

}  // namespace UploadForm
}  // namespace Tandro
