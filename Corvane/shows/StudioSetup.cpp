/*
 * Keeps the shows in memory as the working copy and mirrors them to Shows.json. Loading goes
 * through open() and decode(); the methods that edit shows change the list, emit showsChanged and
 * then call save(), which writes everything through encode(). A file that doesn't decode sets
 * damaged_, and save() refuses to write until it has been moved aside. The sound check takes its
 * own way through the user settings, so moving to another library folder leaves it as it is.
 */
#include "StudioSetup.hpp"

#include "LibraryFolder.hpp"
#include "ShowsTexts.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "VezuveVor/base/JsonWriter.hpp"
#include "VezuveVor/base/PrivateFolders.hpp"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <nlohmann/json.hpp>

namespace Corvane {

namespace {

constexpr const char* soundCheckKey = "setup.soundCheck";

// What the shows file holds, in the form encode() and decode() share.
struct Kept {
  QList<StudioSetup::Show> shows;
  std::optional<QString> current;
};

std::string bytesOf(const QString& text) { return text.toStdString(); }
QString textOf(const std::string& text) { return QString::fromStdString(text); }

nlohmann::json texts(const QStringList& list) {
  nlohmann::json array = nlohmann::json::array();
  for (const QString& text : list) array.push_back(bytesOf(text));
  return array;
}

// One entry that is no string refuses the whole list, while an empty array is a valid empty list.
std::optional<QStringList> textsOf(const nlohmann::json& json) {
  if (!json.is_array()) return std::nullopt;
  QStringList list;
  for (const auto& entry : json) {
    if (!entry.is_string()) return std::nullopt;
    list.append(textOf(entry.get<std::string>()));
  }
  return list;
}

// A missing key and a value of another type give the same answer, so decode() treats both as
// damage.
std::optional<QString> textAt(const nlohmann::json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_string()) return std::nullopt;
  return textOf(found->get<std::string>());
}

// People are stored by name, not by enum number, so reordering the enum leaves stored files
// readable. "current" is left out when no show was ever chosen.
nlohmann::json encode(const Kept& kept) {
  nlohmann::json shows = nlohmann::json::array();
  for (const auto& show : kept.shows)
    shows.push_back({{"id", bytesOf(show.id)},
                     {"name", bytesOf(show.name)},
                     {"people", bytesOf(StudioSetup::rawValue(show.people))},
                     {"episodes", texts(show.episodes)},
                     {"brand", show.brand.toJson()},
                     {"ideas", texts(show.ideas)}});
  nlohmann::json json{{"shows", std::move(shows)}};
  if (kept.current) json["current"] = bytesOf(*kept.current);
  return json;
}

// One show that does not decode fails the whole file.
std::optional<Kept> decode(const QByteArray& bytes) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which is no
  // object and so fails the next check.
  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!json.is_object() || !json.contains("shows") || !json.at("shows").is_array()) return std::nullopt;
  Kept kept;
  for (const auto& entry : json.at("shows")) {
    if (!entry.is_object()) return std::nullopt;
    StudioSetup::Show show;
    const auto id = textAt(entry, "id"), name = textAt(entry, "name"), people = textAt(entry, "people");
    if (!id || !name || !people) return std::nullopt;
    const auto kind = StudioSetup::people(*people);
    if (!kind || !entry.contains("episodes")) return std::nullopt;
    const auto episodes = textsOf(entry.at("episodes"));
    if (!episodes) return std::nullopt;
    show.id = *id;
    show.name = *name;
    show.people = *kind;
    show.episodes = *episodes;
    // Brand and ideas may be missing, and the show then keeps its defaults; present but malformed,
    // they fail the file like the required fields.
    if (entry.contains("brand")) {
      auto brand = Brand::fromJson(entry.at("brand"));
      if (!brand) return std::nullopt;
      show.brand = std::move(*brand);
    }
    if (entry.contains("ideas")) {
      const auto ideas = textsOf(entry.at("ideas"));
      if (!ideas) return std::nullopt;
      show.ideas = *ideas;
    }
    kept.shows.append(std::move(show));
  }
  // The id isn't checked against the shows here; show() falls back to the first show when none has
  // it.
  if (json.contains("current")) {
    if (!json.at("current").is_string()) return std::nullopt;
    kept.current = textOf(json.at("current").get<std::string>());
  }
  return kept;
}

