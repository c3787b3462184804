/*
 * Backs a page that shows and edits the brand kit of the setup's current show. Reads go through
 * brand(), which takes a fresh copy from the setup; edits go back as StudioSetup::change calls,
 * and the setup's showsChanged signal makes the page read again. Picking music first opens a slot,
 * then sets a starter sound or keeps a chosen file, which finishes later in a coroutine. Listening
 * uses one player, made when first needed and dropped by release().
 */
#include "BrandKitData.hpp"
#include "Utf8Text.hpp"

#include "BrandFonts.hpp"
#include "Palette.hpp"
#include "ShowsTexts.hpp"
#include "SoundLibrary.hpp"
#include "StudioSetup.hpp"

#include <algorithm>

namespace Corvane {

namespace {

using namespace Qt::StringLiterals;
using Change = StudioSetup::BrandChange;

using Utf8::text;

QString musicText(BrandListener::Error error) {
  return text(error == BrandListener::Error::noOutput ? ShowsTexts::noOutput : ShowsTexts::soundUnreadable);
}

// Spaces and tabs, not line breaks, trimmed from both ends.
QString trimmedOfSpaces(const QString& text) {
  // Moves both ends inward until they meet a character that is no blank: " \tAna \n" gives "Ana
  // \n", as the line break shields the space before it. A text of blanks only gives an empty one.
  qsizetype from = 0;
  qsizetype to = text.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  return text.mid(from, to - from);
}

VezuveVor::Respelling respelling(const QString& heard, const QString& written) {
  return {heard.toStdString(), written.toStdString()};
}

}  // namespace

BrandKitData::BrandKitData(StudioSetup* setup, SoundLibrary* sounds, Listeners listeners, QObject* parent)
    : QObject(parent), listeners_(std::move(listeners)) {
  attach(setup, sounds);
}

BrandKitData::~BrandKitData() { release(); }

void BrandKitData::attach(StudioSetup* setup, SoundLibrary* sounds) {
  // Without this, attaching the same setup twice would signal every change twice, and an old setup
  // would go on signalling. A null setup is allowed and shows the standard brand.
  for (const auto& connection : watching_) disconnect(connection);
  watching_.clear();
  setup_ = setup;
  sounds_ = sounds;
  if (setup_) {
    watching_.push_back(connect(setup_, &StudioSetup::showsChanged, this, [this] {
      Q_EMIT brandChanged();
      Q_EMIT musicChanged();
    }));
  }
  Q_EMIT brandChanged();
  Q_EMIT musicChanged();
}

Brand BrandKitData::brand() const {
  if (!setup_) return Brand::standard();
  const auto show = setup_->show();
  return show ? show->brand : Brand::standard();
}

QString BrandKitData::palette() const {
  // Gives the palette actually drawn, which need not be the stored text, since a brand keeps
  // palette names as read.
  return QString::fromUtf8(Palettes::rawValue(Palettes::drawn(brand().palette.toStdString())));
}

// This is the enum's value, not a row of fonts(), which leaves out fonts the program does not
// carry.
int BrandKitData::font() const { return int(brand().font); }

QString BrandKitData::fontName() const { return rawValue(brand().font); }

QString BrandKitData::showName() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  return show ? show->name : QString();
}

QStringList BrandKitData::palettes() {
  QStringList all;
  for (const Palette palette : Palettes::all) all.push_back(QString::fromUtf8(Palettes::rawValue(palette)));
  return all;
}

QStringList BrandKitData::fonts() {
  QStringList all;
  for (const Brand::Font font : BrandFonts::carried()) all.push_back(rawValue(font));
  return all;
}

QVariantList BrandKitData::names() const {
  QVariantList rows;
  for (const auto& name : brand().names)
    rows.push_back(QVariantMap{{u"heard"_s, QString::fromStdString(name.heard)},
                               {u"written"_s, QString::fromStdString(name.written)}});
  return rows;
}

