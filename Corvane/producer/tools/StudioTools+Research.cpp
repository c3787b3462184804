// The research and plan group: read_research, read_note, set_research, read_plan, write_plan, and
// offer_ideas, which works with or without an open episode.
#include "StudioTools.hpp"

#include "Background.hpp"
#include "Change.hpp"
#include "OpenEpisode.hpp"
#include "ResearchNotes.hpp"
#include "ResearchRequest.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/show/PartTakes.hpp"
#include "VezuveVor/words/ProducerClock.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <unordered_set>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using VezuveVor::Finding;
using VezuveVor::Research;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::q;
using ToolText::refusal;

// The text of an argument, trimmed of white space and line breaks; empty for anything but a text.
std::string textOf(const ToolArguments& arguments, std::string_view key) {
  // The pointer is null when the key is absent, so a missing argument, a number and a blank text
  // all read the same to callers: they only test for empty.
  const json* value = arguments.at(key);
  return value && value->is_string() ? ToolArguments::trimmed(value->get<std::string>()) : std::string();
}

// The items of an array of JSON objects; none when the argument is missing, not an array, or holds
// anything but objects.
std::vector<ToolArguments> objects(const ToolArguments& arguments, std::string_view key) {
  // A null here stands for both a missing argument and one of the wrong shape. Callers that need
  // at least one item therefore have to check the size themselves, as writePlan does.
  const json* list = arguments.objects(key);
  if (!list) return {};
  std::vector<ToolArguments> items;
  for (const json& item : *list) items.emplace_back(item);
  return items;
}

// The name of the brief's first note stored at `file`; the path itself when none is.
std::string noteName(const std::string& file, const Research& research) {
  // A finding keeps its note's path rather than its number, so readResearch looks the name up in
  // the brief each time. The fallback keeps a finding readable when its note is no longer listed.
  for (const VezuveVor::Note& note : research.brief.notes)
    if (note.file == file) return note.name;
  return file;
}

// The switch has no default. Notes leaves it by break and shares the final return with a value
// outside the enum, so each path gives a phrase.
QString place(VezuveVor::Brief::Place place) {
  using Place = VezuveVor::Brief::Place;
  switch (place) {
    case Place::web:
      return q(Texts::webPlace);
    case Place::papers:
      return q(Texts::papersPlace);
    case Place::news:
      return q(Texts::newsPlace);
    case Place::notes:
      break;
  }
  return q(Texts::notesPlace);
}

// Spells out the accepted kinds for the refusal in setResearch. It walks the same allKinds as
// kindValues, so the message and the tool's schema can't drift apart.
QString kindList() {
  QStringList kinds;
  for (const Finding::Kind kind : Finding::allKinds) kinds << q(VezuveVor::toString(kind));
  return kinds.join(QStringLiteral(", "));
}

// The strings offered here as the schema's enum come from toString, and setResearch reads them
// back through findingKind. The two must stay inverses of each other.
json kindValues() {
  json values = json::array();
  for (const Finding::Kind kind : Finding::allKinds) values.push_back(std::string(VezuveVor::toString(kind)));
  return values;
}

// The research an episode without one starts from: no topic, the standard brief, nothing found.
Research blankResearch() { return Research{.topic = {}, .brief = VezuveVor::Brief::standard(), .read = 0}; }

// One page of a text counted in user-perceived characters (grapheme clusters): the characters
// after the first `from`, at most `most` of them; with the note's whole length.
struct Page {
  // Empty when the start lies at or past the end, when the text itself is empty, or when ICU gives
  // no iterator.
  QString text;
  std::int64_t length = 0;  // of the whole text, in characters
};