bool sameIgnoringCase(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Cuts at a grapheme boundary because a letter outside the basic plane takes two QChars, and
// left(1) would keep only half of it.
QString firstCharacter(const QString& word) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
  const qsizetype end = graphemes.toNextBoundary();
  return word.left(end > 0 ? end : 1);
}

}  // namespace

// Splits the name at whatever is neither letter nor digit and takes the first character of up to
// two words. "The Daily Grind" drops its article and gives "DG", "Corvane" gives "C", and a name
// without letters or digits gives an empty string.
QString StudioSetup::Show::initials() const {
  QStringList words;
  QString word;
  for (const char32_t code : name.toUcs4()) {
    if (QChar::isLetterOrNumber(code)) {
      word += QString::fromUcs4(&code, 1);
    } else if (!word.isEmpty()) {
      words.append(word);
      word.clear();
    }
  }
  if (!word.isEmpty()) words.append(word);
  // An article is dropped only when another word follows, so a show named just "The" still gets
  // "T".
  if (words.size() > 1) {
    const QString first = words.first().toLower();
    if (first == u"the" || first == u"a" || first == u"an") words.removeFirst();
  }
  QString initials;
  for (qsizetype i = 0; i < words.size() && i < 2; ++i) initials += firstCharacter(words[i]);
  return initials.toUpper();
}

StudioSetup::StudioSetup(QString folder, QSettings* defaults, QObject* parent)
    : ShowStore(parent), defaults_(defaults) {
  open(std::move(folder));
  if (defaults_) {
    // A check that is missing or doesn't parse leaves soundCheck_ empty, and start() then uses the
    // standard sound.
    const QByteArray bytes = defaults_->value(QLatin1String(soundCheckKey)).toByteArray();
    if (!bytes.isEmpty()) {
      const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
      if (!json.is_discarded())
        if (auto check = VezuveVor::SoundCheck::fromJson(json)) soundCheck_ = std::move(*check);
    }
  }
}

// Resets all that belongs to the old folder before reading, so a folder without a shows file gives
// an empty store. The brand steps go too, since they refer to shows of the old folder. No signal
// is sent from here; moveTo() sends them once the new state is complete.
void StudioSetup::open(QString folder) {
  folder_ = std::move(folder);
  file_ = QDir(folder_).filePath(QStringLiteral("Shows.json"));
  opens_ = LibraryFolder::opens(folder_);
  shows_.clear();
  current_.reset();
  brandDone_.clear();
  brandUndone_.clear();
  damaged_ = false;
  problem_.clear();
  QFile stored(file_);
  if (!stored.exists()) return;
  std::optional<Kept> kept;
  if (stored.open(QIODevice::ReadOnly)) kept = decode(stored.readAll());
  stored.close();
  if (kept) {
    shows_ = std::move(kept->shows);
    current_ = kept->current;
    // A file that names no current show makes its first one current.
    if (!current_ && !shows_.isEmpty()) current_ = shows_.first().id;
    return;
  }
  // Kept aside at once, so nothing is ever saved over the only copy of the user's shows.
  damaged_ = true;
  const QString aside = QStringLiteral("Shows (damaged %1).json")
                            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
  // QFile::rename never overwrites an existing file. If it fails, damaged_ stays true and save()
  // leaves the original untouched.
  if (QFile::rename(file_, QDir(folder_).filePath(aside))) {
    damaged_ = false;
    problem_ = QString::fromUtf8(ShowsTexts::keptAside).arg(aside);
  }
}

bool StudioSetup::moveTo(const QString& folder) {
  if (!LibraryFolder::opens(folder)) return false;
  // The old state is noted before open() clears it, so that afterwards only the signals for what
  // really changed are sent. Moving from one empty library to another, for example, sends
  // folderChanged alone.
  const QString was = problem_;
  const bool hadShows = !shows_.isEmpty(), hadSteps = !brandDone_.isEmpty() || !brandUndone_.isEmpty();
  open(QDir::cleanPath(QDir(folder).absolutePath()));
  if (defaults_) LibraryFolder::remember(*defaults_, folder_);
  Q_EMIT folderChanged();
  if (hadShows || !shows_.isEmpty()) Q_EMIT showsChanged();
  if (hadSteps) Q_EMIT brandStepsChanged();
  if (problem_ != was) Q_EMIT problemChanged();
  return true;
}

