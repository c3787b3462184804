// The brand group: brand_kit, set_brand_look, add_names and remove_names, on the brand kit of the
// show that holds the open episode (the current show when none is open).
#include "StudioTools.hpp"

#include "Brand.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "Palette.hpp"
#include "StudioSetup.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include <QFileInfo>

#include <set>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::fontNames;
using ToolText::paletteNames;
using ToolText::q;

// An absent choice and a choice that is neither a starter sound nor an own file read the same: no
// music. The suffix tells the agent whether a name is the studio's or the person's.
QString musicText(const std::optional<Brand::Music>& music) {
  if (!music) return q(Texts::noMusic);
  if (const auto* starter = music->starterSound()) return starter->identifier() + q(Texts::studiosOwn);
  if (const auto* own = music->ownFile()) return own->name + q(Texts::personsFile);
  return q(Texts::noMusic);
}

// Copies the id byte by byte in RFC 4122 order, so the brand's undo step can travel in the same
// kind of change record as an episode's step. The loop stops at the shorter of the two lengths.
VezuveVor::UUID stepOf(const QUuid& id) {
  VezuveVor::UUID step;
  const QByteArray bytes = id.toRfc4122();
  for (std::size_t i = 0; i < step.bytes.size() && i < std::size_t(bytes.size()); ++i)
    step.bytes[i] = std::uint8_t(bytes[qsizetype(i)]);
  return step;
}

}  // namespace

// The palette and font enums come from the same name lists that describe() prints and the refusals
// quote, so a new name shows up in all three places.
QList<ProducerTool> StudioTools::brandTools() {
  json palettes = json::array(), fonts = json::array();
  for (const QString& name : paletteNames()) palettes.push_back(name.toStdString());
  for (const QString& name : fontNames()) fonts.push_back(name.toStdString());
  // The shape of one entry in add_names. brand() still checks both fields itself and drops entries
  // that lack one.
  const json name{{"type", "object"},
                  {"properties", {{"heard", {{"type", "string"}}}, {"written", {{"type", "string"}}}}},
                  {"required", {"heard", "written"}}};
  // set_brand_look lists no required field because either one is enough; brand() refuses a call
  // that gives neither.
  return {
      ProducerTool(QStringLiteral("brand_kit"), q(Texts::brandKitDescription), json::object(), {}),
      ProducerTool(QStringLiteral("set_brand_look"), q(Texts::brandLookDescription),
                   json{{"palette", {{"type", "string"}, {"enum", palettes}}},
                        {"font", {{"type", "string"}, {"enum", fonts}}}},
                   {}),
      ProducerTool(QStringLiteral("add_names"), q(Texts::addNamesDescription),
                   json{{"names", {{"type", "array"}, {"items", name}}}}, {QStringLiteral("names")}),
      ProducerTool(QStringLiteral("remove_names"), q(Texts::removeNamesDescription),
                   json{{"written", {{"type", "array"}, {"items", {{"type", "string"}}}}}},
                   {QStringLiteral("written")}),
  };
}

// Builds the brand_kit answer, one line per topic. Palette and type lines give the current value
// followed by the possible ones, so the agent can pick a valid name for set_brand_look.
QString StudioTools::describe(const StudioSetup::Show& show) {
  const Brand& brand = show.brand;
  QStringList lines;
  lines << q(Texts::showLine) + show.name;
  lines << q(Texts::coloursLine) + brand.palette + q(Texts::oneOf).arg(paletteNames().join(QStringLiteral(", ")));
  lines << q(Texts::typeLine) + rawValue(brand.font) + q(Texts::oneOf).arg(fontNames().join(QStringLiteral(", ")));
  // The three texts go in through one arg() call. Chained calls would also replace a %1 or %2 that
  // happened to stand in a music file's name.
  lines << q(Texts::musicLine).arg(musicText(brand.intro), musicText(brand.sting), musicText(brand.outro));
  QStringList names;
  for (const auto& name : brand.names)
    names << QString::fromStdString(name.heard) + q(Texts::heardWritten) + QString::fromStdString(name.written);
  lines << q(Texts::namesLine) + (names.isEmpty() ? q(Texts::namesNone) : names.join(QStringLiteral("; ")));
  return lines.join(u'\n');
}

// Returns a copy of the show, so later changes to the setup do not appear in it. With an episode
// open, the first show that holds its package folder wins; if none does, the current show is used,
// just as with no episode. Empty means there is no library or no setup.
std::optional<StudioSetup::Show> StudioTools::brandShow() const {
  StudioSetup* setup = library_ ? library_->setup() : nullptr;
  if (!setup) return std::nullopt;
  if (episode_) {
    // Shows are matched by the package's last path part: a package at /Shows/E.corvane is looked
    // up as E.corvane.
    const QString folder = QFileInfo(QString::fromStdString(episode_->package().url.string())).fileName();
    for (const StudioSetup::Show& show : setup->shows())
      if (setup->holds(folder, show)) return show;
  }
  return setup->show();
}

// Must run after the setup has changed, because it takes the newest brand undo step as the one to
// report. Without a step, or without a listener, nothing is sent. The parameter hides the member
// of the same name, hence this->made.
void StudioTools::reportBrand(ProducerChange::Made made) const {
  StudioSetup* setup = library_ ? library_->setup() : nullptr;
  const auto step = setup ? setup->brandUndoStep() : std::nullopt;
  if (!step) return;
  if (this->made) this->made(ProducerChange{std::move(made), stepOf(*step)});
}

