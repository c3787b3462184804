/*
 * Carries a brain's tool calls onto the main thread, finds the tool by name and turns whatever
 * happens into a result. The closures from tools() hop threads through onMain() and then enter
 * list() or call(). call() decodes the arguments, awaits route() and turns what route() throws
 * into error results, so a tool refuses simply by throwing. route() asks the tool groups in turn,
 * and an empty optional passes the name on to the next. Editing tools use change() first and
 * report() after it, because report() reads the newest undo step.
 */
#include "StudioTools.hpp"

#include "Change.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "StudioToolsTexts.hpp"

#include "Producer/Promise.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <ctime>
#include <exception>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
namespace Texts = StudioToolsTexts;

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

ProducerToolResult failed(QString why) { return ProducerToolResult(std::move(why), true); }

QObject* mainContext() { return QCoreApplication::instance(); }

// Also false when there is no application object, so the releaser in make() tests mainContext()
// separately before it posts anything.
bool onMainThread() { return mainContext() && QThread::currentThread() == mainContext()->thread(); }

// Runs the work on the main thread and answers there; the awaiting coroutine resumes on its own
// thread. (g++ 12 destroys temporaries made inside an awaited expression twice: callers name the
// work, and it is taken by reference.)
template <class T, class Work>
QCoro::Task<T> onMain(const Work& work) {
  Producer::Promise<T> done;
  const auto run = [work, done]() {
    // The inner lambda captures nothing: work and promise are parameters, so they are copied into
    // its coroutine frame and outlast the queued functor, which is gone once invoked. As captures
    // they would dangle after the first suspension.
    [](Work copy, Producer::Promise<T> promise) -> QCoro::Task<> { promise.set(co_await copy()); }(work, done);
  };
  // Queued even when the caller is already on the main thread, so the work starts from the event
  // loop and not inside the caller's stack.
  QMetaObject::invokeMethod(mainContext(), run, Qt::QueuedConnection);
  co_return co_await done.wait();
}

// The case name of an edit error, as the brain reads it; a broken rule carries its text as a
// quoted string literal.
QString errorText(const VezuveVor::EditError& error) {
  using Kind = VezuveVor::EditError::Kind;
  switch (error.kind) {
    case Kind::nothingChanged:
      return QStringLiteral("nothingChanged");
    case Kind::missing:
      return QStringLiteral("missing");
    case Kind::outOfRange:
      return QStringLiteral("outOfRange");
    case Kind::trackKindChanged:
      return QStringLiteral("trackKindChanged");
    case Kind::breaksRule:
      break;
  }
  // A text of say "hi" comes out as breaksRule("say \"hi\""). Going byte by byte is sound for
  // UTF-8, since a quote, backslash or newline byte never occurs inside a multibyte character.
  std::string literal = "\"";
  for (const char c : error.text) {
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (c == '\n') {
      literal += "\\n";
    } else {
      literal += c;
    }
  }
  literal += '"';
  return QStringLiteral("breaksRule(") + QString::fromStdString(literal) + QStringLiteral(")");
}

}  // namespace

StudioTools::Measuring StudioTools::Measuring::studio() {
  // Only the two measurements are filled in; the polling keeps its defaults, 240 looks 500 ms
  // apart, or about two minutes.
  Measuring measuring;
  measuring.voices = [](const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package,
                        std::stop_token stop) { return StudioAudio::measureVoices(episode, package, std::move(stop)); };
  measuring.mix = [](const VezuveVor::Episode& episode, const VezuveVor::EpisodePackage& package,
                     const VezuveVor::VoiceActivity& activity,
                     const std::unordered_map<VezuveVor::EntityID, StudioAudio::MadeSound>& made,
                     std::stop_token stop) {
    return StudioAudio::measureMix(episode, package, activity, made, std::move(stop));
  };
  return measuring;
}

// The clock is set here because route() calls now() without testing it, and an empty std::function
// would throw.
StudioTools::StudioTools(std::shared_ptr<OpenEpisode> episode, Library* library, int words, bool searches)
    : now([] { return std::int64_t(std::time(nullptr)); }),
      episode_(std::move(episode)),
      library_(library),
      words_(words),
      searches_(searches) {}

