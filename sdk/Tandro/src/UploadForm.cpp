/*
 * Prepares a file upload as a multipart/form-data body and converts upload phases to and from
 * their text. The name function settles the file name and content type from what the caller
 * declared, the request headers, the leading bytes and the extension, then cleans both for use in
 * part headers. The form function writes the parts with that result, so name has to run first.
 */
#include "Tandro/UploadForm.hpp"

#include "Tandry/Text/ASCIICase.hpp"
#include "Tandro/BackendUploadProgress.hpp"

#include <array>

namespace Tandro {

std::string_view rawValue(BackendUploadPhase phase) {
  // The enumerator's number is the index, so this order must follow the enum, starting with
  // authorizing at 0.
  static constexpr std::array<std::string_view, 3> names{"authorizing", "uploading", "processing"};
  return names[static_cast<std::size_t>(phase)];
}

// Compares with rawValue, so both directions share one list of names. The match is exact, and
// unknown text gives nothing.
std::optional<BackendUploadPhase> backendUploadPhase(std::string_view text) {
  for (auto phase : {BackendUploadPhase::authorizing, BackendUploadPhase::uploading, BackendUploadPhase::processing})
    if (rawValue(phase) == text) return phase;
  return std::nullopt;
}

namespace UploadForm {
namespace {

bool starts(std::string_view bytes, std::string_view magic, std::size_t at = 0) {
  // The length test comes first because substr throws when the offset lies past the end.
  return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
}

// A line break would end the header line early and turn the rest of the value into a line of its
// own.
std::string withoutBreaks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

}  // namespace

// Recognises a type by its signature, of which the longest needs 12 bytes. Fewer than four bytes
// or an unknown signature give nothing.
std::optional<std::string> sniffedType(std::string_view bytes) {
  bytes = bytes.substr(0, 16);
  if (bytes.size() < 4) return std::nullopt;
  if (starts(bytes, "\x25\x50\x44\x46")) return "application/pdf";
  if (starts(bytes, "\x47\x49\x46")) return "image/gif";
  if (starts(bytes, "\x50\x4B\x03\x04")) return "application/zip";
  if (starts(bytes, "\x89\x50\x4E\x47")) return "image/png";
  if (starts(bytes, "\xFF\xD8\xFF")) return "image/jpeg";
  // RIFF is a container shared with other formats such as WAV, so the form type at offset 8 must
  // match as well.
  if (bytes.size() >= 12 && starts(bytes, "RIFF") && starts(bytes, "WEBP", 8)) return "image/webp";
  // ISO media files carry "ftyp" at offset 4 and their major brand in the next four bytes. HEIC,
  // AVIF, QuickTime and MP4 share this layout, and the brand tells them apart.
  if (bytes.size() >= 12 && starts(bytes, "ftyp", 4)) {
    std::string brand;
    for (char c : bytes.substr(8, 4)) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        // An emptied brand matches none of the prefixes below, so the file counts as video/mp4,
        // like one with an unknown brand.
        brand.clear();
        break;
      }
      brand.push_back(c);
    }
    brand = Tandry::lowercased(brand);
    if (brand.starts_with("hei") || brand.starts_with("mif") || brand.starts_with("msf")) return "image/heic";
    if (brand.starts_with("avif") || brand.starts_with("avis")) return "image/avif";
    if (brand.starts_with("qt")) return "video/quicktime";
    return "video/mp4";
  }
  return std::nullopt;
}

std::optional<std::string> extensionOf(std::string_view type) {
  static const std::map<std::string, std::string, std::less<>> extensions{
      {"image/png", "png"},   {"image/jpeg", "jpg"},     {"image/gif", "gif"},       {"image/webp", "webp"},
      {"image/heic", "heic"}, {"image/avif", "avif"},    {"application/pdf", "pdf"}, {"application/zip", "zip"},
      {"video/mp4", "mp4"},   {"video/quicktime", "mov"}};
  auto found = extensions.find(type);
  if (found == extensions.end()) return std::nullopt;
  return found->second;
}