// Walks the character boundaries once, noting the UTF-16 offsets where the page starts and ends.
// With ten plain letters "abcdefghij", from 3 and most 4, start becomes 3 and end 7, so the page
// is "defg" and the length 10. Expects from to be zero or more; readNote refuses a negative one
// beforehand.
Page page(const QString& text, std::int64_t from, std::int64_t most) {
  // ICU and QString both index by UTF-16 code unit, so the iterator's offsets can go straight into
  // text.mid below. Converting to another encoding here would break that.
  const icu::UnicodeString whole(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  Page cut;
  if (!characters || U_FAILURE(status)) return cut;
  characters->setText(whole);
  // The comparison is made by subtraction because from + most could overflow for a huge from. In
  // that case last is -1, which count never equals, and the page simply runs to the end.
  const std::int64_t last = from > std::numeric_limits<std::int64_t>::max() - most ? -1 : from + most;
  std::int64_t count = 0;
  // The loop only sees boundaries after a character, so count is never 0 there and a page from the
  // very beginning must have its start set here.
  int32_t start = from == 0 ? 0 : -1;
  int32_t end = -1;
  // Runs through the whole text even after the page's end is found, because count is also the full
  // length that the caller reports and pages by.
  for (int32_t next = characters->next(); next != icu::BreakIterator::DONE; next = characters->next()) {
    ++count;
    if (count == from) start = next;
    if (count == last) end = next;
  }
  cut.length = count;
  // Past this line start has been set: either from was 0, or the loop passed count == from.
  // Without the return, start could still be -1 in the call to mid.
  if (from >= count) return cut;
  // No end was met because fewer than most characters were left. In the ten-letter example, from 8
  // with most 4 looks for 12, never finds it, and gives "ij".
  if (end < 0) end = whole.length();
  cut.text = text.mid(start, end - start);
  return cut;
}

}  // namespace

// Describes the tools of this group that need an open episode, apart from set_research, whose
// description is built by findingTool. The names must match those tested in research(), and the
// property names those read by readNote and writePlan.
QList<ProducerTool> StudioTools::researchTools() {
  // Only the text is required. Whether a point was said is not offered as a property, since
  // writePlan carries it over from the existing plan.
  const json point{{"type", "object"},
                   {"properties", {{"text", {{"type", "string"}}}, {"detail", {{"type", "string"}}}}},
                   {"required", {"text"}}};
  // The optional part number says which existing part this one continues. Leaving it out makes a
  // new part with a new identity.
  const json part{{"type", "object"},
                  {"properties",
                   {{"part", {{"type", "integer"}}},
                    {"title", {{"type", "string"}}},
                    {"note", {{"type", "string"}}},
                    {"script", {{"type", "string"}}},
                    {"points", {{"type", "array"}, {"items", point}}}}},
                  {"required", {"title"}}};
  return {
      ProducerTool(QStringLiteral("read_research"), q(Texts::readResearchDescription), json::object(), {}),
      ProducerTool(QStringLiteral("read_note"), q(Texts::readNoteDescription),
                   json{{"note", {{"type", "integer"}}}, {"from", {{"type", "integer"}}}}, {QStringLiteral("note")}),
      ProducerTool(QStringLiteral("read_plan"), q(Texts::readPlanDescription), json::object(), {}),
      ProducerTool(QStringLiteral("write_plan"), q(Texts::writePlanDescription),
                   json{{"parts", {{"type", "array"}, {"items", part}}}}, {QStringLiteral("parts")}),
  };
}

// Built on first use and then shared by reference for the life of the process, so the kinds in the
// schema are fixed at that moment.
const ProducerTool& StudioTools::findingTool() {
  static const ProducerTool tool = [] {
    // A number refers to a finding already on the board, while a finding without one is given the
    // next free number. Note is the position in the brief's list of notes, as read_research prints
    // it.
    const json finding{{"type", "object"},
                       {"properties",
                        {{"number", {{"type", "integer"}}},
                         {"title", {{"type", "string"}}},
                         {"outlet", {{"type", "string"}}},
                         {"year", {{"type", "integer"}}},
                         {"quote", {{"type", "string"}}},
                         {"kind", {{"type", "string"}, {"enum", kindValues()}}},
                         {"url", {{"type", "string"}}},
                         {"note", {{"type", "integer"}}}}},
                       {"required", {"title", "kind"}}};
    const json conflict{{"type", "object"},
                        {"properties", {{"title", {{"type", "string"}}}, {"detail", {{"type", "string"}}}}},
                        {"required", {"title"}}};
    const json question{
        {"type", "object"},
        {"properties",
         {{"title", {{"type", "string"}}}, {"detail", {{"type", "string"}}}, {"answered", {{"type", "boolean"}}}}},
        {"required", {"title"}}};
    return ProducerTool(QStringLiteral("set_research"), q(Texts::setResearchDescription),
                        json{{"angle", {{"type", "string"}}},
                             {"why", {{"type", "string"}}},
                             {"read", {{"type", "integer"}}},
                             {"findings", {{"type", "array"}, {"items", finding}}},
                             {"conflicts", {{"type", "array"}, {"items", conflict}}},
                             {"questions", {{"type", "array"}, {"items", question}}}},
                        {QStringLiteral("angle"), QStringLiteral("findings")});
  }();
  return tool;
}