StudioTools::~StudioTools() = default;

// Null once the library has been destroyed, because the QPointer clears itself.
Library* StudioTools::library() const { return library_.data(); }

// tools() and call() use shared_from_this(), which throws unless a shared_ptr already owns the
// object; the private constructor steers outside code through here.
std::shared_ptr<StudioTools> StudioTools::make(std::shared_ptr<OpenEpisode> episode, Library* library, int words,
                                               bool searches) {
  // The last holder may be a brain's thread; the object and its episode go on the main thread.
  const auto release = [](StudioTools* tools) {
    // Without an application object there is no event loop to post to, so the delete happens on
    // the spot.
    if (onMainThread() || !mainContext())
      delete tools;
    else
      QMetaObject::invokeMethod(mainContext(), [tools] { delete tools; }, Qt::QueuedConnection);
  };
  return std::shared_ptr<StudioTools>(new StudioTools(std::move(episode), library, words, searches), release);
}

QList<ProducerTool> StudioTools::list() const {
  QList<ProducerTool> offered;
  // These are the tools route() can answer before it needs an episode; the two have to be kept in
  // step.
  if (!episode_) {
    offered << listEpisodes();
    offered << brandTools();
    offered << ideasTool();
    return offered;
  }
  offered << reading(words_);
  offered << changing();
  offered << researchTools();
  if (searches_) offered << findingTool();
  if (searches_) offered << voiceTool();
  offered << scriptTool();
  offered << packageTools();
  // Looked at on each listing, so the tool appears as soon as a reference is set.
  if (reference) offered << referenceTool();
  offered << clipTools();
  offered << sceneTools();
  offered << publishTools();
  offered << brandTools();
  offered << ideasTool();
  return offered;
}

Producer::ProducerTools StudioTools::tools() {
  // Both closures hold this pointer, so the catalogue lives as long as the brain keeps either of
  // them.
  const std::shared_ptr<StudioTools> self = shared_from_this();
  return Producer::ProducerTools(
      [self]() -> QCoro::Task<QList<ProducerTool>> {
        const std::function<QCoro::Task<QList<ProducerTool>>()> listing =
            [self]() -> QCoro::Task<QList<ProducerTool>> { co_return self->list(); };
        co_return co_await onMain<QList<ProducerTool>>(listing);
      },
      [self](QString name, QByteArray arguments) -> QCoro::Task<ProducerToolResult> {
        // Name and bytes are captured by value because call() takes references that must stay
        // valid across its suspensions; the copy held by onMain() keeps them until the call ends.
        const std::function<QCoro::Task<ProducerToolResult>()> calling =
            [self, name, arguments]() -> QCoro::Task<ProducerToolResult> {
          co_return co_await self->call(name, arguments);
        };
        co_return co_await onMain<ProducerToolResult>(calling);
      });
}

QCoro::Task<ProducerToolResult> StudioTools::call(const QString& name, const QByteArray& arguments) {
  const ToolArguments given = ToolArguments::decode(arguments);
  // Keeps the catalogue alive across the waiting tools.
  const auto self = shared_from_this();
  try {
    // Awaited inside the try, so that an exception thrown after a tool has suspended still reaches
    // these handlers. Refusal does not derive from std::exception and needs its own.
    co_return co_await route(name, given);
  } catch (const Refusal& refusal) {
    co_return failed(refusal.text);
  } catch (const VezuveVor::EditError& error) {
    co_return failed(text(Texts::editRefused).arg(errorText(error)));
  } catch (const std::exception& error) {
    co_return failed(text(Texts::itFailed).arg(QString::fromUtf8(error.what())));
  }
}

