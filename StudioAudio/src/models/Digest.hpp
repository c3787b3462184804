#pragma once
// SHA-256 of a downloaded file and git's blob id (SHA-1 of "blob <size>\0" and the bytes), as the
// hub lists them, in lower-case hex (OpenSSL's digests).
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace StudioAudio::Models::Digest {

enum class Kind { sha256, gitBlob };
// None when the file cannot be read or the stop came.
std::optional<std::string> ofFile(const std::filesystem::path& file, Kind kind, std::stop_token stop = {});

}  // namespace StudioAudio::Models::Digest
