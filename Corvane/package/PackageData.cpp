/*
 * Serves the state of an episode's packaging (cover looks, titles, notes, photo, chapters) from
 * the open episode and turns choices into edits on it. Getters read the episode afresh; writers
 * copy the current packaging, change a field and pass the copy to applyPackaging. The model itself
 * holds what is passing: notes being typed until keepNotes runs, the problem text, images already
 * read, and flags for a running cut-out or backgrounds job. Those two jobs end later, so they read
 * the packaging again when they finish, and `changed` tells listeners to read the model again.
 */
#include "PackageData.hpp"

#include "ClockText.hpp"
#include "Events.hpp"
#include "VezuveVor/base/DurableWrite.hpp"
#include "Desk.hpp"
#include "OpenEpisode.hpp"
#include "PackageTexts.hpp"
#include "Palette.hpp"
#include "ShowCoverPainter.hpp"

#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>

namespace Corvane {

namespace {

// Empty text counts as blank, because all_of over nothing is true. The unsigned char parameter is
// needed: std::isspace is undefined for negative values, which the bytes of UTF-8 letters are
// where char is signed.
bool blank(const std::string& text) {
  return std::ranges::all_of(text, [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

PackageData::PackageData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
                         PackageProducer* producer, QObject* parent)
    : QObject(parent), episode_(std::move(episode)), setup_(setup), number_(number), producer_(producer) {
  if (episode_) {
    connect(episode_.get(), &OpenEpisode::historyChanged, this, &PackageData::changed);
    connect(episode_.get(), &OpenEpisode::transcriptsChanged, this, &PackageData::changed);
  }
  if (setup_) {
    connect(setup_, &ShowStore::showsChanged, this, &PackageData::changed);
    connect(setup_, &ShowStore::brandStepsChanged, this, &PackageData::changed);
  }
  if (producer_) connect(producer_, &PackageProducer::turnChanged, this, &PackageData::changed);
}

PackageData::~PackageData() {
  // A cut-out still running ends on its own; what it gives is not applied any more.
  if (cut_) cut_->disconnect(this);
  // A backgrounds job stops at its next step and applies nothing.
  artworkStop_.request_stop();
  // Typed notes are kept when the model goes with its episode screen.
  keepNotes();
}

// Hands the desk an ending that keeps the typed notes, registered under this model so that
// removeEnding(this) can take it back. The QPointer is checked when the ending runs, since the
// model may be gone by then.
void PackageData::keepOnQuit() {
  if (!desk_) return;
  desk_->addEnding(this, [self = QPointer(this)]() -> QCoro::Task<> {
    if (self) self->keepNotes();
    co_return;
  });
}

// Moves a pending ending along with the desk: the old desk drops it, and the new one receives one
// if notes are being typed. Without typing there is nothing to keep, and setNotes registers the
// ending at the first change.
void PackageData::setDesk(Desk* desk) {
  if (desk_ == desk) return;
  if (desk_) desk_->removeEnding(this);
  desk_ = desk;
  if (typing_) keepOnQuit();
}

// One set for the whole process, shared by all models, so an episode opened again in a new model
// still counts as briefed. It lives in memory and starts empty with each run.
QSet<QString>& PackageData::briefed() {
  static QSet<QString> episodes;
  return episodes;
}

// Returned by reference, so the editing methods copy it into `next` before they change anything.
const VezuveVor::Packaging& PackageData::packaging() const { return episode_->episode().packaging; }

// Without a setup or a current show the look comes from the standard brand, so there is a kit look
// to fall back on in either case.
VezuveVor::CoverLook PackageData::kit() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  return ShowCoverPainter::kit(show ? show->brand : Brand::standard());
}

// The order is what chooseLook indexes by: the brand's look, then up to three other palettes in
// the brand's font, then stored looks not yet listed. With three other palettes and two new stored
// looks, index 0 is the brand and indexes 4 and 5 are the stored ones.
std::vector<VezuveVor::CoverLook> PackageData::covers() const {
  const VezuveVor::CoverLook brand = kit();
  std::vector<VezuveVor::CoverLook> offered{brand};
  int others = 0;
  for (const Palette palette : Palettes::all) {
    const std::string name(Palettes::rawValue(palette));
    // The brand's own palette is skipped without being counted, so it does not use up one of the
    // three places.
    if (name == brand.palette || others == 3) continue;
    offered.push_back({.palette = name, .font = brand.font, .artwork = std::nullopt});
    ++others;
  }
  std::vector<VezuveVor::CoverLook> stored = packaging().covers;
  // The chosen look is added last so that it is on offer even when no stored look equals it;
  // looks() can then mark it as selected.
  stored.push_back(chosen());
  for (const auto& look : stored)
    if (std::ranges::find(offered, look) == offered.end()) offered.push_back(look);
  return offered;
}

// No stored cover means the brand's look, so an episode without a choice of its own follows the
// brand when that changes.
VezuveVor::CoverLook PackageData::chosen() const { return packaging().cover.value_or(kit()); }

bool PackageData::designing() const {
  if (cutting_ || generatingArtwork_) return true;
  // A covers request counts while the producer is still on the turn that ask() remembered; a turn
  // with another id gives false. coversTurn_ is tested for a value first because two empty
  // optionals would compare equal.
  return producer_ && coversTurn_ && producer_->working() && producer_->turnID() == coversTurn_;
}

QString PackageData::title() const { return QString::fromStdString(episode_->episode().title); }

QString PackageData::coverTitle() const {
  const std::string& title = episode_->episode().title;
  return blank(title) ? QString::fromUtf8(PackageTexts::untitled) : QString::fromStdString(title);
}

void PackageData::setNumber(std::optional<std::int64_t> number) {
  if (number_ == number) return;
  number_ = number;
  Q_EMIT changed();
}

QString PackageData::coverNumber() const {
  return number_ ? QString::fromUtf8(PackageTexts::number).arg(*number_) : QString();
}

QString PackageData::showName() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  return show ? show->name : QString();
}

// The episode's title comes first unless it is blank, and ideas equal to it are left out so that
// it is not listed twice. With title "A" and ideas "A", "B" the result is "A", "B".
QStringList PackageData::titles() const {
  const std::string& title = episode_->episode().title;
  QStringList options;
  if (!blank(title)) options << QString::fromStdString(title);
  for (const std::string& idea : packaging().titles)
    if (idea != title) options << QString::fromStdString(idea);
  return options;
}

// Text being typed wins over the stored notes until keepNotes hands it over.
QString PackageData::notes() const { return typing_.value_or(QString::fromStdString(packaging().notes)); }

void PackageData::setNotes(const QString& notes) {
  // Nothing happens when the text equals what is already typed or, with no typing under way, what
  // is stored. Typing back to the stored text still counts as typing, and keepNotes then finds no
  // difference to apply.
  if (typing_ == notes || (!typing_ && notes == QString::fromStdString(packaging().notes))) return;
  const bool started = !typing_;
  typing_ = notes;
  // A quit keeps what is being typed.
  if (started) keepOnQuit();
  Q_EMIT changed();
}

// Ends the typing and makes one edit of it, however many changes setNotes received. Without typing
// it returns at once, so calling it twice is harmless.
void PackageData::keepNotes() {
  if (!typing_) return;
  if (desk_) desk_->removeEnding(this);
  // typing_ is emptied before the edit is applied, so a call that comes back here during the edit
  // finds nothing left to keep.
  const std::string typed = std::exchange(typing_, std::nullopt)->toStdString();
  if (typed != packaging().notes) {
    VezuveVor::Packaging next = packaging();
    next.notes = typed;
    applyPackaging(next, Change::notes);
  }
  Q_EMIT changed();
}

void PackageData::applyPackaging(const VezuveVor::Packaging& packaging, Change change) {
  // A refused edit is dropped: the episode stays as it was.
  (void)episode_->apply(VezuveVor::Edit::setPackaging(packaging), change);
}

void PackageData::setProblem(QString problem) {
  if (problem == problem_) return;
  problem_ = std::move(problem);
  Q_EMIT changed();
}

// Choosing what is already chosen makes no edit. The brand's look is stored as no cover at all,
// which keeps the episode tied to the brand; another look is stored as it is and stays when the
// brand changes.
void PackageData::choose(const VezuveVor::CoverLook& look) {
  if (look == chosen()) return;
  VezuveVor::Packaging next = packaging();
  next.cover = look == kit() ? std::nullopt : std::optional(look);
  applyPackaging(next, Change::cover);
}

// The list is built anew, so the index refers to the looks as they are now; an index outside it is
// ignored.
void PackageData::chooseLook(int index) {
  const auto offered = covers();
  if (index >= 0 && std::size_t(index) < offered.size()) choose(offered[std::size_t(index)]);
}

void PackageData::chooseTitle(const QString& title) {
  const std::string chosenTitle = title.toStdString();
  if (chosenTitle == episode_->episode().title) return;
  (void)episode_->apply(VezuveVor::Edit::rename(chosenTitle), Change::rename);
}

// Gives the image at a path relative to the package, reading the file again when its modification
// time differs from the remembered one. No path, no place in the package or a failed read gives a
// null QImage.
QImage PackageData::cached(std::map<std::string, Cached>& cache, const std::optional<std::string>& relative) const {
  if (!relative) return {};
  // Found beneath the package; a path the episode rules call outside gives nothing.
  const auto handle = episode_->package().locate(*relative);
  if (!handle) return {};
  const QString file = QString::fromStdString(handle->path().string());
  const QDateTime modified = QFileInfo(file).lastModified();
  const auto found = cache.find(*relative);
  if (found != cache.end() && found->second.modified == modified) return found->second.image;
  const auto read = CoverPhoto::read(file, 2400);
  // A failed read is not remembered, so the next call tries the file again. An older entry for the
  // same path stays, but its time no longer matches and it is not returned.
  if (!read) return {};
  cache[*relative] = {modified, *read};
  return *read;
}

QImage PackageData::photo() const { return cached(photos_, packaging().photo); }

QImage PackageData::artwork(const VezuveVor::CoverLook& look) const { return cached(artworks_, look.artwork); }

bool PackageData::transcribed() const { return !episode_->transcripts().empty(); }

bool PackageData::canAsk() const { return producer_ && !producer_->working(); }

// A look without artwork gives a null image and an empty path, so the map has the same keys for
// all looks.
QVariantMap PackageData::lookMap(const VezuveVor::CoverLook& look, bool selected) const {
  return {{QStringLiteral("palette"), QString::fromStdString(look.palette)},
          {QStringLiteral("font"), ShowCoverPainter::fontIndex(look.font)},
          {QStringLiteral("fontName"), QString::fromStdString(look.font)},
          {QStringLiteral("artwork"), artwork(look)},
          {QStringLiteral("artworkPath"), QString::fromStdString(look.artwork.value_or(std::string()))},
          {QStringLiteral("selected"), selected}};
}

QVariantList PackageData::looks() const {
  const VezuveVor::CoverLook current = chosen();
  QVariantList list;
  for (const auto& look : covers()) list << lookMap(look, look == current);
  return list;
}

QVariantMap PackageData::current() const { return lookMap(chosen(), true); }

QVariantList PackageData::chapters() const {
  QVariantList list;
  int place = 0;
  for (const auto& chapter : episode_->episode().chapters()) {
    ++place;
    const QString title = QString::fromStdString(chapter.title);
    list << QVariantMap{{QStringLiteral("at"), clockText(chapter.at)},
                        {QStringLiteral("title"),
                         title.trimmed().isEmpty() ? QString::fromUtf8(PackageTexts::part).arg(place) : title}};
  }
  return list;
}

QVariantMap PackageData::texts() {
  namespace T = PackageTexts;
  QVariantMap map;
  const std::pair<const char*, const char*> all[] = {
      {"brandKit", T::brandKit},         {"moreCovers", T::moreCovers},
      {"cover", T::cover},               {"designing", T::designingTile},
      {"caption", T::caption},           {"referenceTitle", T::referenceTitle},
      {"referenceDetail", T::referenceDetail}, {"photoTitle", T::photoTitle},
      {"photoDetail", T::photoDetail},   {"referenceTag", T::referenceTag},
      {"remove", T::remove},             {"photoPlaced", T::photoPlaced},
      {"removePhoto", T::removePhoto},   {"untitled", T::untitled},
      {"titleField", T::titleField},
      {"showNotes", T::showNotes},       {"transcriptAttached", T::transcriptAttached},
      {"chapters", T::chapters},         {"noChapters", T::noChapters},
      {"pictures", T::pictures},         {"on", T::on},
      {"generateTitle", T::generateTitle}, {"generateDetail", T::generateDetail},
      {"generateQuestion", T::generateQuestion}, {"cancel", T::cancel},
      {"generate", T::generate},         {"generateNeedsAccount", T::generateNeedsAccount},
  };
  for (const auto& [key, text] : all) map.insert(QString::fromLatin1(key), QString::fromUtf8(text));
  return map;
}

// The producer is given the file before ask() sends the message about it. If the producer is busy,
// ask() sends nothing, but the reference stays set here and in the producer.
void PackageData::chooseReference(const QUrl& file) {
  if (!file.isLocalFile()) return;
  const QString name = QFileInfo(file.toLocalFile()).fileName();
  reference_ = name;
  Q_EMIT changed();
  if (producer_) producer_->setCoverReference(file.toLocalFile());
  ask(QString::fromUtf8(PackageTexts::referenceShown).arg(name), QString::fromUtf8(PackageTexts::referenceTelling));
}

void PackageData::removeReference() {
  if (!reference_.isEmpty()) {
    reference_.clear();
    Q_EMIT changed();
  }
  if (producer_) producer_->setCoverReference(std::nullopt);
}

// Cuts the photo out on a worker thread and stores the result when it is done. While one cut-out
// runs further files are ignored, so cut_ is not replaced under a running job.
void PackageData::choosePhoto(const QUrl& file) {
  if (cutting_ || !file.isLocalFile()) return;
  cutting_ = true;
  problem_.clear();
  Q_EMIT changed();
  cut_ = std::make_unique<QFutureWatcher<std::expected<std::string, CoverPhoto::Failure>>>();
  // Connected before setFuture, so that a cut-out finishing quickly is not missed. `this` as the
  // context object makes the handler run on the model's thread and ends the connection with the
  // model.
  connect(cut_.get(), &QFutureWatcherBase::finished, this, [this] {
    const auto kept = cut_->result();
    cutting_ = false;
    if (kept) {
      // Into the packaging as it is now.
      VezuveVor::Packaging next = packaging();
      next.photo = *kept;
      applyPackaging(next, Change::cover);
    } else {
      switch (kept.error()) {
        case CoverPhoto::Failure::unreadable:
          problem_ = QString::fromUtf8(PackageTexts::unreadable);
          break;
        case CoverPhoto::Failure::nothingFound:
          problem_ = QString::fromUtf8(PackageTexts::nothingFound);
          break;
        case CoverPhoto::Failure::notKept:
          problem_ = QString::fromUtf8(PackageTexts::notKept);
          break;
      }
    }
    Q_EMIT changed();
  });
  // QtConcurrent::run copies its arguments, so the worker uses its own path and package and does
  // not touch the model.
  cut_->setFuture(QtConcurrent::run(&CoverPhoto::cutOut, file.toLocalFile(), episode_->package()));
}

void PackageData::removePhoto() {
  if (!packaging().photo) return;
  VezuveVor::Packaging next = packaging();
  next.photo.reset();
  applyPackaging(next, Change::cover);
}

// Asks the producer for a first brief, at most once per episode in a run. It waits for a
// transcript and a ready, idle producer; when one of these is missing the episode is not marked,
// so a later call can still brief it.
void PackageData::appear() {
  if (!producer_ || packaging().isWritten() || episode_->transcripts().empty() || !producer_->ready() ||
      producer_->working())
    return;
  const QString id = QString::fromStdString(episode_->episode().id.value);
  if (briefed().contains(id)) return;
  briefed().insert(id);
  producer_->brief(QString::fromUtf8(PackageTexts::brief));
}

void PackageData::askMoreCovers() {
  ask(QString::fromUtf8(PackageTexts::moreShown), QString::fromUtf8(PackageTexts::moreTelling));
}

// A busy producer gets no message and coversTurn_ keeps its value, so a covers turn under way
// still shows as designing.
void PackageData::ask(const QString& shown, const QString& instruction) {
  if (!producer_ || producer_->working()) return;
  producer_->setOpen(true);
  producer_->send(shown, instruction);
  // Read after send(), when the turn exists. If the producer is not working by then, the id is
  // emptied and designing() does not report a turn that never began.
  coversTurn_ = producer_->working() ? producer_->turnID() : std::nullopt;
  Q_EMIT changed();
}

}  // namespace Corvane

#include "moc_PackageData.cpp"

namespace Corvane {

// Starts no job; it raises the question that cancelBackgrounds or generateBackgrounds answers.
void PackageData::askBackgrounds() {
  problem_.clear();
  confirmingArtwork_ = true;
  Q_EMIT changed();
}

void PackageData::cancelBackgrounds() {
  if (!confirmingArtwork_) return;
  confirmingArtwork_ = false;
  Q_EMIT changed();
}

// Starts one job at a time and returns while it is still running. generatingArtwork_ stays set
// until endBackgrounds clears it, so each way out of the job must pass there as long as the model
// lives.
void PackageData::generateBackgrounds() {
  if (generatingArtwork_) return;
  confirmingArtwork_ = false;
  generatingArtwork_ = true;
  problem_.clear();
  Q_EMIT changed();
  const QString show = showName();
  // The look, show name, title and package are taken now and travel with the job, so later changes
  // on the model do not alter what was asked for.
  Backgrounds asked{chosen(), show.isEmpty() ? std::nullopt : std::optional(show), coverTitle(), episode_->package()};
  Events::coversStarted(6);
  artworkStop_.request_stop();
  // A stop request cannot be withdrawn, so a new source is needed; with the old one the new job
  // would start out already stopped.
  artworkStop_ = {};
  if (!backgrounds_) backgrounds_ = CoverBackgrounds::live();
  runBackgrounds(QPointer(this), *backgrounds_, std::move(asked), artworkStop_.get_token());
}

// An empty reason reports no failure event, and a null `problem` leaves the text as it is. Success
// and a stopped job pass both; they differ in that success has already reported coversFinished.
void PackageData::endBackgrounds(const QString& reason, const char* problem) {
  if (!reason.isEmpty()) Events::coversFailed(reason);
  if (problem) problem_ = QString::fromUtf8(problem);
  generatingArtwork_ = false;
  Q_EMIT changed();
}

// Runs in four steps: start the job, follow it to its end, download its files, put them into the
// packaging. `self` may become null during any wait, so it is checked after each co_await before
// it is used; the other inputs are held by value and survive the model.
QCoro::Task<> PackageData::runBackgrounds(QPointer<PackageData> self, CoverBackgrounds service, Backgrounds asked,
                                          std::stop_token stop) {
  namespace T = PackageTexts;
  using MediaJob::Stop;
  // Every way out ends the job on the model, unless the model is gone or the job was stopped.
  const auto gone = [&] { return !self || stop.stop_requested(); };
  // Handles the ways out that carry a Stop. A stopped job clears the flag without a message if the
  // model still exists; otherwise the failure is reported as "network". Past the first branch
  // `self` is known to be alive.
  const auto lost = [&](Stop why) {
    if (why == Stop::stopped || gone()) {
      if (self) self->endBackgrounds({}, nullptr);
      return;
    }
    self->endBackgrounds(QStringLiteral("network"), T::backgroundsUnreached);
  };
  // Each task is named before it is awaited: g++ 12 ends a temporary of an awaited expression early.
  auto starting = service.start({6, QString::fromStdString(asked.look.palette), asked.show, asked.title});
  const auto start = co_await std::move(starting);
  if (gone()) co_return lost(Stop::stopped);
  if (!start) co_return lost(start.error());
  const auto id = MediaJob::started(start->ok, start->jobId, start->refusal);
  if (!id) co_return self->endBackgrounds(id.error(), T::backgroundsRefused);

  auto following = MediaJob::follow(*id, QStringLiteral("covers"), service.job, service.clock, stop);
  const auto answer = co_await std::move(following);
  if (gone()) co_return lost(Stop::stopped);
  if (!answer) co_return lost(answer.error());
  // Being done without a single item counts as failed. If the answer names no failure, the reason
  // becomes "failed" and the general text is shown.
  if (answer->state != u"done" || answer->items.empty()) {
    const QString reason = answer->failure.value_or(QStringLiteral("failed"));
    const char* problem = reason == u"provider_unconfigured" ? T::backgroundsUnconfigured
                          : reason == u"timeout"             ? T::backgroundsTooLong
                                                             : T::backgroundsFailed;
    co_return self->endBackgrounds(reason, problem);
  }

  // Each file written durably beneath the package's own folder.
  const auto write = [package = asked.package](const QString& name, const QByteArray& body) {
    // The package is the lambda's own copy, so writing does not need the model. A missing folder
    // or a failed write returns false for that file.
    const auto folder = package.folder();
    if (!folder) return false;
    const auto media = folder->folder("media", true);
    return media && VezuveVor::writeDurably(std::string_view(body.constData(), std::size_t(body.size())), *media,
                                            name.toStdString())
                        .has_value();
  };
  auto downloading = MediaJob::download(answer->items, QStringLiteral("cover-") + *id, write, service.transfer, stop);
  const auto written = co_await std::move(downloading);
  if (gone()) co_return lost(Stop::stopped);
  if (!written) co_return lost(written.error());
  // The download can succeed as a whole and still have kept no file; this must end here, because
  // the code below would otherwise clear the chosen cover with an empty `first`.
  if (written->isEmpty()) co_return self->endBackgrounds(QStringLiteral("download"), T::backgroundsUnsaved);

  // Read after the waits, so notes, titles or a photo changed while the job ran are kept. No
  // suspension follows before the edit, so the copy cannot go stale.
  VezuveVor::Packaging next = self->packaging();
  std::optional<VezuveVor::CoverLook> first;
  for (const QString& path : *written) {
    // Palette and font come from the look that was asked with, even if another cover was chosen
    // meanwhile.
    VezuveVor::CoverLook look{.palette = asked.look.palette, .font = asked.look.font, .artwork = path.toStdString()};
    if (!first) first = look;
    next.covers.push_back(std::move(look));
  }
  // The first written file becomes the cover and the rest are added as choices: four paths add
  // four looks in one edit, with the first of them chosen.
  next.cover = first;
  self->applyPackaging(next, Change::cover);
  Events::coversFinished(std::int64_t(written->size()));
  self->endBackgrounds({}, nullptr);
}

}  // namespace Corvane
