/*
 * Converts a Research and the records inside it to and from JSON, and the enums to and from their
 * stored names. Research::toJson and fromJson work from the top down, handing the brief, findings,
 * conflicts and questions to their own converters. Each fromJson reads its fields into locals and
 * builds the record in one step at the end, so no half-filled record is returned.
 */
#include "VezuveVor/document/Research.hpp"

#include "VezuveVor/base/JsonReader.hpp"

namespace VezuveVor {

using namespace JsonReader;

// In order: a solo format, 30 minutes, deep set, three places, no guest and no notes. Keep the
// places in enum order, since Research::problems() reports a list that is not ascending.
Brief Brief::standard() { return Brief{Format::solo, 30, true, {Place::web, Place::papers, Place::news}, "", {}}; }

// These names are what the JSON holds, so changing one makes stored values with the old name
// unreadable by briefFormat.
std::string_view toString(Brief::Format format) {
  switch (format) {
    case Brief::Format::solo:
      return "solo";
    case Brief::Format::cohost:
      return "cohost";
    case Brief::Format::interview:
      return "interview";
    case Brief::Format::story:
      return "story";
  }
  return "";
}

// Compares with toString for each entry of allFormats instead of repeating the spellings; text
// that matches none gives nullopt.
std::optional<Brief::Format> briefFormat(std::string_view text) {
  for (auto format : Brief::allFormats) {
    if (toString(format) == text) return format;
  }
  return std::nullopt;
}

std::string_view toString(Brief::Place place) {
  switch (place) {
    case Brief::Place::web:
      return "web";
    case Brief::Place::papers:
      return "papers";
    case Brief::Place::news:
      return "news";
    case Brief::Place::notes:
      return "notes";
  }
  return "";
}

// Depends on allPlaces holding every place: one left out would be written by toString but refused
// here.
std::optional<Brief::Place> briefPlace(std::string_view text) {
  for (auto place : Brief::allPlaces) {
    if (toString(place) == text) return place;
  }
  return std::nullopt;
}

// Some names recur in other enums, such as "interview" in Brief::Format and "news" in
// Brief::Place. Each parser searches only its own enum, so they do not clash.
std::string_view toString(Finding::Kind kind) {
  switch (kind) {
    case Finding::Kind::report:
      return "report";
    case Finding::Kind::paper:
      return "paper";
    case Finding::Kind::news:
      return "news";
    case Finding::Kind::article:
      return "article";
    case Finding::Kind::analysis:
      return "analysis";
    case Finding::Kind::book:
      return "book";
    case Finding::Kind::data:
      return "data";
    case Finding::Kind::interview:
      return "interview";
    case Finding::Kind::note:
      return "note";
  }
  return "";
}

// A new kind needs a case above and an entry in allKinds before it survives a round trip.
std::optional<Finding::Kind> findingKind(std::string_view text) {
  for (auto kind : Finding::allKinds) {
    if (toString(kind) == text) return kind;
  }
  return std::nullopt;
}

// The list of key and value pairs becomes a JSON object because each inner pair starts with a
// string.
nlohmann::json Note::toJson() const { return Json{{"file", file}, {"name", name}}; }

std::expected<Note, std::string> Note::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(file, string(*checked, "file"));
  VEZUVEVOR_TRY(name, string(*checked, "name"));
  return Note{std::move(file), std::move(name)};
}

// Enums go out by name rather than by number, so reordering the enumerators does not alter the
// meaning of stored briefs.
nlohmann::json Brief::toJson() const {
  return Json{{"format", std::string(toString(format))},
              {"minutes", minutes},
              {"deep", deep},
              {"places", names(places)},
              {"guest", guest},
              {"notes", array(notes)}};
}