// Returns empty for a name outside this group, so a caller can tell "not mine" from an answer. Bad
// arguments and changes that would do nothing leave by throwing Refusal, before any report is
// sent.
std::optional<ProducerToolResult> StudioTools::brand(const QString& name, const ToolArguments& arguments) {
  const bool kit = name == QLatin1String("brand_kit"), look = name == QLatin1String("set_brand_look"),
             add = name == QLatin1String("add_names"), remove = name == QLatin1String("remove_names");
  if (!kit && !look && !add && !remove) return std::nullopt;
  const auto show = brandShow();
  if (!show) throw Refusal{q(Texts::noShow)};
  // Neither pointer can be null here: brandShow() gives a show only when both the library and its
  // setup exist.
  StudioSetup& setup = *library_->setup();
  if (kit) return ProducerToolResult(describe(*show));

  if (look) {
    std::optional<QString> palette;
    std::optional<Brand::Font> font;
    // Both values are checked before the setup is touched, so a good palette with a bad font
    // changes nothing.
    if (const json* given = arguments.at("palette")) {
      if (!given->is_string() || !Palettes::fromRaw(given->get_ref<const std::string&>()))
        throw Refusal{q(Texts::paletteIsOneOf).arg(paletteNames().join(QStringLiteral(", ")))};
      palette = QString::fromStdString(given->get<std::string>());
    }
    if (const json* given = arguments.at("font")) {
      // A value that is not a string leaves font empty and gets the same refusal as an unknown
      // name.
      if (given->is_string()) font = brandFont(QString::fromStdString(given->get<std::string>()));
      if (!font) throw Refusal{q(Texts::fontIsOneOf).arg(fontNames().join(QStringLiteral(", ")))};
    }
    if (!palette && !font) throw Refusal{q(Texts::giveLook)};
    // Both values go through one change, filed under one kind: palette and font together count as
    // colours, a font alone as type.
    const auto kind = palette ? StudioSetup::BrandChange::colours : StudioSetup::BrandChange::type;
    const bool changed = setup.change(
        kind,
        [&](Brand& brand) {
          if (palette) brand.palette = *palette;
          if (font) brand.font = *font;
        },
        show->id);
    if (!changed) throw Refusal{q(Texts::alreadySo)};
    // The show fetched at the start is a copy from before the change, so it is read again for the
    // report and the answer. The old copy serves only if no show can be found any more.
    const auto now = brandShow();
    const Brand& after = now ? now->brand : show->brand;
    reportBrand(ProducerChange::Look{after.palette.toStdString(), rawValue(after.font).toStdString()});
    return ProducerToolResult(q(Texts::drawnIn).arg(rawValue(after.font), after.palette));
  }

  if (add) {
    std::vector<VezuveVor::Respelling> given;
    if (const json* list = arguments.objects("names"))
      for (const json& item : *list) {
        // A missing field or one that is not a string becomes empty text, which the check below
        // then drops.
        const auto textAt = [&](const char* key) {
          const auto found = item.find(key);
          return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        VezuveVor::Respelling name{ToolArguments::trimmed(textAt("heard"), " \t\r\n"), ToolArguments::trimmed(textAt("written"), " \t\r\n")};
        // Incomplete pairs are skipped without failing the call; it is refused only when no usable
        // pair is left.
        if (!name.words().empty() && !name.written.empty()) given.push_back(std::move(name));
      }
    if (given.empty()) throw Refusal{q(Texts::badNames)};
    std::int64_t added = 0;
    setup.change(
        StudioSetup::BrandChange::names,
        [&](Brand& brand) {
          for (const auto& name : given) {
            const auto words = name.words();
            // Names are compared by their words, not by the written form, so a pair already held
            // keeps its old spelling. Names added earlier in this loop count too: given A, A and B
            // with B already held, added ends at 1.
            if (std::ranges::any_of(brand.names, [&](const auto& held) { return held.words() == words; })) continue;
            brand.names.push_back(name);
            ++added;
          }
        },
        show->id);
    // Nothing new went in, so the call is refused and no record is sent.
    if (added == 0) throw Refusal{q(Texts::namesThere)};
    reportBrand(ProducerChange::Names{added, 0});
    return ProducerToolResult(q(Texts::namesAdded).arg(added));
  }

  // Both sides of the comparison are folded the same way, so the text sent need not match the
  // stored spelling exactly. The set also merges repeats in the request.
  std::set<std::string> written;
  for (const std::string& text : arguments.list("written"))
    written.insert(VezuveVor::Respelling::fold(ToolArguments::trimmed(text, " \t")));
  std::int64_t removed = 0;
  setup.change(
      StudioSetup::BrandChange::names,
      [&](Brand& brand) {
        // Counts entries taken, not texts asked for: if two heard forms share one written form,
        // one text removes both and removed is 2. erase_if tests each entry once, so counting
        // inside the test is exact.
        std::erase_if(brand.names, [&](const VezuveVor::Respelling& name) {
          const bool taken = written.contains(VezuveVor::Respelling::fold(name.written));
          if (taken) ++removed;
          return taken;
        });
      },
      show->id);
  // An empty list ends here as well, since it matches nothing.
  if (removed == 0) throw Refusal{q(Texts::namesMissing)};
  reportBrand(ProducerChange::Names{0, removed});
  return ProducerToolResult(q(Texts::namesTaken).arg(removed));
}

}  // namespace Corvane