namespace {

// Solo leaves the switch by break and shares the final return, which also covers a value outside
// the enum.
VezuveVor::Brief::Format formatOf(StudioSetup::People people) {
  switch (people) {
    case StudioSetup::People::cohost:
      return VezuveVor::Brief::Format::cohost;
    case StudioSetup::People::guests:
      return VezuveVor::Brief::Format::interview;
    case StudioSetup::People::solo:
      break;
  }
  return VezuveVor::Brief::Format::solo;
}

}  // namespace

VezuveVor::Brief::Format StudioSetup::researchFormat() const {
  const auto current = show();
  return current ? formatOf(current->people) : VezuveVor::Brief::Format::solo;
}

// The first show that holds the episode decides. As holds() gives unlisted episodes to the first
// show, solo as a fallback is reached only when there are no shows.
VezuveVor::Brief::Format StudioSetup::researchFormat(const QString& episode) const {
  for (const Show& show : shows_)
    if (holds(episode, show)) return formatOf(show.people);
  return VezuveVor::Brief::Format::solo;
}

// Only builds the path, with the show's id as the folder name; no folder is made here.
QString StudioSetup::researchFolder(const QString& show) const {
  return QDir(QDir(folder_).filePath(QStringLiteral(".research"))).filePath(show);
}

std::optional<StudioSetup::Show> StudioSetup::show() const {
  if (shows_.isEmpty()) return std::nullopt;
  if (current_)
    for (const Show& show : shows_)
      if (show.id == *current_) return show;
  return shows_.first();
}

// Goes through show() so that edits reach the same show readers see, including the fallback to the
// first. The pointer leads into shows_ and must not be kept once that list is added to or
// replaced.
StudioSetup::Show* StudioSetup::currentShow() {
  const auto current = show();
  if (!current) return nullptr;
  for (Show& show : shows_)
    if (show.id == current->id) return &show;
  return nullptr;
}

LibraryStart StudioSetup::start() const {
  LibraryStart start;
  const auto current = show();
  // Guests give two voices however many there are; no show counts as solo.
  start.voices = !current || current->people == People::solo ? 1 : 2;
  start.sound = soundCheck_ ? soundCheck_->sound() : VezuveVor::StudioSound::standard();
  return start;
}

// With shows A and B, an episode listed only by B belongs to B, and one listed by neither belongs
// to A. So the first show picks up episodes that were never claimed.
bool StudioSetup::holds(const QString& episode, const Show& show) const {
  if (show.episodes.contains(episode)) return true;
  if (shows_.isEmpty() || show.id != shows_.first().id) return false;
  for (const Show& other : shows_)
    if (other.episodes.contains(episode)) return false;
  return true;
}

// Claiming twice is harmless: an episode the show already lists causes no signal and no write.
void StudioSetup::claim(const QString& episode) {
  Show* show = currentShow();
  if (!show || show->episodes.contains(episode)) return;
  show->episodes.append(episode);
  Q_EMIT showsChanged();
  save();
}

// Removes every entry that matches apart from case. The signal is sent only when the list got
// shorter, but the file is written either way.
void StudioSetup::use(const QString& idea) {
  Show* show = currentShow();
  if (!show) return;
  const qsizetype before = show->ideas.size();
  show->ideas.removeIf([&](const QString& entry) { return sameIgnoringCase(entry, idea); });
  if (show->ideas.size() != before) Q_EMIT showsChanged();
  save();
}

