/*
 * Offers the brain one tool, which replaces an episode's research board with the one it sends as
 * JSON. make binds the tool to an episode, setResearchTool describes the arguments, and
 * setResearch checks them, builds a new board and applies it as a single edit. The board is built
 * on a copy, so a call that fails partway leaves the episode as it was. Errors go back as text the
 * brain can read and act on.
 */
#include "ResearchTools.hpp"

#include "OpenEpisode.hpp"
#include "ProducerTexts.hpp"

#include <nlohmann/json.hpp>

namespace Corvane {

namespace {

using Producer::ProducerToolResult;
using json = nlohmann::json;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }
ProducerToolResult failed(QString why) { return ProducerToolResult(std::move(why), true); }

// A missing key and a value of another type both come back as an empty string, so callers test for
// empty where a text is required.
std::string stringAt(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Accepts JSON integers alone: 2024 is taken, while 2024.0 and “2024” count as absent.
std::optional<std::int64_t> integerAt(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

Producer::ProducerTool setResearchTool() {
  // Built from allKinds, so a new kind of finding appears in the schema without a change here.
  const json kinds = [] {
    json list = json::array();
    for (const auto kind : VezuveVor::Finding::allKinds) list.push_back(std::string(VezuveVor::toString(kind)));
    return list;
  }();
  // In nlohmann's brace lists, a list made up of pairs that start with a string becomes an object
  // and other lists become arrays. The doubled braces around a single pair are therefore needed,
  // and the required names stay an array.
  const json finding = {{"type", "object"},
                        {"properties",
                         {{"number", {{"type", "integer"}}},
                          {"title", {{"type", "string"}}},
                          {"outlet", {{"type", "string"}}},
                          {"year", {{"type", "integer"}}},
                          {"quote", {{"type", "string"}}},
                          {"kind", {{"type", "string"}, {"enum", kinds}}},
                          {"url", {{"type", "string"}}},
                          {"note", {{"type", "integer"}}}}},
                        {"required", {"title", "kind"}}};
  const json conflict = {{"type", "object"},
                         {"properties", {{"title", {{"type", "string"}}}, {"detail", {{"type", "string"}}}}},
                         {"required", {"title"}}};
  const json question = {
      {"type", "object"},
      {"properties",
       {{"title", {{"type", "string"}}}, {"detail", {{"type", "string"}}}, {"answered", {{"type", "boolean"}}}}},
      {"required", {"title"}}};
  const json properties = {{"angle", {{"type", "string"}}},
                           {"why", {{"type", "string"}}},
                           {"read", {{"type", "integer"}}},
                           {"findings", {{"type", "array"}, {"items", finding}}},
                           {"conflicts", {{"type", "array"}, {"items", conflict}}},
                           {"questions", {{"type", "array"}, {"items", question}}}};
  return Producer::ProducerTool(text(ProducerTexts::setResearchName), text(ProducerTexts::setResearchDescription),
                                properties, {QStringLiteral("angle"), QStringLiteral("findings")});
}

}  // namespace

ProducerToolResult ResearchTools::setResearch(OpenEpisode& episode, const QByteArray& arguments) {
  // The last argument turns exceptions off: broken JSON gives a discarded value, which fails the
  // object test below.
  const json given = json::parse(arguments.constData(), arguments.constData() + arguments.size(), nullptr, false);
  if (!given.is_object()) return failed(text(ProducerTexts::notAnObject));
  const auto findings = given.find("findings");
  // The contains test has to come first, since reading a missing key of a const object with [] is
  // undefined in nlohmann.
  if (!given.contains("angle") || !given["angle"].is_string() || findings == given.end() || !findings->is_array())
    return failed(text(ProducerTexts::needsAngle));
  const auto& current = episode.episode().research;
  // Starts from the current board, so parts the tool doesn't set, such as the brief and its notes,
  // are carried over.
  VezuveVor::Research board = current.value_or(VezuveVor::Research{.read = 0});
  // Asked before the sources are cleared, while the board still holds the findings that are being
  // replaced.
  std::int64_t next = board.nextNumber();
  board.angle = stringAt(given, "angle");
  board.why = stringAt(given, "why");
  // The list sent is the whole new list: a finding the brain leaves out is gone from the board.
  board.sources.clear();
  for (std::size_t i = 0; i < findings->size(); ++i) {
    const json& item = (*findings)[i];
    // Counts from 1 in messages to the brain.
    const QString place = QString::number(i + 1);
    const auto kind = item.is_object() ? VezuveVor::findingKind(stringAt(item, "kind")) : std::nullopt;
    if (!kind || stringAt(item, "title").empty()) return failed(text(ProducerTexts::badFinding).arg(place));
    VezuveVor::Finding finding{.number = integerAt(item, "number").value_or(0),
                               .title = stringAt(item, "title"),
                               .outlet = stringAt(item, "outlet"),
                               .year = integerAt(item, "year"),
                               .quote = stringAt(item, "quote"),
                               .kind = *kind,
                               .url = stringAt(item, "url"),
                               .note = {}};
    // A missing, zero or negative number gets the next free count. With next at 8, findings
    // numbered 3, none and 0 become 3, 8 and 9.
    if (finding.number <= 0) finding.number = next++;
    // Notes are numbered from 1 for the brain, so note 2 is notes[1], and the finding keeps its
    // file rather than its number. Testing for less than 1 first keeps a negative number from
    // turning into a huge index in the cast.
    if (const auto note = integerAt(item, "note")) {
      const auto& notes = board.brief.notes;
      if (*note < 1 || std::size_t(*note) > notes.size())
        return failed(text(ProducerTexts::noSuchNote).arg(place, QString::number(*note)));
      finding.note = notes[std::size_t(*note - 1)].file;
    }
    board.sources.push_back(std::move(finding));
  }
  // Conflicts and questions are emptied even when the call leaves them out. An entry without a
  // title is skipped, whereas a bad finding refuses the whole call.
  board.conflicts.clear();
  if (const auto conflicts = given.find("conflicts"); conflicts != given.end() && conflicts->is_array())
    for (const json& item : *conflicts)
      if (item.is_object() && !stringAt(item, "title").empty())
        board.conflicts.push_back({stringAt(item, "title"), stringAt(item, "detail")});
  board.questions.clear();
  if (const auto questions = given.find("questions"); questions != given.end() && questions->is_array())
    for (const json& item : *questions)
      if (item.is_object() && !stringAt(item, "title").empty())
        board.questions.push_back(
            {stringAt(item, "title"), stringAt(item, "detail"),
             item.contains("answered") && item["answered"].is_boolean() && item["answered"].get<bool>()});
  // At least as many sources read as findings kept.
  board.read = std::max<std::int64_t>(integerAt(given, "read").value_or(0), std::int64_t(board.sources.size()));
  const auto applied = episode.apply(VezuveVor::Edit::setResearch(board), Change::research);
  // An unchanged board is answered as an ordinary result, so the brain isn't told that its call
  // failed; other refusals go back as errors with their reason.
  if (!applied) {
    if (applied.error().kind == VezuveVor::EditError::Kind::nothingChanged)
      return ProducerToolResult(text(ProducerTexts::unchanged));
    return failed(text(ProducerTexts::refused).arg(QString::fromStdString(applied.error().text)));
  }
  return ProducerToolResult(text(ProducerTexts::researchSet).arg(board.sources.size()));
}

// The tools hold the episode weakly and so don't keep it open. Each call locks it for as long as
// the call runs; once the episode is gone, the answer is the same as for an unknown tool name.
Producer::ProducerTools ResearchTools::make(std::weak_ptr<OpenEpisode> episode) {
  return Producer::ProducerTools(
      []() -> QCoro::Task<QList<Producer::ProducerTool>> {
        co_return QList<Producer::ProducerTool>{setResearchTool()};
      },
      [episode](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
        const auto open = episode.lock();
        if (!open || name != text(ProducerTexts::setResearchName))
          co_return failed(text(ProducerTexts::noTool).arg(name));
        co_return setResearch(*open, arguments);
      });
}

}  // namespace Corvane
