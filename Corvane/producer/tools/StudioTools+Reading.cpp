// The reading tools and the schema pieces and text builders the other groups share.
#include "StudioTools.hpp"

#include "Library.hpp"
#include "MixData.hpp"
#include "OpenEpisode.hpp"
#include "Processor.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/ProducerClock.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <locale.h>
#include <map>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using VezuveVor::Cleanup;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::clock;
using ToolText::q;

// Cleanup kinds in the order the tools list them, with their plural words.
struct KindWord {
  // `name` is the word tools exchange with the model, in the schema's enum and in the marks()
  // argument; `plural` is only for the answers.
  Cleanup::Kind kind;
  const char* name;
  const char* plural;
};
// One table feeds the list_marks schema, the lookup in marks() and the counts in overview(), so a
// kind without a row here can be neither asked for nor counted.
constexpr KindWord kindWords[] = {
    {Cleanup::Kind::filler, "filler", Texts::fillers}, {Cleanup::Kind::pause, "pause", Texts::pauses},
    {Cleanup::Kind::cough, "cough", Texts::coughs},    {Cleanup::Kind::retake, "retake", Texts::retakes},
    {Cleanup::Kind::laugh, "laugh", Texts::laughs},    {Cleanup::Kind::marker, "marker", Texts::markers},
};

// Dates with fixed patterns in the POSIX English locale and the user's time zone.
QString localDate(std::int64_t seconds, const char* pattern) {
  // Made once and kept for the life of the program. Passing it to strftime_l() leaves the
  // process's own locale alone.
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::time_t at = std::time_t(seconds);
  std::tm local{};
  // A time the C library cannot turn into a date gives an empty string.
  if (!localtime_r(&at, &local)) return {};
  char buffer[128];
  const std::size_t written = strftime_l(buffer, sizeof buffer, pattern, &local, posix);
  return QString::fromLatin1(buffer, qsizetype(written));
}

// The shortest decimal that reads back exactly, with at least one digit after the point.
QString shortest(double value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string out(buffer, written.ptr);
  // A whole number gets ".0", so -16 reads "-16.0", while -14.5 stays as it is. A form with an
  // exponent is left alone, since adding to it would spoil the number.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return q(out);
}

}  // namespace

// Shared so that all time arguments carry the same description of the accepted forms.
const json& StudioTools::timeProperty() {
  static const json schema{{"type", "string"}, {"description", Texts::timeDescription}};
  return schema;
}

// `words` only goes into the text that tells the model how much one call returns; read() itself
// pages by words_.
QList<ProducerTool> StudioTools::reading(int words) {
  const json kinds = [] {
    json names = json::array();
    for (const auto& k : kindWords) names.push_back(k.name);
    return names;
  }();
  return {
      ProducerTool(QStringLiteral("episode_overview"),
                   q(Texts::overviewDescription), json::object(), {}),
      ProducerTool(QStringLiteral("read_transcript"),
                   q(Texts::readDescriptionHead) + QString::number(words) + q(Texts::readDescriptionTail),
                   json{{"from", timeProperty()}, {"to", timeProperty()}}, {}),
      ProducerTool(QStringLiteral("find_text"), q(Texts::findDescription),
                   json{{"phrase", {{"type", "string"}, {"description", Texts::phraseDescription}}}},
                   {QStringLiteral("phrase")}),
      ProducerTool(QStringLiteral("list_marks"), q(Texts::marksDescription),
                   json{{"kind", {{"type", "string"}, {"enum", kinds}}}}, {QStringLiteral("kind")}),
  };
}

const ProducerTool& StudioTools::listEpisodes() {
  static const ProducerTool tool(QStringLiteral("list_episodes"), q(Texts::episodesDescription), json::object(), {});
  return tool;
}

// Builds a complete reading, cleanup included, on every call and neither uses nor fills reading_.
// readingNow() is the one that keeps its result.
VezuveVor::ProducerReading StudioTools::reading(const OpenEpisode& episode) {
  const VezuveVor::Episode& document = episode.episode();
  VezuveVor::Transcripts transcripts;
  for (const auto& [source, transcript] : episode.transcripts()) transcripts.emplace(source, transcript);
  VezuveVor::Spoken spoken(document, transcripts);
  // The cleanup is made from `spoken`, so this has to come before the move in the return line.
  Cleanup cleanup(spoken, document, episode.activity());
  return VezuveVor::ProducerReading(std::move(spoken), std::move(cleanup), document.cuts);
}

