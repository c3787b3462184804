// What the sound picker, its cards and the sound tools read of the edit stage's model, and the
// calls their controls make: headings, card lines, listening progress, fade and level texts.
#include "EditData.hpp"

#include "ClockText.hpp"
#include "EditTexts.hpp"
#include "OpenEpisode.hpp"

#include <QLocale>
#include <QCoroTask>
#include <algorithm>
#include <cmath>

namespace Corvane {

using namespace Qt::StringLiterals;
using VezuveVor::Source;
using VezuveVor::Track;

namespace {

// Frames in a second, kept as a double because the sums below work in fractions.
constexpr double rate = 48000;

// Seconds with at most one decimal, in the user's locale: 1.5, 3, 0.8.
QString seconds(std::int64_t frames) {
  // Rounding to whole tenths comes first, so the remainder decides whether a decimal is shown:
  // 72000 frames are 15 tenths and give 1.5, while 143000 round to 30 tenths and give 3.
  const auto tenths = std::llround(double(frames) / (rate / 10));
  if (tenths % 10 == 0) return QLocale().toString(tenths / 10);
  return QLocale().toString(double(tenths) / 10, 'f', 1);
}

// picker() hands these names out and showShelf() compares against them, so both must go through
// this function.
QString shelfName(EditData::Shelf shelf) { return shelf == EditData::Shelf::starter ? u"starter"_s : u"yours"_s; }

}  // namespace

// A tied word decides the heading before the kind of track does. Without one, music has its own
// text and everything else, even no kind at all, gets the sound text.
QString EditData::pickerHeading(std::int64_t at, std::optional<Track::Kind> picking, const std::optional<Tie>& tie) {
  const QString time = preciseClockText(at);
  if (tie) return EditTexts::addSoundOnWord.arg(time, tie->quote);
  if (picking == Track::Kind::music) return EditTexts::addMusicAt.arg(time);
  return EditTexts::addSoundAt.arg(time);
}

// An offer's origin is either a starter sound or a source of the episode, so when the first is not
// held the second can be read directly.
QString EditData::offerTitle(const Offer& offer) {
  if (const auto* sound = std::get_if<SoundLibrary::Sound>(&offer.origin)) return sound->starter.title();
  return QString::fromStdString(std::get<Source>(offer.origin).name);
}

std::int64_t EditData::offerFrames(const Offer& offer) {
  if (const auto* sound = std::get_if<SoundLibrary::Sound>(&offer.origin)) return sound->frames;
  return std::get<Source>(offer.origin).frames;
}

// The card names the kind of a starter sound, or says that the file is the user's own, then gives
// the length; a looping starter sound gets a further note.
QString EditData::offerDetail(const Offer& offer) {
  const QString length = clockText(offerFrames(offer));
  const auto* sound = std::get_if<SoundLibrary::Sound>(&offer.origin);
  if (!sound) return EditTexts::cardDetail.arg(EditTexts::yourFile, length);
  const QString detail = EditTexts::cardDetail.arg(sound->starter.kindWord(), length);
  return sound->starter.loops() ? detail + EditTexts::cardLoops : detail;
}

std::vector<double> EditData::offerBars(const Offer& offer) {
  if (const auto* sound = std::get_if<SoundLibrary::Sound>(&offer.origin)) return sound->bars;
  // A source offers no bars of its own here, so its card gets a level row at half height, with as
  // many bars as a starter sound is meant to have.
  return std::vector<double>(SoundLibrary::barCount, 0.5);
}

// The remembered id is not enough, because it can outlast the sound; the player must still be
// auditioning too.
bool EditData::playing(const Offer& offer) const {
  return auditioning_ == offer.id() && episode_->player()->isAuditioning();
}

// Progress is worked out from the time passed since audition() started the sound, not asked of the
// player. Two seconds into an offer of 192000 frames give 96000 / 192000, or 0.5.
double EditData::auditionProgress(const Offer& offer, std::chrono::system_clock::time_point now) const {
  const std::int64_t frames = offerFrames(offer);
  // An offer that is not playing counts as complete. The test for length also keeps the division
  // below from meeting zero.
  if (!playing(offer) || frames <= 0) return 1;
  const double heard = std::chrono::duration<double>(now - auditionStart_).count() * rate;
  // The system clock can be set back or run past the end, so the result is held between 0 and 1.
  return std::clamp(heard / double(frames), 0.0, 1.0);
}

// With no clip both lengths are 0, which gives the same text as a clip without fades.
QString EditData::fadeLabel(const std::optional<VezuveVor::Clip>& clip) {
  const std::int64_t in = clip ? clip->fadeIn.length : 0;
  const std::int64_t out = clip ? clip->fadeOut.length : 0;
  if (in > 0 && out > 0) return EditTexts::fadeInOut.arg(seconds(in), seconds(out));
  if (in > 0) return EditTexts::fadeIn.arg(seconds(in));
  if (out > 0) return EditTexts::fadeOut.arg(seconds(out));
  return EditTexts::noFades;
}

QString EditData::levelText(int level) { return EditTexts::levelPercent.arg(level); }

// Lists the offers of the current shelf alone, and asks playing() once for each so that its flag,
// icon and action text agree.
QVariantMap EditData::picker() const {
  QVariantList shelves;
  for (const Shelf shelf : this->shelves())
    shelves.append(QVariantMap{{u"shelf"_s, shelfName(shelf)},
                               {u"text"_s, shelf == Shelf::starter ? EditTexts::starterSet : EditTexts::yourSounds},
                               {u"current"_s, shelf == shelf_}});
  QVariantList offers;
  for (const Offer& offer : this->offers(shelf_)) {
    QVariantList bars;
    for (const double bar : offerBars(offer)) bars.append(bar);
    const bool plays = playing(offer);
    const QString title = offerTitle(offer);
    const QString detail = offerDetail(offer);
    offers.append(QVariantMap{{u"id"_s, offer.id()},
                              {u"title"_s, title},
                              {u"detail"_s, detail},
                              {u"label"_s, title + u", "_s + detail},
                              {u"bars"_s, bars},
                              {u"playing"_s, plays},
                              {u"icon"_s, plays ? u"sf:pause.fill"_s : u"sf:play.fill"_s},
                              {u"listenAction"_s, plays ? EditTexts::stopListening : EditTexts::listenBeforePlacing}});
  }
  // Having no library is treated like a library that failed.
  const auto state = library_ ? library_->state() : SoundLibrary::State::failed;
  // The state of the library matters to the starter shelf alone, so the user's own shelf shows
  // neither its progress nor its failure.
  const bool starter = shelf_ == Shelf::starter;
  return {{u"open"_s, picking_.has_value()},
          {u"shelves"_s, shelves},
          {u"offers"_s, offers},
          {u"preparing"_s, starter && state == SoundLibrary::State::preparing},
          {u"failed"_s, starter && state == SoundLibrary::State::failed ? EditTexts::starterFailed : QString()},
          {u"making"_s, EditTexts::makingStarter},
          {u"cancel"_s, EditTexts::cancel},
          {u"choose"_s, EditTexts::chooseFile},
          {u"record"_s, EditTexts::recordItNow},
          {u"dragHint"_s, EditTexts::dragHint},
          {u"note"_s, EditTexts::soundsStay},
          {u"soundFiles"_s, EditTexts::soundFiles}};
}

// Can be called with nothing selected: the texts for name and span are then empty, the clip's
// flags false, and "shown" is false. An open picker also hides the tools, even over a selected
// clip.
QVariantMap EditData::tools() const {
  const auto clip = selectedClip();
  const auto span = selectedSpan();
  const bool music = selectedTrackKind() == Track::Kind::music;
  const bool faded = clip && (clip->fadeIn.length > 0 || clip->fadeOut.length > 0);
  const bool ducked = clip && clip->duck < 0;
  const bool loops = clip && clip->loop;
  const int shown = level();
  return {{u"shown"_s, !picking_ && clip.has_value()},
          {u"name"_s, selectedName().value_or(QString())},
          {u"span"_s, span ? EditTexts::clipAt.arg(preciseClockText(span->start), preciseClockText(span->length))
                           : QString()},
          {u"level"_s, shown},
          {u"levelText"_s, levelText(shown)},
          {u"fades"_s, faded},
          {u"fadeLabel"_s, fadeLabel(clip)},
          {u"ducked"_s, ducked},
          {u"duckLabel"_s, ducked ? EditTexts::lowersUnderVoices : EditTexts::staysAtFullLevel},
          {u"loopShown"_s, music},
          {u"loops"_s, loops},
          {u"loopLabel"_s, loops ? EditTexts::loopsToFill : EditTexts::playsOnce},
          {u"texts"_s, QVariantMap{{u"split"_s, EditTexts::split},
                                   {u"duplicate"_s, EditTexts::duplicate},
                                   {u"remove"_s, EditTexts::remove},
                                   {u"done"_s, EditTexts::done},
                                   {u"level"_s, EditTexts::level},
                                   {u"fades"_s, EditTexts::fades},
                                   {u"duck"_s, EditTexts::lowerUnderVoices},
                                   {u"loop"_s, EditTexts::loop},
                                   {u"hint"_s, EditTexts::toolsHint}}}};
}

void EditData::toggleDuck() {
  // This is a copy of the clip, so the change reaches the episode through the commit below and not
  // before.
  auto clip = selectedClip();
  if (!clip) return;
  // Any duck of 0 or above counts as not lowered.
  clip->duck = clip->duck < 0 ? 0 : lowered;
  commit(VezuveVor::Edit::setClip(std::move(*clip)), Change::duck);
}

void EditData::clearSelection() {
  setSelection(std::nullopt);
  redraw();
}

// Takes a control's fractional value and holds a whole percentage from 0 to 100: 66.6 becomes 67,
// and 120 becomes 100.
void EditData::holdLevelAt(double level) {
  // Clamping does not remove a NaN, and rounding one to an integer has no defined value.
  if (!std::isfinite(level)) return;
  holdLevel(int(std::lround(std::clamp(level, 0.0, 100.0))));
}

QString EditData::heading() const { return pickerHeading(episode_->player()->position(), picking_, tie_); }

// Looks on both shelves, not just the one shown. offers() still filters starter sounds by the kind
// being picked, so an id that does not fit that kind is not found.
std::optional<EditData::Offer> EditData::offer(const QString& id) const {
  for (const Shelf shelf : {Shelf::starter, Shelf::yours})
    for (Offer& offer : offers(shelf))
      if (offer.id() == id) return std::move(offer);
  return std::nullopt;
}

// A name that is unknown, or whose shelf is not on offer at the moment, leaves the current shelf
// as it is.
void EditData::showShelf(const QString& shelf) {
  for (const Shelf known : shelves())
    if (shelfName(known) == shelf) setShelf(known);
}

void EditData::listen(const QString& id) {
  if (const auto found = offer(id)) audition(*found);
}

// An id that is no longer on offer does nothing. The found offer is moved into the task, which may
// outlast this call.
void EditData::placeOffer(const QString& id) {
  if (auto found = offer(id)) QCoro::connect(place(std::move(*found)), this, [] {});
}

// An unknown id gives 1, the same as an offer that is not playing.
double EditData::progressOf(const QString& id) const {
  const auto found = offer(id);
  return found ? auditionProgress(*found, std::chrono::system_clock::now()) : 1;
}

void EditData::chooseSounds(const QList<QUrl>& files) {
  std::vector<std::filesystem::path> paths;
  for (const QUrl& file : files)
    if (file.isLocalFile()) paths.push_back(file.toLocalFile().toStdString());
  if (paths.empty()) return;
  // Read now: where the playhead is, what is being added to, the word it stays with.
  const std::int64_t at = episode_->player()->position();
  // Without an open picker the files are brought in as sounds.
  const Track::Kind kind = picking_.value_or(Track::Kind::sound);
  const std::optional<VezuveVor::SpokenWord> word = tie_ ? std::optional(tie_->word) : std::nullopt;
  QCoro::connect(bring(std::move(paths), at, kind, word), this, [] {});
}

}  // namespace Corvane