// Kept apart from researchTools because offering ideas needs no episode; offerIdeas takes only the
// arguments.
const ProducerTool& StudioTools::ideasTool() {
  static const ProducerTool tool(QStringLiteral("offer_ideas"), q(Texts::offerIdeasDescription),
                                 json{{"ideas", {{"type", "array"}, {"items", {{"type", "string"}}}}}},
                                 {QStringLiteral("ideas")});
  return tool;
}

// Picks the method by tool name. An empty optional means the name isn't handled here, which is
// different from a tool that ran and refused, since refusals are thrown. readNote gets the shared
// pointer because it suspends while a file is read; the others finish without suspending and take
// a plain reference.
QCoro::Task<std::optional<ProducerToolResult>> StudioTools::research(const QString& name,
                                                                     const std::shared_ptr<OpenEpisode>& episode,
                                                                     const ToolArguments& arguments) {
  if (name == QLatin1String("read_research")) co_return readResearch(*episode);
  if (name == QLatin1String("read_note")) co_return co_await readNote(episode, arguments);
  if (name == QLatin1String("set_research")) co_return setResearch(*episode, arguments);
  if (name == QLatin1String("read_plan")) co_return readPlan(*episode);
  if (name == QLatin1String("write_plan")) co_return writePlan(*episode, arguments);
  co_return std::nullopt;
}

// Writes the board as plain text, one fact per line. The numbers it prints are the handles the
// other tools take: those in brackets are finding numbers, those before the notes' names are what
// read_note and a finding's note expect.
ProducerToolResult StudioTools::readResearch(const OpenEpisode& episode) const {
  const VezuveVor::Episode& document = episode.episode();
  if (!document.research) return ProducerToolResult(q(Texts::noResearch));
  const Research& research = *document.research;
  const VezuveVor::Brief& brief = research.brief;
  QStringList lines;
  lines << q(Texts::questionLine) + (VezuveVor::isBlank(research.topic) ? q(Texts::noneWritten) : q(research.topic));
  std::vector<QString> places;
  for (const auto where : brief.places) places.push_back(place(where));
  lines << q(Texts::askedFor) + ResearchRequest::phrase(brief.format) + q(Texts::ofAbout) +
               QString::number(brief.minutes) + q(Texts::minutesComma) +
               q(brief.deep ? Texts::deepPhrase : Texts::quickPhrase) + q(Texts::lookIn) +
               ResearchRequest::englishList(places) + u'.';
  // Guest and notes appear only when the brief has them, whereas a blank topic gets a phrase of
  // its own above.
  if (!VezuveVor::isBlank(brief.guest)) lines << q(Texts::guestLine) + q(brief.guest);
  if (!brief.notes.empty()) {
    QStringList notes;
    for (std::size_t i = 0; i < brief.notes.size(); ++i)
      notes << QString::number(i + 1) + QStringLiteral(". ") + q(brief.notes[i].name);
    lines << q(Texts::notesLine) + notes.join(QStringLiteral("; "));
  }
  // The brief is already in lines by now, so an episode whose research hasn't begun still shows
  // what was asked for. Only the board's own sections are left out.
  if (research.isBlank()) {
    lines << q(Texts::nothingFound);
    return ProducerToolResult(lines.join(u'\n'));
  }
  lines << q(Texts::angleLine) + q(research.angle) << q(Texts::whyLine) + q(research.why)
        << q(Texts::readLine).arg(research.read) << q(Texts::findingsLine);
  // Collected once before the loop, so that marking each finding is a lookup and not another walk
  // through the plan.
  const std::set<std::int64_t> cited = document.rundown.citations();
  // A finding reads like "[4] title — outlet, 2019, kind, address". Outlet, year and source are
  // left out when absent; the kind is always there, so the dash is never left with nothing after
  // it.
  for (const Finding& finding : research.sources) {
    QStringList facts;
    if (!finding.outlet.empty()) facts << q(finding.outlet);
    if (finding.year) facts << QString::number(*finding.year);
    facts << q(VezuveVor::toString(finding.kind));
    // The note wins when a finding has both a note and an address, and only one of them is shown.
    if (!finding.note.empty())
      facts << q(Texts::personsNote).arg(q(noteName(finding.note, research)));
    else if (!finding.url.empty())
      facts << q(finding.url);
    QString line = u'[' + QString::number(finding.number) + QStringLiteral("] ") + q(finding.title) +
                   QString::fromUtf8(" \u2014 ") + facts.join(QStringLiteral(", "));
    if (cited.contains(finding.number)) line += q(Texts::planCitesIt);
    lines << line;
    if (!VezuveVor::isBlank(finding.quote))
      lines << QString::fromUtf8("    \u201c") + q(finding.quote) + QString::fromUtf8("\u201d");
  }
  // The headings of this section and the next are written only when there is something to put
  // under them.
  if (!research.conflicts.empty()) {
    lines << q(Texts::disagreeLine);
    for (const auto& conflict : research.conflicts)
      lines << QStringLiteral("- ") + q(conflict.title) + QStringLiteral(": ") + q(conflict.detail);
  }
  if (!research.questions.empty()) {
    lines << q(Texts::questionsLine);
    for (const auto& question : research.questions)
      lines << QStringLiteral("- ") + q(question.title) + QStringLiteral(": ") + q(question.detail) +
                   QStringLiteral(" (") + q(question.answered ? Texts::answeredQuestion : Texts::openQuestion) +
                   u')';
  }
  return ProducerToolResult(lines.join(u'\n'));
}

