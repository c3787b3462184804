// The package group: package_overview, write_package, make_covers and reference_cover.
#include "StudioTools.hpp"

#include "Brand.hpp"
#include "Change.hpp"
#include "CoverFeel.hpp"
#include "CoverPhoto.hpp"
#include "CoverRender.hpp"
#include "OpenEpisode.hpp"
#include "Palette.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include "VezuveVor/time/TimeMap.hpp"
#include "VezuveVor/words/ProducerClock.hpp"

#include <algorithm>
#include <charconv>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::fontNames;
using ToolText::paletteNames;
using ToolText::q;

// Lets a model give a value as text or as a JSON number: "90" and 90 both come back as "90", and
// 12.5 as "12.5". A missing key, or a boolean, null, list or object, gives an empty string, which
// chapters() then hands to the clock parser like any other text.
std::string textOrNumber(const json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  // Unsigned comes first because nlohmann's is_number_integer() is true for unsigned values as
  // well; read as int64, a value above that type's range would not keep its number.
  if (found->is_number_unsigned()) return std::to_string(found->get<std::uint64_t>());
  if (found->is_number_integer()) return std::to_string(found->get<std::int64_t>());
  if (found->is_number_float()) {
    char buffer[64];
    // to_chars writes the shortest form that reads back to the same double and ignores the locale,
    // so the point is never a comma. It adds no terminating zero, hence the string built from the
    // two pointers.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, found->get<double>());
    return std::string(buffer, written.ptr);
  }
  return {};
}

}  // namespace

// The enums are filled from paletteNames() and fontNames(), the same lists that packageOverview()
// prints and that makeCovers() quotes when it refuses a look.
QList<ProducerTool> StudioTools::packageTools() {
  json palettes = json::array(), fonts = json::array();
  for (const QString& name : paletteNames()) palettes.push_back(name.toStdString());
  for (const QString& name : fontNames()) fonts.push_back(name.toStdString());
  // Brace depth decides the JSON shape here: a list whose items are all pairs starting with a
  // string becomes an object, while {"at", "title"}, two bare strings, becomes an array. Dropping
  // a pair of braces changes the schema without a compile error. The schema asks for "at" as a
  // string, though chapters() also takes a number.
  const json chapter{{"type", "object"},
                     {"properties", {{"at", {{"type", "string"}}}, {"title", {{"type", "string"}}}}},
                     {"required", {"at", "title"}}};
  const json look{{"type", "object"},
                  {"properties",
                   {{"palette", {{"type", "string"}, {"enum", palettes}}}, {"font", {{"type", "string"}, {"enum", fonts}}}}},
                  {"required", {"palette", "font"}}};
  return {
      ProducerTool(QStringLiteral("package_overview"), q(Texts::packageOverviewDescription), json::object(), {}),
      ProducerTool(QStringLiteral("write_package"), q(Texts::writePackageDescription),
                   json{{"titles", {{"type", "array"}, {"items", {{"type", "string"}}}}},
                        {"notes", {{"type", "string"}}},
                        {"chapters", {{"type", "array"}, {"items", chapter}}}},
                   {}),
      ProducerTool(QStringLiteral("make_covers"), q(Texts::makeCoversDescription),
                   json{{"covers", {{"type", "array"}, {"items", look}}}}, {QStringLiteral("covers")}),
  };
}

// Kept apart from the packageTools() list so that it can be offered on its own; package() still
// answers it by name. The static is built on the first call, so the returned reference stays
// valid.
const ProducerTool& StudioTools::referenceTool() {
  static const ProducerTool tool(QStringLiteral("reference_cover"), q(Texts::referenceDescription), json::object(), {});
  return tool;
}

// An empty result means the name belongs to another group, not that the tool failed. Failures
// leave as a thrown Refusal from the method that was called.
std::optional<ProducerToolResult> StudioTools::package(const QString& name, OpenEpisode& episode,
                                                       const ToolArguments& arguments) {
  if (name == QLatin1String("package_overview")) return ProducerToolResult(packageOverview(episode));
  if (name == QLatin1String("write_package")) return writePackage(episode, arguments);
  if (name == QLatin1String("make_covers")) return makeCovers(episode, arguments);
  if (name == QLatin1String("reference_cover")) return referenceCover();
  return std::nullopt;
}

// The look used when the episode has no cover of its own: the show's brand if there is a show,
// otherwise the standard brand. The last member is left empty, as makeCovers() leaves it too, so
// that the two can compare equal there.
VezuveVor::CoverLook StudioTools::brandLook() const {
  const auto show = brandShow();
  const Brand& brand = show ? show->brand : Brand::standard();
  return {brand.palette.toStdString(), rawValue(brand.font).toStdString(), std::nullopt};
}

