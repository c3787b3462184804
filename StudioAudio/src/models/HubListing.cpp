/*
 * Picks the needed files out of the hub's JSON listing, in the order of needed, and gives either
 * all of them or none. Each entry must pass a size bound and then a digest check by hexOf, whose
 * length depends on whether the file is kept in LFS.
 */
#include "HubListing.hpp"

#include <algorithm>

#include "VezuveVor/base/JsonReader.hpp"

namespace StudioAudio::Models {

namespace hub_listing_detail {

// 16 GiB for the weights and 64 MiB for each other file. The shift is done in 64 bits because 16
// << 30 overflows an int.
constexpr std::int64_t weightsLimit = std::int64_t{16} << 30;
constexpr std::int64_t smallLimit = std::int64_t{64} << 20;

}  // namespace hub_listing_detail

// Upper-case digits fail as well as a wrong length.
bool HubListing::hexOf(const std::string& text, std::size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::optional<std::vector<HubFile>> HubListing::read(std::string_view body) {
  using namespace hub_listing_detail;
  namespace R = VezuveVor::JsonReader;
  auto json = R::parse(body, 8);
  if (!json || !json->is_array()) return std::nullopt;
  std::vector<HubFile> out;
  for (auto name : needed) {
    const auto entry = std::ranges::find_if(*json, [&](const auto& e) {
      return e.is_object() && e.contains("path") && e["path"].is_string() && e["path"].template get<std::string>() == name;
    });
    if (entry == json->end()) return std::nullopt;
    HubFile file{std::string(name)};
    auto size = R::int64(*entry, "size");
    const std::int64_t limit = name == "model.safetensors" ? weightsLimit : smallLimit;
    if (!size || *size <= 0 || *size > limit) return std::nullopt;
    file.size = *size;
    // An LFS file takes the 64-digit SHA-256 from its lfs object. A size given there must equal
    // the entry's own.
    if (const auto* lfs = R::member(*entry, "lfs"); lfs && lfs->is_object()) {
      auto oid = R::string(*lfs, "oid");
      auto lfsSize = R::int64(*lfs, "size");
      if (!oid || !hexOf(*oid, 64) || (lfsSize && *lfsSize != file.size)) return std::nullopt;
      file.digest = *oid, file.kind = Digest::Kind::sha256;
    } else {
      auto oid = R::string(*entry, "oid");
      // A git blob id is a SHA-1, hence 40 digits.
      if (!oid || !hexOf(*oid, 40)) return std::nullopt;
      file.digest = *oid, file.kind = Digest::Kind::gitBlob;
    }
    out.push_back(std::move(file));
  }
  return out;
}

}  // namespace StudioAudio::Models