// Reads one page of a note and, when more remains, tells the caller which "from" continues it.
// Everything needed from the episode is copied before the wait, because the document may change
// while the file is being read.
QCoro::Task<ProducerToolResult> StudioTools::readNote(const std::shared_ptr<OpenEpisode>& episode,
                                                      const ToolArguments& arguments) const {
  const auto& research = episode->episode().research;
  // An episode without research is treated like one whose brief has no notes, so both meet the
  // same refusal.
  const std::vector<VezuveVor::Note> notes = research ? research->brief.notes : std::vector<VezuveVor::Note>{};
  if (notes.empty()) throw refusal(q(Texts::noNotes));
  const auto number = arguments.number("note");
  // Notes are numbered from 1, so with three notes 1 to 3 pass and 0 and 4 are refused. The index
  // further down relies on this check.
  if (!number || *number < 1 || *number > std::int64_t(notes.size()))
    throw refusal(q(Texts::noteNumber).arg(notes.size()));
  const std::int64_t from = arguments.number("from").value_or(0);
  // page() counts from zero: 0 is the start of the note, and 100 skips its first hundred
  // characters.
  if (from < 0) throw refusal(q(Texts::fromZeroOrMore));
  // What the note is and where it lies are fixed before the file is read off the main thread.
  const VezuveVor::Note note = notes[std::size_t(*number - 1)];
  // Copied into the work below, so the background read doesn't touch the open episode.
  const VezuveVor::EpisodePackage package = episode->package();
  // The limit in words_ is turned into characters at six to a word. With a limit of 1000 words, a
  // page holds up to 6000 characters.
  const std::int64_t most = 6 * std::int64_t(words_);
  const auto work = [file = note.file, package] { return ResearchNotes::text(file, package); };
  const std::optional<QString> text = co_await background(work);
  if (!text) throw refusal(q(Texts::noteUnreadable).arg(q(note.name)));
  // Cutting happens after the read, so a continued note is read from its file again on each call,
  // and offsets refer to its text at that time.
  const Page cut = page(*text, from, most);
  // Reached when from is at or past the end, and also for a note with no text. The answer gives
  // the real length, from which the caller can choose a valid start.
  if (cut.text.isEmpty()) co_return ProducerToolResult(q(Texts::noteEnds).arg(from).arg(cut.length));
  // Taking the smaller of the page and the remainder first keeps the sum from overflowing. For a
  // note of 15000 characters and pages of 6000, from 6000 leads on to 12000, and from 12000 gives
  // 15000, which equals the length, so no further page is announced.
  const std::int64_t next = from + std::min(most, cut.length - from);
  if (next < cut.length) co_return ProducerToolResult(cut.text + u'\n' + q(Texts::moreFrom).arg(next));
  co_return ProducerToolResult(cut.text);
}