// Builds one line per subject and joins them at the end. Each subject with nothing in it still
// gets its line, with a word for "none", so the reader can tell empty from left out.
QString StudioTools::packageOverview(const OpenEpisode& episode) const {
  const VezuveVor::Episode& document = episode.episode();
  const VezuveVor::Packaging& packaging = document.packaging;
  QStringList lines;
  lines << q(Texts::titleLine) + (document.title.empty() ? q(Texts::untitled) : q(document.title));
  QStringList titles;
  for (const auto& title : packaging.titles) titles << QStringLiteral("\u201c") + q(title) + QStringLiteral("\u201d");
  lines << q(Texts::titlesOffered) + (titles.isEmpty() ? q(Texts::noneYet) : titles.join(QStringLiteral(", ")));
  lines << q(Texts::showNotes) + (packaging.notes.empty() ? q(Texts::noneYet) : q(packaging.notes));
  QStringList chapters;
  // This walks the document's chapters(), not packaging.chapters, so there can be chapters to show
  // even when none were written. The label below tells which case it is by testing
  // packaging.chapters.
  for (const auto& chapter : document.chapters())
    chapters << q(VezuveVor::ProducerClock::text(chapter.at)) + u' ' +
                    (chapter.title.empty() ? q(Texts::untitledPart) : q(chapter.title));
  lines << q(Texts::chaptersLine).arg(q(packaging.chapters.empty() ? Texts::fromParts : Texts::written)) +
               (chapters.isEmpty() ? q(Texts::noneLower) : chapters.join(QStringLiteral("; ")));
  lines << q(Texts::lengthLine) + q(VezuveVor::ProducerClock::text(episode.player()->length())) + q(Texts::asEditedEnd);
  // Falls back to the brand look, and the line below then adds the brand kit remark because
  // packaging.cover is still empty.
  const VezuveVor::CoverLook cover = packaging.cover.value_or(brandLook());
  lines << q(Texts::coverLine) + q(cover.palette) + q(Texts::on) + q(cover.font) +
               (packaging.cover ? QString() : q(Texts::brandKitsOwn)) +
               (packaging.photo ? q(Texts::withPhoto) : QString()) + u'.';
  QStringList looks;
  for (const auto& look : packaging.covers) looks << q(look.palette) + q(Texts::on) + q(look.font);
  lines << q(Texts::looksOffered) + (looks.isEmpty() ? q(Texts::noneLower) : looks.join(QStringLiteral(", ")));
  lines << q(Texts::vocabulary).arg(paletteNames().join(QStringLiteral(", ")), fontNames().join(QStringLiteral(", ")));
  return lines.join(u'\n');
}

// Turns the "chapters" argument into sorted chapters in raw time. The first bad entry refuses the
// whole list, and so does a missing or empty list, so a caller never gets a partial or empty
// result.
std::vector<VezuveVor::Chapter> StudioTools::chapters(const OpenEpisode& episode, const ToolArguments& arguments) const {
  const json* list = arguments.objects("chapters");
  const std::int64_t length = episode.player()->length();
  // Times come in as heard in the edited episode, but chapters are stored on the raw timeline.
  // With 30 seconds cut out ahead of it, a chapter given at 60 s is stored at 90 s.
  const VezuveVor::TimeMap map(episode.episode().cuts);
  std::vector<VezuveVor::Chapter> out;
  if (list)
    for (const json& item : *list) {
      const std::string at = textOrNumber(item, "at");
      const auto frames = VezuveVor::ProducerClock::frames(at);
      if (!frames) throw Refusal{q(Texts::badChapterAt).arg(q(at))};
      // The end itself is outside: a length of 48000 frames takes 47999 but not 48000. The second
      // branch keeps frame 0 allowed when the length is 0, where a plain "less than" would refuse
      // it.
      const bool inside = length > 1 ? *frames < length : *frames == 0;
      if (!inside) throw Refusal{q(at) + q(Texts::pastEnd).arg(q(VezuveVor::ProducerClock::text(length)))};
      const auto title = item.find("title");
      // A title that is missing, not a string or only blanks ends up as the same empty text and is
      // refused below.
      const std::string text = title != item.end() && title->is_string() ? ToolArguments::trimmed(title->get<std::string>()) : "";
      if (text.empty()) throw Refusal{q(Texts::chapterTitle)};
      out.push_back({map.raw(*frames), text});
    }
  if (out.empty()) throw Refusal{q(Texts::noChapters)};
  // The model may list chapters in any order. The stable sort keeps the given order for two that
  // land on the same raw moment.
  std::ranges::stable_sort(out, {}, &VezuveVor::Chapter::at);
  return out;
}

