// The voice group: read_voice, a stretch of what was said in the show's latest earlier episodes,
// read off the main thread; and write_script, the plan parts' scripts word for word.
#include "StudioTools.hpp"

#include "Background.hpp"
#include "Change.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include <QDir>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::q;

constexpr std::size_t mostHeard = 10;    // earlier episodes heard at most
constexpr std::int64_t heardWords = 400;  // the word budget of each
constexpr std::size_t readTogether = 4;   // packages read side by side

QString folderKey(const QString& path) { return QDir::cleanPath(path); }

// Whether two paths name the same folder on the disk, however they are spelt.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat one {}, two {};
  return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

// The excerpt of one earlier episode: its title in quotation marks and its opening stretch; none
// when the package cannot be read or nothing in it is heard. Every file is read beneath the
// package's folder.
std::optional<std::string> excerpt(const std::filesystem::path& address, std::int64_t words) try {
  const VezuveVor::EpisodePackage package{address};
  const auto document = package.read();
  if (!document) return std::nullopt;
  std::vector<VezuveVor::EntityID> sources;
  for (const auto& source : document->sources) sources.push_back(source.id);
  VezuveVor::Transcripts transcripts;
  for (auto& [source, transcript] : package.readTranscripts(sources)) transcripts.emplace(source, std::move(transcript));
  if (transcripts.empty()) return std::nullopt;

  // Voice tracks are named as the episode names them, or by their place among the voices.
  std::map<VezuveVor::EntityID, std::string> names;
  std::size_t number = 0;
  for (const auto& track : document->tracks)
    if (track.kind == VezuveVor::Track::Kind::voice) {
      ++number;
      names.emplace(track.id, track.name.empty() ? Texts::voiceNumbered + std::to_string(number) : track.name);
    }
  const auto name = [&names](const VezuveVor::SpokenWord& word) {
    const auto found = names.find(word.track);
    return found == names.end() ? std::string(Texts::voiceUnknown) : found->second;
  };
  // The page needs no cleanup marks, by far the slowest part of a reading.
  const VezuveVor::ProducerReading reading(VezuveVor::Spoken(*document, transcripts), VezuveVor::Cleanup(),
                                           document->cuts);
  const auto page = reading.text(0, std::nullopt, words, name);
  if (page.text.empty()) return std::nullopt;
  const std::string title = document->title.empty() ? Texts::untitledEpisode : document->title;
  return "\u201c" + title + "\u201d\n" + page.text;
} catch (const std::exception&) {
  // A package that cannot be made sense of is skipped like one that cannot be read.
  return std::nullopt;
}

}  // namespace

ProducerTool StudioTools::voiceTool() {
  return ProducerTool(QStringLiteral("read_voice"), q(Texts::readVoiceDescription), json::object(), {});
}

const ProducerTool& StudioTools::scriptTool() {
  static const ProducerTool tool = [] {
    const json item{{"type", "object"},
                    {"properties", {{"part", {{"type", "integer"}}}, {"script", {{"type", "string"}}}}},
                    {"required", {"part", "script"}}};
    return ProducerTool(QStringLiteral("write_script"), q(Texts::writeScriptDescription),
                        json{{"scripts", {{"type", "array"}, {"items", item}}}}, {QStringLiteral("scripts")});
  }();
  return tool;
}

QCoro::Task<std::optional<ProducerToolResult>> StudioTools::voice(const QString& name,
                                                                 const std::shared_ptr<OpenEpisode>& episode,
                                                                 const ToolArguments& arguments) {
  if (name == QLatin1String("read_voice")) co_return co_await readVoice(episode);
  if (name == QLatin1String("write_script")) co_return writeScript(*episode, arguments);
  co_return std::nullopt;
}

