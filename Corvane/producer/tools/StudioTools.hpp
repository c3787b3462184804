#pragma once

#include "ProducerChange.hpp"
#include "StudioSetup.hpp"
#include "ToolArguments.hpp"

#include "Producer/ProducerTool.hpp"
#include "Producer/ProducerToolResult.hpp"
#include "Producer/ProducerTools.hpp"

#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/mix/MixReading.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Release.hpp"
#include "VezuveVor/document/StudioSound.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"
#include "VezuveVor/time/FrameRange.hpp"
#include "VezuveVor/words/ProducerReading.hpp"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Corvane {

class Library;
struct LibrarySummary;
class OpenEpisode;
enum class Change;

// The catalogue of the studio tools one Producer turn may call, and their dispatcher. The panel
// makes one with make() at the start of a turn, sets `made` (and `offer`), and hands `tools()` to
// the turn's brain. Every tool runs on the main thread; `tools()` may be called from any thread.
// Every change a tool makes is one undo step of the open episode, reported once through `made`
// with that step's id. Main thread only, but for tools().
class StudioTools : public std::enable_shared_from_this<StudioTools> {
 public:
  // The sentence a refused call hands back to the brain.
  struct Refusal {
    QString text;
  };

  // The measurements of the sound tools, the studio audio services' unless a test sets others.
  struct Measuring {
    using Voices = std::function<std::expected<
        std::unordered_map<VezuveVor::EntityID, VezuveVor::StudioSound::Recorded>, StudioAudio::ExportError>(
        const VezuveVor::Episode&, const VezuveVor::EpisodePackage&, std::stop_token)>;
    using Mix = std::function<std::expected<StudioAudio::MixReading, StudioAudio::ExportError>(
        const VezuveVor::Episode&, const VezuveVor::EpisodePackage&, const VezuveVor::VoiceActivity&,
        const std::unordered_map<VezuveVor::EntityID, StudioAudio::MadeSound>&, std::stop_token)>;
    Voices voices;
    Mix mix;
    // How often measure_loudness looks whether Studio sound is ready, and how many times.
    std::chrono::milliseconds poll{500};
    int polls = 240;
    static Measuring studio();
  };

  // One voice of the episode: its track and the name the brain knows it by.
  struct Voice {
    VezuveVor::Track track;
    std::string name;
  };

  // A new catalogue for one turn: the open episode (none for the studio-wide conversation), the
  // library, the read_transcript page size (600 for the on-device model, else 2500) and whether
  // the brain reads the web. Released on the main thread, whichever thread lets go last.
  static std::shared_ptr<StudioTools> make(std::shared_ptr<OpenEpisode> episode, Library* library, int words,
                                           bool searches);

  // Set by the panel once made; each starts as doing nothing.
  std::function<void(const ProducerChange&)> made = [](const ProducerChange&) {};
  std::function<void(const QStringList&)> offer = [](const QStringList&) {};
  // The cover reference the person dropped on the Package stage (a local file).
  std::optional<QString> reference;
  // How many earlier episodes the last read_voice of this turn read.
  int voiced = 0;
  Measuring measuring = Measuring::studio();
  // The current time of the release tool, whole seconds since 1970; tests set their own.
  std::function<std::int64_t()> now;

  const std::shared_ptr<OpenEpisode>& episode() const { return episode_; }
  Library* library() const;
  int words() const { return words_; }
  bool searches() const { return searches_; }

  // The tools offered now, in catalogue order.
  QList<Producer::ProducerTool> list() const;
  // The pair handed to a brain: both closures may be called from any thread, move onto the main
  // thread and keep this object alive.
  Producer::ProducerTools tools();
  // Runs one call by name with the argument bytes; never throws. Main thread; both must outlive
  // the call.
  QCoro::Task<Producer::ProducerToolResult> call(const QString& name, const QByteArray& arguments);

