/*
 * Stores one show's research request as JSON beside copies of its notes, and later hands those
 * notes to an episode. Copying goes through ResearchNotes, which is given the request's folder as
 * if it were an episode package. Paths named by a note pass through copyOf before read, forget or
 * copy touch the disk.
 */
#include "PendingResearch.hpp"

#include "ResearchNotes.hpp"

#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/base/JsonWriter.hpp"
#include "VezuveVor/base/PrivateFolders.hpp"

#include <QFile>
#include <nlohmann/json.hpp>

namespace Corvane {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* requestFile = "request.json";
constexpr std::string_view notesFolder = "notes/";

// A note's copy is one name directly inside the notes folder.
std::optional<fs::path> copyOf(const fs::path& folder, const VezuveVor::Note& note) {
  // The prefix alone is not enough: "notes/../../secret.txt" has it too, and is turned down by the
  // name check on what follows the prefix.
  if (!note.file.starts_with(notesFolder)) return std::nullopt;
  const std::string_view name = std::string_view(note.file).substr(notesFolder.size());
  if (!VezuveVor::isUsableAsName(name)) return std::nullopt;
  return folder / note.file;
}

}  // namespace

std::optional<ResearchAsk> PendingResearch::read() const {
  QFile file(QString::fromStdString((folder_ / requestFile).string()));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  // The last argument turns exceptions off, so broken JSON gives a discarded value, which
  // is_object() then rejects.
  const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!json.is_object() || !json.contains("topic") || !json["topic"].is_string() || !json.contains("brief"))
    return std::nullopt;
  const auto brief = VezuveVor::Brief::fromJson(json["brief"]);
  if (!brief) return std::nullopt;
  ResearchAsk ask = ResearchAsk::of(json["topic"].get<std::string>(), *brief);
  std::error_code error;
  // A failed file check also counts as a missing copy, so the note is dropped instead of an
  // exception thrown. The stored request itself is not rewritten.
  std::erase_if(ask.kept, [&](const VezuveVor::Note& note) {
    const auto copy = copyOf(folder_, note);
    return !copy || !fs::is_regular_file(*copy, error);
  });
  if (const auto files = json.find("files"); files != json.end() && files->is_array())
    for (const auto& file : *files)
      if (file.is_string()) ask.add({QUrl(QString::fromStdString(file.get<std::string>()))});
  return ask;
}

bool PendingResearch::write(const ResearchAsk& ask) const {
  Json files = Json::array();
  for (const QUrl& url : ask.files) files.push_back(url.toString().toStdString());
  const Json json{{"topic", ask.topic.toStdString()}, {"brief", ask.brief().toJson()}, {"files", files}};
  const auto bytes = VezuveVor::JsonWriter::write(json, VezuveVor::JsonWriter::Layout::pretty);
  // The order matters: the folder has to exist before the request can be written into it.
  return bytes && VezuveVor::makePrivateFolders(folder_) &&
         VezuveVor::writeDurably(*bytes + "\n", folder_ / requestFile).has_value();
}

std::expected<VezuveVor::Note, std::error_code> PendingResearch::keep(const QUrl& file) const {
  if (!VezuveVor::makePrivateFolders(folder_)) return std::unexpected(std::make_error_code(std::errc::io_error));
  const auto copied = ResearchNotes::add({file}, notes());
  if (!copied) return std::unexpected(copied.error());
  return copied->front();
}

void PendingResearch::forget(const VezuveVor::Note& note) const {
  std::error_code error;
  if (const auto copy = copyOf(folder_, note)) fs::remove(*copy, error);
}

std::expected<std::vector<VezuveVor::Note>, std::error_code> PendingResearch::copy(
    const ResearchAsk& ask, const VezuveVor::EpisodePackage& to) const {
  QList<QUrl> sources;
  for (const auto& note : ask.kept) {
    const auto copy = copyOf(folder_, note);
    if (!copy) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    // Kept notes go in ahead of the new files, so that the first results belong to them. Unlike
    // read(), one bad path here fails the whole copy.
    sources.append(QUrl::fromLocalFile(QString::fromStdString(copy->string())));
  }
  sources.append(ask.files);
  auto copied = ResearchNotes::add(sources, to);
  if (!copied) return copied;
  // These copies were made from the stored files, so the name the user chose is put back by
  // position.
  for (std::size_t i = 0; i < ask.kept.size(); ++i) (*copied)[i].name = ask.kept[i].name;
  return copied;
}

void PendingResearch::clear() const {
  std::error_code error;
  fs::remove_all(folder_, error);
}

}  // namespace Corvane