// Replaces the whole board in one edit: angle, reasons, findings, conflicts and questions.
// Everything is checked and built in local values first, so a refusal at any point leaves the
// episode as it was. A finding missing from the call is dropped, unless the plan cites it.
ProducerToolResult StudioTools::setResearch(OpenEpisode& episode, const ToolArguments& arguments) {
  const VezuveVor::Episode& document = episode.episode();
  // A copy, not a reference, so an episode without research can go through the same code as one
  // that has some.
  const Research current = document.research.value_or(blankResearch());
  const std::string angle = textOf(arguments, "angle");
  if (angle.empty()) throw refusal(q(Texts::angleNeeded));
  const std::vector<ToolArguments> items = objects(arguments, "findings");
  // Sixty pass and sixty-one are refused. An empty list passes too; whether findings may go is
  // settled by the citation check below.
  if (items.size() > 60) throw refusal(q(Texts::findingsCount));

  // New findings take consecutive numbers from here. If the next number is 8, two new findings
  // become 8 and 9. The counter is local, so a refused call uses up no numbers.
  std::int64_t next = current.nextNumber();
  std::set<std::int64_t> used;
  std::vector<Finding> findings;
  std::vector<std::int64_t> added;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ToolArguments& item = items[i];
    const QString position = QString::number(i + 1);
    // Filled from the call alone. Updating an existing finding doesn't merge with its old fields:
    // an outlet, quote or address left out is cleared.
    Finding finding{.number = 0,
                    .title = textOf(item, "title"),
                    .outlet = textOf(item, "outlet"),
                    .year = std::nullopt,
                    .quote = textOf(item, "quote"),
                    .kind = Finding::Kind::report,
                    .url = textOf(item, "url"),
                    .note = {}};
    if (finding.title.empty()) throw refusal(q(Texts::findingTitle).arg(position));
    // Required even when a note is given, although the note then replaces it.
    const auto kind = VezuveVor::findingKind(textOf(item, "kind"));
    if (!kind) throw refusal(q(Texts::findingKind).arg(position, kindList()));
    finding.kind = *kind;
    // A given number must already be on the board, so callers can't pick numbers for new findings.
    // That keeps a citation in the plan from pointing at something unrelated.
    if (const auto given = item.number("number")) {
      if (!current.finding(*given)) throw refusal(q(Texts::noFinding).arg(*given));
      finding.number = *given;
    } else {
      finding.number = next++;
      added.push_back(finding.number);
    }
    // The set insertion catches two items that name the same number. Numbers handed out from next
    // differ from each other, so the refusal concerns given ones.
    if (!used.insert(finding.number).second) throw refusal(q(Texts::findingTwice).arg(finding.number));
    if (!finding.url.empty() && !Research::isWebAddress(finding.url)) throw refusal(q(Texts::findingUrl).arg(position));
    // The position in the brief's list is turned into the file's path, which is what the finding
    // stores. This has to come after the kind is read, since a finding taken from a note gets the
    // note kind whatever the call said.
    if (const auto note = item.number("note")) {
      if (*note < 1 || *note > std::int64_t(current.brief.notes.size()))
        throw refusal(q(Texts::findingNote).arg(position));
      finding.note = current.brief.notes[std::size_t(*note - 1)].file;
      finding.kind = Finding::Kind::note;
    }
    // Both 0 and 9999 pass. A finding without a year keeps nullopt, and readResearch then shows
    // none.
    if (const auto year = item.number("year")) {
      if (*year < 0 || *year > 9999) throw refusal(q(Texts::findingYear).arg(position));
      finding.year = *year;
    }
    findings.push_back(std::move(finding));
  }

  QStringList missing;
  // Keeps the plan's citations from losing their findings. If the plan cites 2 and 5 and the call
  // keeps only 2, it is refused and [5] is named. A cited number that isn't on the current board
  // either is passed over, because this call isn't what removes it.
  for (const std::int64_t number : document.rundown.citations())
    if (current.finding(number) && !used.contains(number)) missing << u'[' + QString::number(number) + u']';
  if (!missing.isEmpty()) throw refusal(q(Texts::planCites).arg(missing.join(QStringLiteral(", "))));

  // Starting from a copy carries over the topic and the brief, which this tool doesn't set. Every
  // other field assigned below is replaced.
  Research board = current;
  board.angle = angle;
  board.why = textOf(arguments, "why");
  const std::int64_t count = std::int64_t(findings.size());
  // The number of sources read is never less than the number of findings. A call that says 3 but
  // lists 5 findings is stored as 5, and one that says nothing counts its findings.
  board.read = std::max(arguments.number("read").value_or(0), count);
  board.sources = std::move(findings);
  board.conflicts.clear();
  // Unlike a finding, a conflict or question without a title is skipped silently and doesn't
  // refuse the call. Leaving out either list clears it.
  for (const ToolArguments& item : objects(arguments, "conflicts"))
    if (const std::string title = textOf(item, "title"); !title.empty())
      board.conflicts.push_back({title, textOf(item, "detail")});
  board.questions.clear();
  for (const ToolArguments& item : objects(arguments, "questions"))
    if (const std::string title = textOf(item, "title"); !title.empty())
      board.questions.push_back({title, textOf(item, "detail"), item.flag("answered").value_or(false)});
  // Taken now because the board is moved into the edit on the next step and can't be read
  // afterwards.
  const std::int64_t read = board.read;

  // The change comes before the report, so the producer's activity only mentions research that is
  // really on the board.
  change(episode, VezuveVor::Edit::setResearch(std::move(board)), Change::research);
  report(episode, ProducerChange::Research{count, std::int64_t(added.size()), read});
  QString answer = q(Texts::boardSet).arg(count).arg(added.size());
  // The new numbers are given back because the caller didn't choose them and needs them to cite or
  // update those findings.
  if (!added.empty()) {
    QStringList numbers;
    for (const std::int64_t number : added) numbers << QString::number(number);
    answer += q(Texts::newNumbered).arg(numbers.join(QStringLiteral(", ")));
  }
  return ProducerToolResult(answer);
}