QCoro::Task<ProducerToolResult> StudioTools::route(const QString& name, const ToolArguments& arguments) {
  if (auto branded = brand(name, arguments)) co_return std::move(*branded);
  if (name == QLatin1String("offer_ideas")) co_return offerIdeas(arguments);
  if (!episode_) {
    if (name == QLatin1String("list_episodes")) co_return episodes();
    co_return failed(text(Texts::noEpisode));
  }
  // The episode stays with the call while a waiting tool waits.
  const std::shared_ptr<OpenEpisode> open = episode_;
  // A brain can name a tool that list() left out, so these two are refused here, before the groups
  // below see the name.
  if (!searches_) {
    if (name == QLatin1String("set_research")) co_return failed(text(Texts::researchNeedsWeb));
    if (name == QLatin1String("read_voice")) co_return failed(text(Texts::voiceNeedsWeb));
  }
  std::optional<ProducerToolResult> researched = co_await research(name, open, arguments);
  if (researched) co_return std::move(*researched);
  if (auto voicing = co_await voice(name, open, arguments)) co_return std::move(*voicing);
  if (auto packaged = package(name, *open, arguments)) co_return std::move(*packaged);
  if (auto clipped = clips(name, *open, arguments)) co_return std::move(*clipped);
  if (name == QLatin1String("read_scene")) co_return readScene(*open);
  if (name == QLatin1String("write_scene")) co_return writeScene(*open, arguments);
  // The clock is read for every name that gets this far, whether or not publish() takes it.
  if (auto published = publish(name, *open, arguments, now())) co_return std::move(*published);

  if (name == QLatin1String("episode_overview")) co_return overview(*open);
  if (name == QLatin1String("read_transcript")) co_return read(*open, arguments);
  if (name == QLatin1String("find_text")) co_return find(*open, arguments);
  if (name == QLatin1String("list_marks")) co_return marks(*open, arguments);
  if (name == QLatin1String("remove_marks")) co_return removeMarks(*open, arguments);
  if (name == QLatin1String("cut_range")) co_return cutRange(*open, arguments);
  if (name == QLatin1String("set_studio_sound")) co_return setStudioSound(*open, arguments);
  if (name == QLatin1String("set_processor")) co_return setProcessor(*open, arguments);
  if (name == QLatin1String("set_loudness_target")) co_return setTarget(*open, arguments);
  // tune() and measure() are coroutines and take the shared pointer itself; the plain tools around
  // them finish without suspending, so a reference is enough.
  if (name == QLatin1String("tune_studio_sound")) co_return co_await tune(open);
  if (name == QLatin1String("measure_loudness")) co_return co_await measure(open);
  if (name == QLatin1String("rename_episode")) co_return rename(*open, arguments);
  if (name == QLatin1String("undo_last_change")) co_return undo(*open);
  co_return failed(text(Texts::noTool).arg(name));
}

std::int64_t StudioTools::change(OpenEpisode& episode, const VezuveVor::Edit& edit, Change kind) {
  // Taken before apply() alters the episode. With 150 frames cut before and 190 after, the answer
  // is 40; an edit that restores material gives a negative number.
  const std::int64_t before = cut(episode.episode());
  const auto applied = episode.apply(edit, kind);
  if (!applied) {
    // Split off so the brain reads a plain sentence instead of a case name. Either throw also
    // skips the caller's report().
    if (applied.error().kind == VezuveVor::EditError::Kind::nothingChanged) throw Refusal{text(Texts::alreadySo)};
    throw applied.error();
  }
  return cut(episode.episode()) - before;
}

void StudioTools::report(const OpenEpisode& episode, ProducerChange::Made made) const {
  // Call this straight after change(): another edit in between would put its own step id on this
  // change. With no undo step nothing is reported.
  const auto step = episode.history().undoStep();
  if (!step) return;
  // The parameter hides the member of the same name, hence this->; the test covers a callback that
  // was set to empty.
  if (this->made) this->made(ProducerChange{std::move(made), *step});
}

std::int64_t StudioTools::cut(const VezuveVor::Episode& episode) {
  std::int64_t total = 0;
  // A cut from 100 to 250 counts 150 frames. Overlapping cuts would be counted twice, and no cuts
  // give 0.
  for (const VezuveVor::Cut& c : episode.cuts) total += c.end - c.start;
  return total;
}

}  // namespace Corvane