  // The edit as one undo step named by the change; how many frames more are cut afterwards.
  // Throws Refusal ("It is already so; nothing changed.") or the episode's EditError.
  static std::int64_t change(OpenEpisode& episode, const VezuveVor::Edit& edit, Change kind);
  // Hands the change just made, with the episode's newest undo step, to `made`.
  void report(const OpenEpisode& episode, ProducerChange::Made made) const;
  // The total length of the document's cuts, in frames.
  static std::int64_t cut(const VezuveVor::Episode& episode);

  // Shared builders of the tool groups.
  static VezuveVor::ProducerReading reading(const OpenEpisode& episode);
  static std::vector<Voice> voices(const VezuveVor::Episode& episode);
  static QString describe(const VezuveVor::StudioSound& sound, const std::vector<Voice>& voices);
  static QString describe(const VezuveVor::Release& release);
  // The "when" of set_release as seconds since 1970 (none for now); throws Refusal.
  static std::optional<std::int64_t> releaseTime(const std::string& when, std::int64_t now);

  // The schema lists.
  static const nlohmann::json& timeProperty();
  static QList<Producer::ProducerTool> reading(int words);
  static const QList<Producer::ProducerTool>& changing();
  static QList<Producer::ProducerTool> publishTools();
  static const Producer::ProducerTool& listEpisodes();
  static QList<Producer::ProducerTool> brandTools();
  static const Producer::ProducerTool& referenceTool();
  static QList<Producer::ProducerTool> packageTools();
  static const QList<Producer::ProducerTool>& clipTools();
  // read_research, read_note, read_plan, write_plan; set_research; offer_ideas.
  static QList<Producer::ProducerTool> researchTools();
  static const Producer::ProducerTool& findingTool();
  static const Producer::ProducerTool& ideasTool();
  static const QList<Producer::ProducerTool>& sceneTools();
  static Producer::ProducerTool voiceTool();
  static const Producer::ProducerTool& scriptTool();
  // The excerpts of read_voice: the opening stretch, of about `words` words, of each package at
  // the addresses in turn that can be read and has words, at most ten. Reads files only, each
  // beneath its package's folder; any thread.
  static std::vector<std::string> heard(const std::vector<std::filesystem::path>& addresses, std::int64_t words);
  // The brand kit text of brand_kit.
  static QString describe(const StudioSetup::Show& show);

  ~StudioTools();

 private:
  StudioTools(std::shared_ptr<OpenEpisode> episode, Library* library, int words, bool searches);

  QCoro::Task<Producer::ProducerToolResult> route(const QString& name, const ToolArguments& arguments);