// Returns the kept reading while it still fits the episode, otherwise builds and keeps a new one.
// `marks` says whether the caller needs the cleanup marks; without it the result may hold an empty
// Cleanup, so marks() must not be relied on.
std::shared_ptr<const VezuveVor::ProducerReading> StudioTools::readingNow(const OpenEpisode& episode,
                                                                        bool marks) const {
  const auto document = episode.history().shared();
  // A reading made with marks also serves a caller that needs none, but not the other way round:
  // overview() then read() can share one, read() then overview() builds again. Voice activity is
  // compared only for a reading with marks, as nothing else in it was made from the activity.
  if (reading_ && reading_->document == document && reading_->transcripts == episode.transcriptsVersion() &&
      (reading_->marks || !marks) && (!reading_->marks || reading_->activity == episode.activity()))
    return reading_->reading;
  VezuveVor::Transcripts transcripts;
  for (const auto& [source, transcript] : episode.transcripts()) transcripts.emplace(source, transcript);
  VezuveVor::Spoken spoken(*document, transcripts);
  // Only the marks need the cleanup reading, by far its slowest part.
  Cleanup cleanup = marks ? Cleanup(spoken, *document, episode.activity()) : Cleanup();
  auto made = std::make_shared<const VezuveVor::ProducerReading>(std::move(spoken), std::move(cleanup), document->cuts);
  // The activity is stored only when it was used. Replacing reading_ does not disturb callers
  // still holding the earlier reading, as they share its ownership.
  reading_ = Reading{document, episode.transcriptsVersion(), marks, marks ? episode.activity() : VezuveVor::VoiceActivity{},
                     made};
  return made;
}

// Pairs each voice MixData::voices() returns with a name to show. An unnamed track is numbered by
// its place among all voice tracks of the document, so its number does not depend on which voices
// MixData returns.
std::vector<StudioTools::Voice> StudioTools::voices(const VezuveVor::Episode& episode) {
  std::vector<const VezuveVor::Track*> all;
  for (const auto& track : episode.tracks)
    if (track.kind == VezuveVor::Track::Kind::voice) all.push_back(&track);
  std::vector<Voice> out;
  for (const VezuveVor::Track& track : MixData::voices(episode)) {
    std::string name = track.name;
    if (name.empty()) {
      // Example: if the second of three voice tracks has no name, it gets number 2, even when the
      // first has a name. The 1 stands only if the id is not found.
      std::size_t number = 1;
      for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->id == track.id) number = i + 1;
      name = std::string(Texts::voiceNumbered) + std::to_string(number);
    }
    out.push_back({track, std::move(name)});
  }
  return out;
}

// Puts the sound settings in one sentence: general strength, voices that differ, each step, then
// the loudness finish. When sound is off, the rest is left out.
QString StudioTools::describe(const VezuveVor::StudioSound& sound, const std::vector<Voice>& voices) {
  if (!sound.on) return q(Texts::soundOff);
  QString line = q(Texts::soundOn) + QString::number(sound.strength) + u'%';
  QStringList own;
  for (const Voice& voice : voices) {
    // Only voices with an entry of their own are named, even if its strength equals the general
    // one; the others follow the figure before the brackets.
    const bool hasOwn = std::ranges::any_of(sound.voices, [&](const auto& v) { return v.track == voice.track.id; });
    if (hasOwn) own << q(voice.name) + u' ' + QString::number(sound.strengthOf(voice.track.id)) + u'%';
  }
  if (!own.isEmpty()) line += QStringLiteral(" (") + own.join(QStringLiteral(", ")) + u')';
  QStringList steps;
  for (const Processor::Step step : Processor::Step::allCases()) {
    // path() gives a pointer to the member of StudioSound that holds this step's setting. Steps
    // without one have nothing to report and are skipped.
    const auto path = step.path();
    if (!path) continue;
    const VezuveVor::StudioSound::Step& setting = sound.*path;
    // Amounts are stored at ten times the percentage shown: 450 is written as 45%.
    steps << q(std::string(step.rawValue())) + u' ' +
                 (setting.on ? QStringLiteral("on ") + QString::number(setting.amount / 10) + u'%' : QStringLiteral("off"));
  }
  line += QStringLiteral("; ") + steps.join(QStringLiteral(", ")) + QStringLiteral("; ");
  // The target is stored in hundredths, so -1600 is written as -16.0.
  line += sound.loudness ? q(Texts::finishedFor) + shortest(double(sound.target) / 100.0) + q(Texts::lufs)
                         : q(Texts::finishedAsMixed);
  return line + u'.';
}