// Lists the parts in running order, numbered from 1. These are the numbers write_plan takes as
// "part"; they are positions and shift when the plan is reordered.
ProducerToolResult StudioTools::readPlan(const OpenEpisode& episode) const {
  const VezuveVor::Episode& document = episode.episode();
  const auto& parts = document.rundown.parts;
  if (parts.empty()) return ProducerToolResult(q(Texts::noPlan));
  QStringList lines;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const VezuveVor::Part& part = parts[k];
    QString line = QString::number(k + 1) + QStringLiteral(". ") +
                   (VezuveVor::isBlank(part.title) ? q(Texts::noTitle) : q(part.title));
    if (!VezuveVor::isBlank(part.note)) line += QString::fromUtf8(" \u2014 ") + q(part.note);
    // Shows which parts have material, with the recorded time. A length of zero adds nothing to
    // the line.
    const std::int64_t recorded = VezuveVor::recordedLength(document, part.id);
    if (recorded >= 1) line += q(Texts::recordedInto).arg(q(VezuveVor::ProducerClock::text(recorded)));
    lines << line;
    // Points carry no number, because writePlan recognises them by their text. Empty ones are left
    // out.
    for (const VezuveVor::Point& point : part.points) {
      if (point.isEmpty()) continue;
      QString said = QString::fromUtf8("   \u2022 ") + q(point.text);
      if (!VezuveVor::isBlank(point.detail)) said += QString::fromUtf8(" \u2014 ") + q(point.detail);
      if (point.said) said += q(Texts::pointSaid);
      lines << said;
    }
    const std::vector<std::string> script = part.scriptLines();
    if (!script.empty()) {
      // The heading and the script's lines are joined into one entry, so the final join puts the
      // same line break between all of them.
      QStringList entry{q(Texts::scriptHead)};
      for (const std::string& scriptLine : script) entry << QStringLiteral("   ") + q(scriptLine);
      lines << entry.join(u'\n');
    }
  }
  return ProducerToolResult(lines.join(u'\n'));
}

