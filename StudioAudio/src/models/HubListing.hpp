#pragma once
// The hub's listing of a repository's main branch (api/models/<repo>/tree/main): the four files
// the conversion reads, with their sizes and digests (SHA-256 of LFS files, git blob ids of the
// others). Whatever else the hub lists is passed over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Digest.hpp"

namespace StudioAudio::Models {

struct HubFile {
  std::string name;
  std::int64_t size = 0;
  std::string digest;  // lower-case hex
  Digest::Kind kind = Digest::Kind::sha256;
};

namespace HubListing {

// The transformers files the conversion reads, in the order they are fetched.
inline constexpr std::string_view needed[] = {"config.json", "vocab.json", "preprocessor_config.json",
                                              "model.safetensors"};

// None unless the listing is a JSON array naming every needed file once with a size within its
// bounds and a digest of its kind.
std::optional<std::vector<HubFile>> read(std::string_view body);

// Lower-case hex of exactly `length` digits.
bool hexOf(const std::string& text, std::size_t length);

}  // namespace HubListing
}  // namespace StudioAudio::Models