QVariantList BrandKitData::music() const {
  // The copy must outlive the loop, because music(slot) returns a reference into it.
  const Brand shown = brand();
  QVariantList rows;
  for (const Brand::Slot slot : Brand::allSlots()) {
    const auto& music = shown.music(slot);
    const auto* starter = music ? music->starterSound() : nullptr;
    const auto* own = music ? music->ownFile() : nullptr;
    rows.push_back(QVariantMap{{u"slot"_s, rawValue(slot)},
                               {u"starter"_s, starter ? starter->identifier() : QString()},
                               {u"own"_s, own ? own->name : QString()},
                               {u"playing"_s, isPlaying(slot)}});
  }
  return rows;
}

void BrandKitData::setHeard(const QString& heard) {
  if (heard == heard_) return;
  // Taken before the text changes, so that canAddChanged goes out only when the answer really
  // flips.
  const bool could = canAdd();
  heard_ = heard;
  Q_EMIT heardChanged();
  if (canAdd() != could) Q_EMIT canAddChanged();
}

void BrandKitData::setWritten(const QString& written) {
  if (written == written_) return;
  const bool could = canAdd();
  written_ = written;
  Q_EMIT writtenChanged();
  if (canAdd() != could) Q_EMIT canAddChanged();
}

void BrandKitData::setChoosing(std::optional<Brand::Slot> slot) {
  if (slot == choosing_) return;
  choosing_ = slot;
  Q_EMIT choosingChanged();
}

void BrandKitData::setProblem(QString problem) {
  if (problem == problem_) return;
  problem_ = std::move(problem);
  Q_EMIT problemChanged();
}

void BrandKitData::setKeeping(bool keeping) {
  if (keeping == keeping_) return;
  keeping_ = keeping;
  Q_EMIT keepingChanged();
}

void BrandKitData::usePalette(const QString& palette) {
  // Only known palette names are written, though a brand read from JSON may hold others.
  if (!setup_ || !Palettes::fromRaw(palette.toStdString())) return;
  setup_->change(Change::colours, [&](Brand& brand) { brand.palette = palette; });
}

void BrandKitData::use(Brand::Font font) {
  if (setup_) setup_->change(Change::type, [&](Brand& brand) { brand.font = font; });
}

void BrandKitData::useFont(const QString& font) {
  if (const auto chosen = brandFont(font)) use(*chosen);
}

// Asking for the slot already open closes it.
void BrandKitData::change(Brand::Slot slot) { setChoosing(choosing_ == slot ? std::nullopt : std::optional(slot)); }

void BrandKitData::change(const QString& slot) {
  if (const auto known = brandSlot(slot)) change(*known);
}

void BrandKitData::cancel() { setChoosing(std::nullopt); }

void BrandKitData::pick(const std::optional<Brand::Music>& music) {
  if (!choosing_) return;
  const auto show = setup_ ? setup_->show() : std::nullopt;
  set(music, *choosing_, show ? show->id : QString());
}

void BrandKitData::pick(const QString& starter) {
  // An empty text clears the slot; an unknown sound does nothing and leaves the slot open.
  if (starter.isEmpty()) return pick(std::optional<Brand::Music>());
  if (const auto sound = StarterSound::fromRawValue(starter.toStdString())) pick(Brand::Music::starter(*sound));
}

void BrandKitData::set(const std::optional<Brand::Music>& music, Brand::Slot slot, const QString& show) {
  // Heard through the page, a slot's old music stops before the new one takes its place.
  const auto current = setup_ ? setup_->show() : std::nullopt;
  // Only a sound from the same slot of the current show is stopped; music set for another show
  // leaves the audition running.
  if (audition_ == slot && current && current->id == show) stopAudition();
  // An empty show id changes no brand, but the choice is still closed below.
  if (setup_ && !show.isEmpty()) setup_->change(Change::music, [&](Brand& brand) { brand.music(slot) = music; }, show);
  setChoosing(std::nullopt);
}

void BrandKitData::chooseFile() {
  if (!choosing_) return;
  const auto show = setup_ ? setup_->show() : std::nullopt;
  // The slot and show are fixed when the file is asked for, so switching shows while the user
  // browses does not redirect the music.
  asked_ = Asked{*choosing_, show ? show->id : QString()};
  Q_EMIT fileAsked();
}

void BrandKitData::chosen(const QList<QUrl>& files) {
  if (!asked_ || files.isEmpty()) return;
  // Taking the request out makes it good for one answer: a second call finds none. An empty list
  // returned above and left it in place.
  const Asked asked = *std::exchange(asked_, std::nullopt);
  QCoro::connect(keep(files.first(), asked.slot, asked.show), this, [] {});
}

