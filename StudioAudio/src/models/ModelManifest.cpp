/*
 * Turns a Manifest into JSON text and back. write and read spell the same keys separately, so a
 * key changed in one must change in the other. read is strict about the required keys, lets sha256
 * and damaged be absent, and gives up no more than the info part when that alone is incomplete.
 */
#include "ModelManifest.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace StudioAudio::Models {

namespace manifest_detail {

// Compares with kindName's own output, so the spelling is kept in one place. A kind left out of
// this list would still be written, but its info would be lost on reading.
std::optional<ModelKind> kindNamed(std::string_view name) {
  for (auto kind : {ModelKind::tiny, ModelKind::base, ModelKind::small, ModelKind::medium, ModelKind::large})
    if (kindName(kind) == name) return kind;
  return std::nullopt;
}

}  // namespace manifest_detail

std::string ManifestJson::write(const Manifest& manifest) {
  // Made an array explicitly: a default json value is null, so a manifest without sources would be
  // written as null and then refused by read.
  nlohmann::json sources = nlohmann::json::array();
  for (const auto& source : manifest.sources)
    sources.push_back({{"name", source.name}, {"size", source.size}, {"sha256", source.sha256}});
  nlohmann::json json{{"repo", manifest.repo},
                      {"revision", manifest.revision},
                      {"sources", sources},
                      {"sha256", manifest.sha256},
                      {"damaged", manifest.damaged},
                      {"checkedSize", manifest.checkedSize},
                      {"checkedTime", manifest.checkedTime}};
  // Without info the key is left out altogether, and read then leaves info empty.
  if (manifest.info) {
    const auto& info = *manifest.info;
    json["info"] = {{"kind", kindName(info.kind)}, {"multilingual", info.multilingual}, {"size", info.size},
                    {"vocabulary", info.vocabulary}, {"audioLayers", info.audioLayers},
                    {"textLayers", info.textLayers}, {"mels", info.mels}, {"textHeads", info.textHeads}};
  }
  // dump throws if a string is not valid UTF-8.
  return json.dump(2) + "\n";
}

std::optional<Manifest> ManifestJson::read(std::string_view bytes) {
  namespace R = VezuveVor::JsonReader;
  auto json = R::parse(bytes, 8);
  if (!json || !json->is_object()) return std::nullopt;
  Manifest out;
  auto repo = R::string(*json, "repo");
  auto revision = R::string(*json, "revision");
  auto size = R::int64(*json, "checkedSize");
  auto time = R::int64(*json, "checkedTime");
  const auto* sources = R::member(*json, "sources");
  // sources has to be an array but may be empty.
  if (!repo || !revision || !size || !time || !sources || !sources->is_array()) return std::nullopt;
  out.repo = *repo, out.revision = *revision, out.checkedSize = *size, out.checkedTime = *time;
  // One malformed source refuses the whole manifest; it is not skipped.
  for (const auto& source : *sources) {
    if (!source.is_object()) return std::nullopt;
    auto name = R::string(source, "name");
    auto bytesOf = R::int64(source, "size");
    auto sha = R::string(source, "sha256");
    if (!name || !bytesOf || !sha) return std::nullopt;
    out.sources.push_back({*name, *bytesOf, *sha});
  }
  // Manifests written before the store kept the file's own digest have neither.
  if (R::member(*json, "sha256")) {
    // A key that is present with the wrong type refuses the manifest, while an absent one keeps
    // the member's default.
    auto sha = R::string(*json, "sha256");
    if (!sha) return std::nullopt;
    out.sha256 = *sha;
  }
  if (R::member(*json, "damaged")) {
    auto damaged = R::boolean(*json, "damaged");
    if (!damaged) return std::nullopt;
    out.damaged = *damaged;
  }
  // Nothing in this part can refuse the manifest: if info is missing, of the wrong type or
  // incomplete, out.info stays empty and the rest is returned.
  if (const auto* info = R::member(*json, "info"); info && info->is_object()) {
    auto kind = R::string(*info, "kind");
    auto multilingual = R::boolean(*info, "multilingual");
    auto fileSize = R::int64(*info, "size");
    auto vocabulary = R::int32(*info, "vocabulary");
    auto audio = R::int32(*info, "audioLayers");
    auto text = R::int32(*info, "textLayers");
    auto mels = R::int32(*info, "mels");
    // Older manifests name no heads: their model is checked again.
    auto heads = R::int32(*info, "textHeads");
    // All eight values or none. ModelInfo is filled by position, so this order must follow its
    // members; several neighbours are plain integers, and swapping two would still compile.
    if (kind && multilingual && fileSize && vocabulary && audio && text && mels && heads) {
      if (auto named = manifest_detail::kindNamed(*kind))
        out.info = ModelInfo{*named, *multilingual, *fileSize, *vocabulary, *audio, *text, *mels, *heads};
    }
  }
  return out;
}

}  // namespace StudioAudio::Models