// Puts the new ideas before the old ones and keeps the first of any that differ only in case. With
// "Travel" and "Food" kept, offering " food " and "Music" gives "food", "Music", "Travel": the new
// spelling wins.
void StudioSetup::offer(const QStringList& ideas) {
  Show* show = currentShow();
  if (!show) return;
  QStringList joined;
  for (const QString& idea : ideas)
    if (const QString trimmed = idea.trimmed(); !trimmed.isEmpty()) joined.append(trimmed);
  joined += show->ideas;
  QStringList kept;
  for (const QString& idea : joined)
    if (std::none_of(kept.begin(), kept.end(), [&](const QString& other) { return sameIgnoringCase(other, idea); }))
      kept.append(idea);
  // Cut after duplicates are gone, so they don't use up places; the oldest ideas at the end fall
  // out.
  if (kept.size() > 5) kept.resize(5);
  if (kept != show->ideas) {
    show->ideas = kept;
    Q_EMIT showsChanged();
  }
  save();
}

// The new show becomes current at once. Its fresh id, not its name, tells it apart, so two shows
// may share a name.
void StudioSetup::add(const QString& name, People people) {
  Show show;
  show.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  show.name = name.trimmed();
  show.people = people;
  shows_.append(show);
  current_ = show.id;
  Q_EMIT showsChanged();
  save();
}

// An unknown id is ignored, so current_ is never set from here to a show that doesn't exist.
void StudioSetup::switchTo(const QString& id) {
  if (std::none_of(shows_.begin(), shows_.end(), [&](const Show& show) { return show.id == id; })) return;
  if (current_ == id) return;
  current_ = id;
  Q_EMIT showsChanged();
  save();
}

// The signal is sent only for a check that differs, but the settings are written even for an equal
// one.
void StudioSetup::keep(const VezuveVor::SoundCheck& check) {
  if (soundCheck_ != check) {
    soundCheck_ = check;
    Q_EMIT soundCheckChanged();
  }
  if (!defaults_) return;
  // When the check can't be written as JSON the key is removed, so the next start doesn't load an
  // older check as if it were the last.
  const auto bytes = VezuveVor::JsonWriter::write(check.toJson(), VezuveVor::JsonWriter::Layout::compact);
  if (bytes)
    defaults_->setValue(QLatin1String(soundCheckKey), QByteArray::fromStdString(*bytes));
  else
    defaults_->remove(QLatin1String(soundCheckKey));
  defaults_->sync();
}

// Callers have already changed the list and sent their signal, so a failed save leaves the change
// in memory. As the whole list is written each time, the next save that works carries it to disk
// too.
void StudioSetup::save() {
  if (damaged_) {
    // The damaged file could not be kept aside when the store loaded; it stays where it is.
    setProblem(QString::fromUtf8(ShowsTexts::notSavedAside));
    return;
  }
  const auto bytes = VezuveVor::JsonWriter::write(encode({shows_, current_}), VezuveVor::JsonWriter::Layout::pretty);
  // The folders above the library (Music where it is missing) are made as the desktop makes them,
  // with the user's umask; only the library itself is private.
  QDir().mkpath(QFileInfo(folder_).absolutePath());
  VezuveVor::makePrivateFolders(folder_.toStdString());
  if (!bytes || !VezuveVor::writeDurably(*bytes + "\n", std::filesystem::path(file_.toStdString()))) {
    setProblem(QString::fromUtf8(ShowsTexts::notSaved));
    return;
  }
  // A save that works again takes back a failed save's message, not the kept-aside notice.
  if (problem_ == QString::fromUtf8(ShowsTexts::notSaved)) setProblem({});
}

// An unchanged text sends no signal, so a row of failed saves notifies once.
void StudioSetup::setProblem(QString problem) {
  if (problem_ == problem) return;
  problem_ = std::move(problem);
  Q_EMIT problemChanged();
}

// These names are stored in Shows.json. Changing one makes decode() refuse files that hold the old
// name.
QString StudioSetup::rawValue(People people) {
  switch (people) {
    case People::solo:
      return QStringLiteral("solo");
    case People::cohost:
      return QStringLiteral("cohost");
    case People::guests:
      return QStringLiteral("guests");
  }
  return {};
}

// Searches through rawValue() so the names stand in one place; the match is exact, case included.
// A new kind must be added to this list too, or shows stored with it won't load.
std::optional<StudioSetup::People> StudioSetup::people(const QString& raw) {
  for (People kind : {People::solo, People::cohost, People::guests})
    if (rawValue(kind) == raw) return kind;
  return std::nullopt;
}

}  // namespace Corvane

#include "moc_StudioSetup.cpp"