  // Reading tools.
  Producer::ProducerToolResult overview(const OpenEpisode& episode) const;
  Producer::ProducerToolResult read(const OpenEpisode& episode, const ToolArguments& arguments) const;
  Producer::ProducerToolResult find(const OpenEpisode& episode, const ToolArguments& arguments) const;
  Producer::ProducerToolResult marks(const OpenEpisode& episode, const ToolArguments& arguments) const;
  Producer::ProducerToolResult episodes() const;
  // The current show's episodes, newest first; the whole library's without a current show, none
  // while it is not loaded.
  QList<LibrarySummary> showEpisodes() const;
  // Brand tools, on the show that holds the open episode, else the current show.
  std::optional<Producer::ProducerToolResult> brand(const QString& name, const ToolArguments& arguments);
  std::optional<StudioSetup::Show> brandShow() const;
  // Hands the brand change just made, with the show store's newest brand step, to `made`.
  void reportBrand(ProducerChange::Made made) const;
  // Package tools.
  std::optional<Producer::ProducerToolResult> package(const QString& name, OpenEpisode& episode,
                                                      const ToolArguments& arguments);
  QString packageOverview(const OpenEpisode& episode) const;
  Producer::ProducerToolResult writePackage(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult makeCovers(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult referenceCover() const;
  // The chapters of write_package, on the raw time line, sorted; throws Refusal.
  std::vector<VezuveVor::Chapter> chapters(const OpenEpisode& episode, const ToolArguments& arguments) const;
  // The brand kit's own cover look, of the show that holds the episode (the standard brand without one).
  VezuveVor::CoverLook brandLook() const;
  // Clip tools, over the episode's moments.
  std::optional<Producer::ProducerToolResult> clips(const QString& name, OpenEpisode& episode,
                                                    const ToolArguments& arguments);
  Producer::ProducerToolResult proposeClips(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult listClips(const OpenEpisode& episode) const;
  Producer::ProducerToolResult setClip(OpenEpisode& episode, const ToolArguments& arguments);
  // Research and plan tools; offer_ideas also without an episode.
  QCoro::Task<std::optional<Producer::ProducerToolResult>> research(const QString& name,
                                                                    const std::shared_ptr<OpenEpisode>& episode,
                                                                    const ToolArguments& arguments);
  Producer::ProducerToolResult readResearch(const OpenEpisode& episode) const;
  QCoro::Task<Producer::ProducerToolResult> readNote(const std::shared_ptr<OpenEpisode>& episode,
                                                     const ToolArguments& arguments) const;
  Producer::ProducerToolResult setResearch(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult readPlan(const OpenEpisode& episode) const;
  Producer::ProducerToolResult writePlan(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult offerIdeas(const ToolArguments& arguments) const;
  // Scene tools.
  Producer::ProducerToolResult readScene(const OpenEpisode& episode) const;
  Producer::ProducerToolResult writeScene(OpenEpisode& episode, const ToolArguments& arguments);
  // Voice and script tools; read_voice waits on the earlier packages read off the main thread.
  QCoro::Task<std::optional<Producer::ProducerToolResult>> voice(const QString& name,
                                                                 const std::shared_ptr<OpenEpisode>& episode,
                                                                 const ToolArguments& arguments);
  QCoro::Task<Producer::ProducerToolResult> readVoice(const std::shared_ptr<OpenEpisode>& episode);
  Producer::ProducerToolResult writeScript(OpenEpisode& episode, const ToolArguments& arguments);
  // Release tool.
  std::optional<Producer::ProducerToolResult> publish(const QString& name, OpenEpisode& episode,
                                                      const ToolArguments& arguments, std::int64_t time);
  // Editing tools.
  Producer::ProducerToolResult removeMarks(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult cutRange(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult rename(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult undo(OpenEpisode& episode);
  // Sound tools.
  Producer::ProducerToolResult setStudioSound(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult setProcessor(OpenEpisode& episode, const ToolArguments& arguments);
  Producer::ProducerToolResult setTarget(OpenEpisode& episode, const ToolArguments& arguments);
  QCoro::Task<Producer::ProducerToolResult> tune(const std::shared_ptr<OpenEpisode>& episode);
  QCoro::Task<Producer::ProducerToolResult> measure(const std::shared_ptr<OpenEpisode>& episode);
  static void sound(OpenEpisode& episode, const std::function<void(VezuveVor::StudioSound&)>& edit);

  // The episode's reading as it is now, with its cleanup marks when `marks` is set: the last one
  // made again only when the document or its transcripts have changed since.
  std::shared_ptr<const VezuveVor::ProducerReading> readingNow(const OpenEpisode& episode, bool marks) const;
  struct Reading {
    std::shared_ptr<const VezuveVor::Episode> document;  // held, so that its address names it alone
    std::int64_t transcripts = 0;
    bool marks = false;
    VezuveVor::VoiceActivity activity;  // what the marks' pauses were checked against
    std::shared_ptr<const VezuveVor::ProducerReading> reading;
  };
  mutable std::optional<Reading> reading_;

  std::shared_ptr<OpenEpisode> episode_;
  QPointer<Library> library_;
  int words_;
  bool searches_;
};

}  // namespace Corvane