// Works on a copy of the packaging and touches the episode only after every check has passed, so a
// refusal on the chapters also drops titles accepted a moment earlier. Fields that are not given
// keep their present value.
ProducerToolResult StudioTools::writePackage(OpenEpisode& episode, const ToolArguments& arguments) {
  VezuveVor::Packaging packaging = episode.episode().packaging;
  QStringList written;
  std::int64_t titleCount = 0, chapterCount = 0;
  bool notes = false;
  if (arguments.at("titles")) {
    std::vector<std::string> titles;
    // Blank titles are dropped before counting: six titles with one blank pass as five, while a
    // list of blanks alone is refused. The kept titles replace the old ones.
    for (const std::string& title : arguments.list("titles"))
      if (auto kept = ToolArguments::trimmed(title); !kept.empty()) titles.push_back(std::move(kept));
    if (titles.empty() || titles.size() > 5) throw Refusal{q(Texts::titlesCount)};
    titleCount = std::int64_t(titles.size());
    packaging.titles = std::move(titles);
    written << QString::number(titleCount) + q(Texts::titlesWord);
  }
  // Notes that are not a string are passed over. An empty string does count as given and clears
  // the notes.
  if (const json* given = arguments.at("notes"); given && given->is_string()) {
    packaging.notes = ToolArguments::trimmed(given->get<std::string>());
    notes = true;
    written << q(Texts::theNotes);
  }
  if (arguments.at("chapters")) {
    packaging.chapters = chapters(episode, arguments);
    chapterCount = std::int64_t(packaging.chapters.size());
    written << QString::number(chapterCount) + q(Texts::chaptersWord);
  }
  // All three arguments are optional in the schema, so the rule that at least one must be usable
  // is enforced here.
  if (written.isEmpty()) throw Refusal{q(Texts::givePackage)};
  // The change comes before the report, which carries the counts; a count of 0 there means that
  // part was not given.
  change(episode, VezuveVor::Edit::setPackaging(packaging), Change::package);
  report(episode, ProducerChange::Packaged{titleCount, notes, chapterCount});
  return ProducerToolResult(q(Texts::wrote).arg(written.join(QStringLiteral(", "))));
}

// Adds looks to those already offered, where writePackage() replaces. One bad look refuses the
// whole call before anything is changed.
ProducerToolResult StudioTools::makeCovers(OpenEpisode& episode, const ToolArguments& arguments) {
  const json* list = arguments.objects("covers");
  std::vector<VezuveVor::CoverLook> given;
  if (list)
    for (const json& item : *list) {
      const auto palette = item.find("palette");
      const auto font = item.find("font");
      // The order of the tests matters: each iterator is checked against end() and for a string
      // before its value is read. Both names must also be ones that the palette and font lookups
      // know.
      const bool good = palette != item.end() && palette->is_string() &&
                        Palettes::fromRaw(palette->get_ref<const std::string&>()) && font != item.end() &&
                        font->is_string() && brandFont(QString::fromStdString(font->get<std::string>()));
      if (!good)
        throw Refusal{q(Texts::badCover).arg(paletteNames().join(QStringLiteral(", ")), fontNames().join(QStringLiteral(", ")))};
      given.push_back({palette->get<std::string>(), font->get<std::string>(), std::nullopt});
    }
  // The limit of four is on looks given in one call, counted before duplicates are dropped. It is
  // not a limit on how many the episode holds.
  if (given.empty() || given.size() > 4) throw Refusal{q(Texts::coversCount)};
  VezuveVor::Packaging packaging = episode.episode().packaging;
  // Holds every look that would be a repeat: those offered before, the brand's own, and, as the
  // loop goes on, those just accepted. If the brand look is A and the call gives A, B, B, only one
  // B is kept.
  std::vector<VezuveVor::CoverLook> known = packaging.covers;
  known.push_back(brandLook());
  std::int64_t kept = 0;
  for (const auto& look : given) {
    if (std::ranges::find(known, look) != known.end()) continue;
    known.push_back(look);
    packaging.covers.push_back(look);
    ++kept;
  }
  // With nothing new there is no edit to make, so the call is refused rather than recorded as an
  // empty change.
  if (kept == 0) throw Refusal{q(Texts::coversThere)};
  change(episode, VezuveVor::Edit::setPackaging(packaging), Change::covers);
  report(episode, ProducerChange::Covers{kept});
  return ProducerToolResult(q(Texts::offeredCovers).arg(kept));
}

// Reads the reference twice: a small reading is measured for its feel, a larger one is encoded to
// go back with the text. Only the measuring is essential, so only its failure refuses.
ProducerToolResult StudioTools::referenceCover() const {
  if (!reference) throw Refusal{q(Texts::noReference)};
  const auto small = CoverPhoto::read(*reference, 192);
  const auto feel = small ? CoverFeel::read(*small) : std::nullopt;
  if (!feel) throw Refusal{q(Texts::unreadableReference)};
  const QString text = q(Texts::measuredHere).arg(feel->description());
  // A picture that measures but cannot be drawn again goes without its picture.
  const auto large = CoverPhoto::read(*reference, 768);
  const auto encoded = large ? CoverRender::jpeg(*large, 0.8) : std::nullopt;
  return ProducerToolResult(text, false, encoded);
}

}  // namespace Corvane