// Replaces the plan with the parts given, in the order given. Parts and points that continue
// existing ones keep their identities, so recordings and ticks stay attached. Nothing reaches the
// episode until every check has passed.
ProducerToolResult StudioTools::writePlan(OpenEpisode& episode, const ToolArguments& arguments) {
  const VezuveVor::Episode& document = episode.episode();
  const std::vector<VezuveVor::Part>& current = document.rundown.parts;
  const std::vector<ToolArguments> items = objects(arguments, "parts");
  // One to thirty parts. Since a missing or malformed list arrives as empty, it is refused here
  // too and can't wipe the plan.
  if (items.empty() || items.size() > 30) throw refusal(q(Texts::partsCount));

  std::vector<VezuveVor::Part> parts;
  std::unordered_set<VezuveVor::EntityID> kept;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ToolArguments& item = items[i];
    const std::string title = textOf(item, "title");
    if (title.empty()) throw refusal(q(Texts::partTitle).arg(i + 1));
    // Points into the document's current plan, which stays untouched until change() at the end.
    // Editing the episode inside this loop could leave it dangling.
    const VezuveVor::Part* continued = nullptr;
    if (const auto number = item.number("part")) {
      if (*number < 1 || *number > std::int64_t(current.size())) throw refusal(q(Texts::noPart).arg(*number));
      continued = &current[std::size_t(*number - 1)];
      // Two parts with one identity would both claim the same takes, so naming part 2 twice is
      // refused.
      if (!kept.insert(continued->id).second) throw refusal(q(Texts::partTwice).arg(*number));
    }
    // Only the identity comes from the continued part. Title, note and script are what the call
    // says, so a note or script left out is cleared.
    VezuveVor::Part part{.id = continued ? continued->id : VezuveVor::EntityID::make('p'),
                         .title = title,
                         .note = textOf(item, "note"),
                         .points = {},
                         .script = textOf(item, "script")};
    // A point kept word for word keeps its identity and whether it was said, once per point.
    std::unordered_set<VezuveVor::EntityID> taken;
    // Points without text are dropped without refusing the call.
    for (const ToolArguments& given : objects(item, "points")) {
      const std::string text = textOf(given, "text");
      if (text.empty()) continue;
      VezuveVor::Point point{.id = {}, .text = text, .detail = textOf(given, "detail"), .said = false};
      const VezuveVor::Point* same = nullptr;
      // Takes the first old point with the same text that hasn't been claimed yet. If the part had
      // two points "Welcome" and the call gives three, the first two take over the old identities
      // in order and the third is new. The detail may differ without breaking the match.
      if (continued)
        for (const VezuveVor::Point& before : continued->points)
          if (before.text == text && !taken.contains(before.id)) {
            same = &before;
            break;
          }
      // Rewording a point makes it a new one, so its said mark is lost along with the old
      // identity.
      if (same) {
        point.id = same->id;
        point.said = same->said;
        taken.insert(same->id);
      } else {
        point.id = VezuveVor::EntityID::make('o');
      }
      part.points.push_back(std::move(point));
    }
    parts.push_back(std::move(part));
  }
  // A part may be left out only if it has no takes, since those are found by the part's identity.
  // The refusal names its number in the current plan, not in the new one. A renamed or moved part
  // passes, because its identity was kept.
  for (std::size_t k = 0; k < current.size(); ++k)
    if (!kept.contains(current[k].id) && !VezuveVor::takesIn(document, current[k].id).empty())
      throw refusal(q(Texts::partRecorded).arg(k + 1));

  // Citations are taken from the new plan before it is stored, so the count reported below
  // describes what was just written.
  const VezuveVor::Rundown rundown{std::move(parts)};
  const std::set<std::int64_t> citations = rundown.citations();
  std::int64_t cited = 0;
  // Counts findings, not mentions: a finding cited in three parts adds one, and a cited number
  // with no finding on the board adds nothing.
  if (document.research)
    for (const Finding& finding : document.research->sources) cited += citations.contains(finding.number) ? 1 : 0;
  const std::int64_t count = std::int64_t(rundown.parts.size());
  change(episode, VezuveVor::Edit::setRundown(rundown), Change::script);
  report(episode, ProducerChange::Script{count, cited});
  return ProducerToolResult(q(Texts::planWritten).arg(count).arg(cited));
}

// Passes topics on without touching any episode.
ProducerToolResult StudioTools::offerIdeas(const ToolArguments& arguments) const {
  QStringList topics;
  // Blank ideas are dropped before counting, so five topics and two blank texts make a valid call,
  // while a list of blanks is refused as empty.
  for (const std::string& idea : arguments.list("ideas"))
    if (const std::string topic = ToolArguments::trimmed(idea); !topic.empty()) topics << q(topic);
  if (topics.isEmpty() || topics.size() > 5) throw refusal(q(Texts::ideasCount));
  // The callback may be unset. The call still answers with the number of topics in that case.
  if (offer) offer(topics);
  return ProducerToolResult(q(Texts::ideasOffered).arg(topics.size()));
}

}  // namespace Corvane