// An empty time is the "now" case from releaseTime(). A set time is printed in the user's time
// zone, the same zone in which localTime() read it, with the weekday added.
QString StudioTools::describe(const VezuveVor::Release& release) {
  QString line = release.at ? q(Texts::goesOut) + localDate(*release.at, "%A %Y-%m-%d %H:%M") + q(Texts::localTime)
                            : q(Texts::whenFilesMade);
  line += q(Texts::marked) + q(release.explicit_ ? Texts::markedExplicit : Texts::markedClean);
  line += q(Texts::videoLook) + q(std::string(VezuveVor::toString(release.look)));
  return line;
}

ProducerToolResult StudioTools::overview(const OpenEpisode& episode) const {
  const VezuveVor::Episode& document = episode.episode();
  const auto voiceList = voices(document);
  // Asks for marks because the counts per kind below need the cleanup reading. `held` keeps the
  // reading alive for as long as the reference below is used.
  const auto held = readingNow(episode, true);
  const auto& reading = *held;
  QStringList lines;
  lines << q(Texts::titleLine) + (document.title.empty() ? q(Texts::untitled) : q(document.title));
  lines << q(Texts::lengthLine) + clock(episode.player()->length()) + q(Texts::asEdited) +
               QString::number(document.cuts.size()) + q(Texts::cutsTakeOut) + clock(cut(document)) + u'.';
  QStringList names;
  for (const Voice& voice : voiceList) names << q(voice.name);
  lines << q(Texts::voicesLine) + (names.isEmpty() ? q(Texts::noVoices) : names.join(QStringLiteral(", ")));
  const auto& words = reading.spoken.words;
  if (words.empty()) {
    lines << q(Texts::noTranscriptLine);
  } else {
    std::int64_t heard = 0;
    // Counts what a listener still hears: transcript entries that are not words and words inside a
    // cut are left out.
    for (const auto& word : words)
      if (word.kind == VezuveVor::Transcript::Word::Kind::word && !reading.isCut(word)) ++heard;
    lines << q(Texts::transcriptLine) + QString::number(heard) + q(Texts::wordsHeard);
  }
  QStringList marked;
  // Every kind in the table is listed, including those with a count of 0.
  for (const auto& k : kindWords) marked << QString::number(reading.marks(k.kind).size()) + u' ' + q(k.plural);
  lines << q(Texts::markedLine) + marked.join(QStringLiteral(", "));
  lines << q(Texts::soundLine) + describe(OpenEpisode::soundOf(document), voiceList);
  lines << q(Texts::releaseLine) + describe(document.release);
  return ProducerToolResult(lines.join(u'\n'));
}

// Returns one page of the transcript with voice names, and the time to go on from if there is
// more. A missing transcript is a Refusal, but a range without speech is a normal answer.
ProducerToolResult StudioTools::read(const OpenEpisode& episode, const ToolArguments& arguments) const {
  // No marks are needed for plain text, which spares the slow cleanup reading.
  const auto held = readingNow(episode, false);
  const auto& reading = *held;
  const auto& words = reading.spoken.words;
  if (words.empty()) throw Refusal{q(Texts::noTranscript)};
  const std::int64_t from = arguments.time("from").value_or(0);
  const std::optional<std::int64_t> to = arguments.time("to");

  const auto voiceList = voices(episode.episode());
  // Each track's distinct speakers of spoken words, ascending.
  std::map<VezuveVor::EntityID, std::vector<std::int64_t>> speakers;
  // Goes through the whole transcript and not just the asked range, so a speaker keeps the same
  // number from page to page.
  for (const auto& word : words) {
    if (word.kind != VezuveVor::Transcript::Word::Kind::word) continue;
    auto& list = speakers[word.track];
    if (std::ranges::find(list, word.speaker) == list.end()) list.push_back(word.speaker);
  }
  for (auto& [track, list] : speakers) std::ranges::sort(list);
  // The track's voice name is enough when one speaker was heard on it; a number is added from two
  // on. It is the place in the sorted list, not the stored value: speakers 3 and 7 become 1 and 2.
  const auto name = [&](const VezuveVor::SpokenWord& word) {
    std::string base = Texts::voiceUnknown;
    for (const Voice& voice : voiceList)
      if (voice.track.id == word.track) {
        base = voice.name;
        break;
      }
    const auto found = speakers.find(word.track);
    if (found == speakers.end() || found->second.size() < 2) return base;
    const auto at = std::ranges::find(found->second, word.speaker);
    // Falls back to 1 for a speaker missing from the list, which can happen for an entry that is
    // not a word, as those were skipped above.
    const std::size_t position = at == found->second.end() ? 1 : std::size_t(at - found->second.begin()) + 1;
    return base + Texts::speaker + std::to_string(position);
  };
  const auto page = reading.text(from, to, words_, name);
  if (page.text.empty()) return ProducerToolResult(q(Texts::nothingHeard));
  QString answer = q(page.text);
  // The time is written in the form the other answers use, for the model to give as "from" in its
  // next call.
  if (page.next) answer += u'\n' + q(Texts::moreFrom).arg(clock(*page.next));
  return ProducerToolResult(answer);
}