std::expected<Brief, std::string> Brief::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(format, enumeration(o, "format", &briefFormat));
  // The number is taken as read; the range of 1 to 600 is checked by Research::problems().
  VEZUVEVOR_TRY(minutes, int64(o, "minutes"));
  VEZUVEVOR_TRY(deep, boolean(o, "deep"));
  VEZUVEVOR_TRY(places, enumerations(o, "places", &briefPlace));
  VEZUVEVOR_TRY(guest, string(o, "guest"));
  VEZUVEVOR_TRY(notes, records<Note>(o, "notes"));
  return Brief{format, minutes, deep, std::move(places), std::move(guest), std::move(notes)};
}

nlohmann::json Finding::toJson() const {
  Json json{
      {"number", number}, {"title", title}, {"outlet", outlet}, {"quote", quote}, {"kind", std::string(toString(kind))},
      {"url", url},       {"note", note}};
  // Only the year is optional. The url and note keys are written even when empty, and fromJson
  // reads them with the plain string reader.
  if (year) json["year"] = *year;
  return json;
}

std::expected<Finding, std::string> Finding::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(number, int64(o, "number"));
  VEZUVEVOR_TRY(title, string(o, "title"));
  VEZUVEVOR_TRY(outlet, string(o, "outlet"));
  VEZUVEVOR_TRY(year, optionalInt64(o, "year"));
  VEZUVEVOR_TRY(quote, string(o, "quote"));
  VEZUVEVOR_TRY(kind, enumeration(o, "kind", &findingKind));
  VEZUVEVOR_TRY(url, string(o, "url"));
  VEZUVEVOR_TRY(note, string(o, "note"));
  // Title, outlet, quote, url and note are all strings, so a mix-up in this positional list would
  // compile unnoticed.
  return Finding{number, std::move(title), std::move(outlet), year, std::move(quote),
                 kind,   std::move(url),   std::move(note)};
}

nlohmann::json Conflict::toJson() const { return Json{{"title", title}, {"detail", detail}}; }

std::expected<Conflict, std::string> Conflict::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(title, string(*checked, "title"));
  VEZUVEVOR_TRY(detail, string(*checked, "detail"));
  return Conflict{std::move(title), std::move(detail)};
}

nlohmann::json Question::toJson() const { return Json{{"title", title}, {"detail", detail}, {"answered", answered}}; }

// Differs from Conflict only in the answered flag, which has no default here.
std::expected<Question, std::string> Question::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  VEZUVEVOR_TRY(title, string(*checked, "title"));
  VEZUVEVOR_TRY(detail, string(*checked, "detail"));
  VEZUVEVOR_TRY(answered, boolean(*checked, "answered"));
  return Question{std::move(title), std::move(detail), answered};
}

// Keys must match those in fromJson below, letter for letter.
nlohmann::json Research::toJson() const {
  return Json{{"topic", topic},
              {"brief", brief.toJson()},
              {"angle", angle},
              {"why", why},
              {"read", read},
              {"sources", array(sources)},
              {"conflicts", array(conflicts)},
              {"questions", array(questions)}};
}

// Lists of findings, conflicts and questions are converted element by element through the fromJson
// of their type. Relations between them, such as unique finding numbers, are not checked here.
std::expected<Research, std::string> Research::fromJson(const nlohmann::json& json) {
  VEZUVEVOR_TRY(checked, object(json));
  const Json& o = *checked;
  VEZUVEVOR_TRY(topic, string(o, "topic"));
  VEZUVEVOR_TRY(brief, record<Brief>(o, "brief"));
  VEZUVEVOR_TRY(angle, string(o, "angle"));
  VEZUVEVOR_TRY(why, string(o, "why"));
  VEZUVEVOR_TRY(read, int64(o, "read"));
  VEZUVEVOR_TRY(sources, records<Finding>(o, "sources"));
  VEZUVEVOR_TRY(conflicts, records<Conflict>(o, "conflicts"));
  VEZUVEVOR_TRY(questions, records<Question>(o, "questions"));
  return Research{std::move(topic),   std::move(brief),     std::move(angle),    std::move(why), read,
                  std::move(sources), std::move(conflicts), std::move(questions)};
}

}  // namespace VezuveVor