std::vector<std::string> StudioTools::heard(const std::vector<std::filesystem::path>& addresses, std::int64_t words) {
  // A few packages at a time, in order, never more than the excerpts still wanted: the reading
  // stops once ten are gathered, and at most a few hours of transcripts are held at once.
  std::vector<std::string> excerpts;
  std::size_t next = 0;
  while (excerpts.size() < mostHeard && next < addresses.size()) {
    const std::size_t wave = std::min({readTogether, mostHeard - excerpts.size(), addresses.size() - next});
    const std::vector<std::filesystem::path> batch(addresses.begin() + std::ptrdiff_t(next),
                                                   addresses.begin() + std::ptrdiff_t(next + wave));
    next += wave;
    const std::function<std::optional<std::string>(const std::filesystem::path&)> read =
        [words](const std::filesystem::path& address) { return excerpt(address, words); };
    QFuture<std::optional<std::string>> reading = QtConcurrent::mapped(QThreadPool::globalInstance(), batch, read);
    reading.waitForFinished();
    for (std::optional<std::string>& made : reading.results())
      if (made) excerpts.push_back(std::move(*made));
  }
  return excerpts;
}

QCoro::Task<ProducerToolResult> StudioTools::readVoice(const std::shared_ptr<OpenEpisode>& episode) {
  const QList<LibrarySummary> rows = showEpisodes();
  const std::filesystem::path open = episode->package().url;
  const QString openKey = folderKey(QString::fromStdString(open.string()));
  std::vector<std::filesystem::path> addresses;
  for (const auto& row : rows) {
    if (!row.hasAudio || !row.url.isLocalFile()) continue;
    const QString path = folderKey(row.url.toLocalFile());
    if (path != openKey) addresses.push_back(path.toStdString());
  }
  const auto work = [addresses, open] {
    // The open episode is never heard, even under another spelling of its folder.
    std::vector<std::filesystem::path> others;
    for (const auto& address : addresses)
      if (!sameFolder(address, open)) others.push_back(address);
    return heard(others, heardWords);
  };
  const std::vector<std::string> excerpts = co_await background(work);
  voiced = int(excerpts.size());
  if (excerpts.empty()) co_return ProducerToolResult(q(Texts::nothingEarlier));
  QStringList parts;
  for (const auto& made : excerpts) parts << QString::fromStdString(made);
  co_return ProducerToolResult(q(Texts::heardFrom).arg(excerpts.size()) + QStringLiteral("\n\n") +
                               parts.join(QStringLiteral("\n\n")));
}

ProducerToolResult StudioTools::writeScript(OpenEpisode& episode, const ToolArguments& arguments) {
  VezuveVor::Rundown plan = episode.episode().rundown;
  const std::int64_t count = std::int64_t(plan.parts.size());
  if (count == 0) throw Refusal{q(Texts::noParts)};
  const json* given = arguments.objects("scripts");
  if (!given || given->empty()) throw Refusal{q(Texts::noScripts)};

  std::set<std::int64_t> written;
  std::int64_t position = 0;
  for (const json& item : *given) {
    ++position;
    const ToolArguments script(item);
    const auto part = script.number("part");
    if (!part || *part < 1 || *part > count) throw Refusal{q(Texts::scriptNeedsPart).arg(position).arg(count)};
    if (!written.insert(*part).second) throw Refusal{q(Texts::partTwice).arg(*part)};
    const json* words = script.at("script");
    const std::string text = words && words->is_string() ? ToolArguments::trimmed(words->get<std::string>()) : "";
    if (text.empty()) throw Refusal{q(Texts::scriptEmpty).arg(*part)};
    plan.parts[std::size_t(*part - 1)].script = text;
  }
  change(episode, VezuveVor::Edit::setRundown(std::move(plan)), Change::script);
  const std::int64_t parts = std::int64_t(written.size());
  report(episode, ProducerChange::Voice{parts, parts == count, voiced});
  return ProducerToolResult(q(Texts::scriptsWritten).arg(parts).arg(count));
}

}  // namespace Corvane