// Searches the same kept reading as read(), without marks. A phrase that is not found is an
// ordinary answer that repeats the phrase, not a Refusal.
ProducerToolResult StudioTools::find(const OpenEpisode& episode, const ToolArguments& arguments) const {
  const std::string phrase = arguments.text("phrase");
  const auto hits = readingNow(episode, false)->find(phrase, 20);
  if (hits.empty()) return ProducerToolResult(q(Texts::notHeard).arg(q(phrase)));
  QStringList lines;
  for (const auto& hit : hits) lines << q(Texts::found).arg(clock(hit.at), q(hit.words));
  return ProducerToolResult(lines.join(u'\n'));
}

// Lists the marks of one kind. An unknown kind is refused, while a known kind with no marks gets a
// normal answer.
ProducerToolResult StudioTools::marks(const OpenEpisode& episode, const ToolArguments& arguments) const {
  const std::string kind = arguments.text("kind");
  // The schema's enum does not bind what arrives, so the kind is looked up again here; the match
  // is exact, including case.
  const auto chosen = std::ranges::find_if(kindWords, [&](const KindWord& k) { return kind == k.name; });
  if (chosen == std::end(kindWords)) throw Refusal{q(Texts::badKind)};
  const auto marked = readingNow(episode, true)->marks(chosen->kind);
  if (marked.empty()) return ProducerToolResult(q(Texts::noMarks).arg(q(chosen->plural)));
  constexpr std::size_t shown = 200;
  QStringList lines;
  // The heading gives the full number even when the list is cut short: with 250 marks it says 250,
  // then come 200 lines and a last one for the other 50.
  lines << QString::number(marked.size()) + u' ' + q(chosen->plural) + u':';
  for (std::size_t i = 0; i < marked.size() && i < shown; ++i) {
    const auto& mark = marked[i];
    QString line = u'[' + clock(mark.at) + QStringLiteral("] ") + q(VezuveVor::ProducerClock::seconds(mark.length)) +
                   QStringLiteral(" s");
    // A mark without words, as a silence may be, ends after its length.
    if (!mark.words.empty()) line += QStringLiteral(": ") + q(mark.words);
    lines << line;
  }
  if (marked.size() > shown) lines << q(Texts::moreMarks).arg(marked.size() - shown);
  return ProducerToolResult(lines.join(u'\n'));
}

// Prefers the episodes of the current show. Without a show it gives all the library's rows, and
// without a library an empty list.
QList<LibrarySummary> StudioTools::showEpisodes() const {
  if (!library_) return {};
  const auto show = library_->setup() ? library_->setup()->show() : std::nullopt;
  if (show) return library_->episodes(*show);
  // Rows are used only once the library is loaded; in any other state the list is empty, and
  // episodes() answers as it does for no episodes.
  return library_->state() == Library::State::loaded ? library_->rows() : QList<LibrarySummary>();
}

ProducerToolResult StudioTools::episodes() const {
  const QList<LibrarySummary> rows = showEpisodes();
  if (rows.isEmpty()) return ProducerToolResult(q(Texts::noEpisodes));
  // At most the first 100 rows are written, in the order showEpisodes() gives them.
  constexpr qsizetype shown = 100;
  QStringList lines;
  for (qsizetype i = 0; i < rows.size() && i < shown; ++i) {
    const auto& row = rows[i];
    // A length is shown only for a row with audio; otherwise a phrase takes its place, so the
    // answer does not show a length of zero.
    lines << (row.title.isEmpty() ? q(Texts::untitled) : row.title) + q(Texts::made) +
                 localDate(row.created, "%b %-d, %Y") + q(Texts::dot) +
                 (row.hasAudio ? clock(row.length) : q(Texts::nothingRecorded));
  }
  return ProducerToolResult(lines.join(u'\n'));
}

}  // namespace Corvane
