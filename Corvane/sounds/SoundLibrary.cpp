/*
 * Keeps a folder of synthesised starter sounds and offers them with their file, length and bars.
 * prepare() runs make() on a worker thread and hands the outcome to publish() when it resumes.
 * make() reuses the folder if its index reads and the audio files are there, and otherwise clears
 * it and builds everything again. The index is written last, after all the sounds have been
 * imported, so a build cut short leaves none and the next one starts over.
 */
#include "SoundLibrary.hpp"

#include "AudioCore/FileWriter.hpp"
#include "AudioCore/Peaks.hpp"
#include "StudioAudio/import/MediaImport.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/base/JsonWriter.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>
#include <sstream>

namespace Corvane {

namespace fs = std::filesystem;
using VezuveVor::Source;

namespace {

using Index = std::map<std::string, Source>;

fs::path pathOf(const QString& text) { return fs::path(text.toStdString()); }
QString textOf(const fs::path& path) { return QString::fromStdString(path.string()); }

// The sources of a readable index of the current version; nothing otherwise.
std::optional<Index> readIndex(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  // With exceptions turned off, broken text gives a discarded value, which is not an object and so
  // fails the next check.
  const auto json = nlohmann::json::parse(bytes.str(), nullptr, false);
  if (!json.is_object() || !json.contains("version") || !json.contains("sources")) return std::nullopt;
  const auto& version = json.at("version");
  const auto& sources = json.at("sources");
  // The types are checked before the values are used, because nlohmann's get() throws on a value
  // of the wrong type.
  if (!version.is_number_integer() || !sources.is_object()) return std::nullopt;
  if (version.get<std::int64_t>() != SoundLibrary::indexVersion) return std::nullopt;
  Index index;
  for (const auto& [key, value] : sources.items()) {
    auto source = Source::fromJson(value);
    // One unreadable source rejects the whole index, which makes make() rebuild all the sounds
    // rather than serve a partial set.
    if (!source) return std::nullopt;
    index.emplace(key, std::move(*source));
  }
  return index;
}

// Every starter sound listed with its audio file present.
bool complete(const Index& index, const VezuveVor::EpisodePackage& library) {
  for (StarterSound starter : StarterSound::allCases()) {
    const auto found = index.find(std::string(starter.rawValue()));
    if (found == index.end()) return false;
    const auto file = library.file(found->second.file);
    // Passing an error code keeps exists() from throwing; a file that cannot be examined counts as
    // absent.
    std::error_code error;
    if (!file || !fs::exists(*file, error)) return false;
  }
  return true;
}

// Synthesises one sound into a temporary WAV and imports it into the library. The WAV lies in the
// library's own folder, which a make begins by clearing: one left by a make cut short goes with the
// next.
std::optional<Source> makeSound(StarterSound starter, const VezuveVor::EpisodePackage& library) {
  const QString name = QStringLiteral("making-%1-%2.wav")
                           .arg(starter.identifier(), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  const fs::path wav = library.url / name.toStdString();
  // Removes the temporary WAV on every way out, failures included. It is declared before the
  // writer, so the writer is destroyed first.
  struct Removed {
    fs::path path;
    ~Removed() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } removed{wav};
  {
    // The samples and the writer live in a block of their own, so the file is closed and the
    // memory given back before the import opens the WAV. The result of close() counts too: a file
    // that could not be finished is not imported.
    const std::vector<float> samples = starter.samples();
    auto writer = AudioCore::FileWriter::open(wav, AudioCore::FileWriter::Kind::Wav(), 1);
    if (!writer) return std::nullopt;
    if (!writer->write(samples.data(), std::int64_t(samples.size()))) return std::nullopt;
    if (!writer->close()) return std::nullopt;
  }
  auto source = StudioAudio::importAudio(wav, library, Source::Kind::library, std::string(starter.rawValue()), 1.0,
                                         false, [](double) {});
  if (!source) return std::nullopt;
  return *source;
}

std::optional<Index> remake(const VezuveVor::EpisodePackage& library) {
  std::error_code error;
  fs::remove_all(library.url, error);
  // create_directories() also returns false when the folder already exists, so only false together
  // with an error is a failure. The call resets the error code, so what remove_all() left in it
  // does not matter here.
  if (!fs::create_directories(library.media(), error) && error) return std::nullopt;
  if (!fs::create_directories(library.peaks(), error) && error) return std::nullopt;
  Index index;
  for (StarterSound starter : StarterSound::allCases()) {
    auto source = makeSound(starter, library);
    // Giving up at the first sound that fails leaves the folder without an index, so nothing half
    // made is taken for complete later.
    if (!source) return std::nullopt;
    index.emplace(std::string(starter.rawValue()), std::move(*source));
  }
  nlohmann::json sources = nlohmann::json::object();
  for (const auto& [key, source] : index) sources[key] = source.toJson();
  const auto bytes = VezuveVor::JsonWriter::write(
      nlohmann::json{{"version", SoundLibrary::indexVersion}, {"sources", std::move(sources)}},
      VezuveVor::JsonWriter::Layout::compact);
  if (!bytes) return std::nullopt;
  // Written only now that each file it names exists.
  if (!VezuveVor::writeDurably(*bytes, library.url / "sounds.json")) return std::nullopt;
  return index;
}

}  // namespace

SoundLibrary::SoundLibrary(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

// Gives nothing until a run has been published, and nothing after a failed one, since the list is
// then empty.
std::optional<SoundLibrary::Sound> SoundLibrary::sound(StarterSound starter) const {
  for (const Sound& sound : sounds_)
    if (sound.starter == starter) return sound;
  return std::nullopt;
}

QCoro::Task<> SoundLibrary::prepare() {
  // Later calls wait for the same run. A second one at the same time would clear the folder while
  // the first was still writing into it.
  if (!preparing_) preparing_ = QtConcurrent::run(&SoundLibrary::make, folder_);
  const QPointer<SoundLibrary> self(this);
  // A copy of the future on the coroutine's own frame, so that waiting does not rely on a member
  // of an object that may be destroyed meanwhile.
  const auto run = *preparing_;
  const auto made = co_await run;
  // The library may be gone by the time the sounds are made (the studio that asked quit).
  if (self) publish(made);
}

void SoundLibrary::publish(const std::optional<QList<Sound>>& made) {
  const State state = made ? State::ready : State::failed;
  const QList<Sound> sounds = made ? *made : QList<Sound>{};
  // Several callers can wait for one run and each publishes its outcome; all but the first find
  // nothing changed and emit no signal. Both members are set before the signal, so a listener sees
  // a state and a list that belong together.
  if (state == state_ && sounds == sounds_) return;
  state_ = state;
  sounds_ = sounds;
  Q_EMIT stateChanged();
}

std::optional<QList<SoundLibrary::Sound>> SoundLibrary::make(const QString& support) {
  const VezuveVor::EpisodePackage library{pathOf(support) / "Starter"};
  auto index = readIndex(library.url / "sounds.json");
  if (!index || !complete(*index, library)) index = remake(library);
  if (!index) return std::nullopt;
  QList<Sound> sounds;
  for (StarterSound starter : StarterSound::allCases()) {
    const auto found = index->find(std::string(starter.rawValue()));
    if (found == index->end()) continue;
    const Source& source = found->second;
    const auto file = library.file(source.file);
    const auto peaks = library.file(source.peaksFile());
    // A sound whose file cannot be resolved is left out, while one without a peaks path stays,
    // with empty bars.
    if (!file) continue;
    sounds.append({starter, textOf(*file), source.frames, peaks ? bars(textOf(*peaks)) : std::vector<double>{}});
  }
  return sounds;
}

std::vector<double> SoundLibrary::bars(const QString& peaksFile) {
  auto peaks = AudioCore::Peaks::open(pathOf(peaksFile));
  if (!peaks || peaks->blocks < 1) return {};
  // Fewer blocks than bars would divide to 0, so each bar then covers one block.
  const std::int64_t per = peaks->blocks < barCount ? 1 : peaks->blocks / barCount;
  // Two numbers a bar, at 2i and 2i + 1. The bar's height is the larger of their magnitudes, so a
  // swing below zero counts as much as one above.
  std::vector<float> pairs(2 * barCount, 0.0f);
  peaks->read(0, per, barCount, pairs.data());
  std::vector<double> values(barCount);
  for (int i = 0; i < barCount; ++i)
    values[std::size_t(i)] =
        std::max(std::fabs(double(pairs[std::size_t(2 * i)])), std::fabs(double(pairs[std::size_t(2 * i + 1)])));
  // Heights are relative to the sound's own loudest bar: with a loudest of 0.5, a bar of 0.25
  // becomes 0.5, and one of 0.01 becomes 0.02 and is raised to 0.04 to stay visible. A silent
  // sound keeps its zeros, which also avoids dividing by zero.
  const double most = *std::max_element(values.begin(), values.end());
  if (most > 0)
    for (double& value : values) value = std::max(value / most, 0.04);
  return values;
}

}  // namespace Corvane

#include "moc_SoundLibrary.cpp"