QCoro::Task<> BrandKitData::use(QUrl file, Brand::Slot slot) {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  return keep(std::move(file), slot, show ? show->id : QString());
}

// The parameters are taken by value because the coroutine suspends, and references could dangle by
// the time it resumes.
QCoro::Task<> BrandKitData::keep(QUrl file, Brand::Slot slot, QString show) {
  if (!setup_ || show.isEmpty()) co_return;
  // Becomes null if the page is destroyed during the wait, which is checked before any member is
  // used again.
  QPointer<BrandKitData> self = this;
  setKeeping(true);
  auto kept = setup_->keep(file.toLocalFile());
  const auto music = co_await std::move(kept);
  // A page gone meanwhile ends it without touching anything.
  if (!self) co_return;
  if (music) {
    set(*music, slot, show);
    setProblem({});
  } else {
    setProblem(text(music.error() == StudioSetup::BrandMusicError::notKept ? ShowsTexts::musicNotKept
                                                                            : ShowsTexts::musicUnreadable));
  }
  setKeeping(false);
}

bool BrandKitData::isPlaying(Brand::Slot slot) const {
  // audition_ stays set when a sound ends by itself, so the player has to be asked too.
  return audition_ == slot && player_ && player_->isAuditioning();
}

void BrandKitData::listen(Brand::Slot slot) {
  // Listening to the slot that is playing stops it.
  if (isPlaying(slot)) return stopAudition();
  const Brand shown = brand();
  const auto& music = shown.music(slot);
  if (!music) return;
  const auto file = setup_ ? setup_->file(*music, sounds_) : std::nullopt;
  if (!file) return setProblem(text(ShowsTexts::soundsBeingMade));
  if (!player_) {
    // No factory, or one that gives null, reports no output and leaves player_ empty, so the next
    // listen tries again.
    player_ = listeners_ ? listeners_() : nullptr;
    if (!player_) return setProblem(text(ShowsTexts::noOutput));
    connect(player_.get(), &BrandListener::auditioningChanged, this, &BrandKitData::musicChanged);
  }
  const auto played = player_->audition(file->url);
  if (!played) return setProblem(musicText(played.error()));
  // Set before the signal, since music() reads it to mark the playing row.
  audition_ = slot;
  Q_EMIT musicChanged();
}

void BrandKitData::listen(const QString& slot) {
  if (const auto known = brandSlot(slot)) listen(*known);
}

void BrandKitData::stopAudition() {
  if (player_) player_->stopAudition();
  // With no slot set there is nothing to announce, so repeated stops send no further musicChanged.
  if (!audition_) return;
  audition_.reset();
  Q_EMIT musicChanged();
}

void BrandKitData::release() {
  stopAudition();
  // A later listen makes a new player.
  player_.reset();
}

bool BrandKitData::canAdd() const {
  if (respelling(heard_, written_).words().empty()) return false;
  return !trimmedOfSpaces(written_).isEmpty();
}

void BrandKitData::addName() {
  if (!canAdd()) return;
  const VezuveVor::Respelling added = respelling(heard_.trimmed(), written_.trimmed());
  if (setup_) {
    const auto words = added.words();
    setup_->change(Change::names, [&](Brand& brand) {
      // Entries with the same words are removed before the new one goes to the end, so adding a
      // name again replaces it and keeps the list oldest first.
      std::erase_if(brand.names, [&](const VezuveVor::Respelling& held) { return held.words() == words; });
      brand.names.push_back(added);
    });
  }
  // Both fields are cleared even when no setup is attached.
  setHeard({});
  setWritten({});
}

void BrandKitData::remove(const VezuveVor::Respelling& name) {
  if (!setup_) return;
  // Removes entries equal to the whole respelling, unlike addName, which compares words() alone.
  setup_->change(Change::names, [&](Brand& brand) { std::erase(brand.names, name); });
}

void BrandKitData::remove(const QString& heard, const QString& written) { remove(respelling(heard, written)); }

}  // namespace Corvane

#include "moc_BrandKitData.cpp"