// Takes what follows the last dot and ignores case: "photo.old.JPG" gives "image/jpeg", while a
// name without a dot gives nothing.
std::optional<std::string> typeOfExtension(std::string_view filename) {
  static const std::map<std::string, std::string, std::less<>> types{
      {"png", "image/png"},      {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
      {"webp", "image/webp"},    {"heic", "image/heic"}, {"pdf", "application/pdf"}, {"json", "application/json"},
      {"txt", "text/plain"},     {"csv", "text/csv"},    {"mp4", "video/mp4"},       {"mov", "video/quicktime"},
      {"zip", "application/zip"}};
  auto dot = filename.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  auto found = types.find(Tandry::lowercased(filename.substr(dot + 1)));
  if (found == types.end()) return std::nullopt;
  return found->second;
}

Named name(const TDFileSource& file, std::string_view bytes, const std::map<std::string, std::string>& headers) {
  std::optional<std::string> sniffed;
  std::string fallback = "upload.bin";
  if (auto path = std::get_if<TDFileSource::Path>(&file.source)) {
    auto slash = path->path.rfind('/');
    std::string last = slash == std::string::npos ? path->path : path->path.substr(slash + 1);
    // A path that ends in a slash leaves no last part, and "upload.bin" stays.
    if (!last.empty()) fallback = last;
  } else {
    sniffed = sniffedType(bytes);
    // The dereference relies on extensionOf knowing each type sniffedType can return; a new
    // signature needs an entry there too.
    if (sniffed) fallback = "upload." + *extensionOf(*sniffed);
  }
  Named named;
  named.filename = file.declaredFilename.value_or(fallback);
  std::optional<std::string> type = file.declaredContentType;
  // The first source that has an answer wins: the declared type, a Content-Type header, the
  // sniffed bytes, then the extension. A file given by path is not sniffed, so its name decides
  // where nothing was declared.
  if (!type)
    for (const auto& [header, value] : headers)
      if (Tandry::lowercased(header) == "content-type") {
        type = value;
        break;
      }
  if (!type) type = sniffed;
  if (!type) type = typeOfExtension(named.filename);
  named.contentType = type.value_or("application/octet-stream");
  std::string cleaned;
  for (char c : named.filename) {
    if (c == '\r' || c == '\n') continue;
    // The name is written between quotes in the part header, so a quote inside would end it early:
    // a"b.txt becomes a_b.txt.
    cleaned.push_back(c == '"' ? '_' : c);
  }
  named.filename = std::move(cleaned);
  named.contentType = withoutBreaks(named.contentType);
  return named;
}

// Writes the optional JSON part, then the file part. The boundary must occur in neither content,
// since a reader splits the form at it.
std::string form(const std::string& boundary, const std::optional<std::string>& body, const Named& named,
                 std::string_view bytes) {
  std::string out;
  // Sets aside 512 bytes for boundaries and headers to avoid copying a large file again; longer
  // headers merely make the string grow.
  out.reserve(bytes.size() + 512 + (body ? body->size() : 0));
  if (body) {
    out += "--" + boundary + "\r\n";
    out += "Content-Disposition: form-data; name=\"body\"\r\n";
    out += "Content-Type: application/json\r\n\r\n";
    out += *body;
    out += "\r\n";
  }
  out += "--" + boundary + "\r\n";
  out += "Content-Disposition: form-data; name=\"file\"; filename=\"" + named.filename + "\"\r\n";
  out += "Content-Type: " + named.contentType + "\r\n\r\n";
  out += bytes;
  // The two dashes after the boundary mark the end of the form, and the line break before it
  // belongs to the delimiter, not to the file.
  out += "\r\n--" + boundary + "--\r\n";
  return out;
}

}  // namespace UploadForm
}  // namespace Tandro
