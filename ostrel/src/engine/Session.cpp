/*
 * Runs a conversation over a chain of models and keeps it in a record file. A new session is
 * checked and written by open, a kept one is rebuilt by resume, and both leave the same fields
 * filled for send. For one message, send walks the chain from at_, hands each provider the turns
 * it has not seen, and stores the result; a provider that is not ready or hits its limit passes
 * the message on through moveOn. New turns, native ids and positions go to the file before memory.
 * Helpers run nested turns from the toolbox and add no turns of their own to the record.
 */
#include "engine/Session.hpp"

#include "bridge/ToolServer.hpp"
#include "engine/Instructions.hpp"
#include "engine/Texts.hpp"
#include "protocol/Quiet.hpp"
#include "record/Handover.hpp"
#include "tools/mod/Toolbox.hpp"
#include "util/Json.hpp"
#include "util/Text.hpp"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace ostrel::engine {

namespace fs = std::filesystem;

namespace {

const char* const engineTools[] = {"read", "list", "search", "edit", "write", "shell", "helper"};

// Accepts ASCII letters, digits, '-' and '_', and refuses the engine's own names so that an
// application tool can't share one. The comparison is exact: "read" is refused, "Read" passes, "my
// tool" fails on its space.
bool validToolName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  for (const char* own : engineTools)
    if (name == own) return false;
  return true;
}

// The provider's own detail wins; without one, a provider named "x" gives "x is not ready".
std::string reasonNotReady(const providers::ProviderStatus& status, const std::string& provider) {
  return status.detail ? *status.detail : provider + texts::notReady;
}

// Called anew for each turn, so the tools that send reads from used() belong to that turn alone.
// Folder, network and confirm come from the head, which keeps them in force after a resume.
std::shared_ptr<tools::Toolbox> makeToolbox(const Ostrel& engine, const record::Head& head,
                                            const event::SharedHost& host, const StopFlag& stop,
                                            const std::shared_ptr<const std::vector<tools::ToolSpec>>& appTools,
                                            SharedHelperRunner runner) {
  auto env = engine.environment();
  auto policy = sandbox::Policy::forSession(head.folder, *env, engine.dataDir(), head.network,
                                            bridge::socketBase(std::getenv("XDG_RUNTIME_DIR")));
  return std::make_shared<tools::Toolbox>(std::move(policy), engine.sandbox(), host, stop, env, appTools,
                                          std::make_shared<std::atomic<std::uint64_t>>(0), std::move(runner),
                                          head.confirm, std::nullopt);
}

}  // namespace

// Each option is checked before anything is written, so a refused one leaves no record file
// behind. The head stores targets as text, which resume parses again.
std::expected<Session, Error> Session::open(const Ostrel& engine, SessionOptions options, event::SharedHost host) {
  // 1. The folder, canonical and a directory.
  std::error_code ec;
  fs::path folder;
  // The canonical path is absolute and free of links, so the stored folder doesn't depend on the
  // engine's current directory. An empty folder skips this call and leaves ec clear, which is why
  // it is tested by itself below.
  if (!options.folder.empty()) folder = fs::canonical(options.folder, ec);
  if (options.folder.empty() || ec || !fs::is_directory(folder))
    return std::unexpected(Error::message(options.folder + texts::notAFolder));

  // 2. The first model: given, or the first ready subscription.
  std::vector<Target> chain;
  if (options.model) {
    auto target = Target::parse(*options.model);
    if (!target) return std::unexpected(target.error());
    chain.push_back(std::move(*target));
  } else {
    // Takes the first provider that is both ready and a subscription, with no model named. A ready
    // provider without a subscription is passed over here and runs only when named.
    for (const auto& provider : engine.list()) {
      auto status = engine.status(*provider);
      if (status.ready && status.subscription) {
        chain.push_back(Target{provider->name(), std::nullopt});
        break;
      }
    }
    if (chain.empty()) {
      std::string details;
      for (const auto& status : engine.providers()) {
        if (!status.subscription || !status.detail) continue;
        if (!details.empty()) details += ' ';
        details += *status.detail;
      }
      return std::unexpected(Error::message(texts::noSubscription + details + texts::noSubscriptionEnd));
    }
  }
  // 3. Fallbacks, 4. their providers.
  for (const auto& text : options.fallback) {
    auto target = Target::parse(text);
    if (!target) return std::unexpected(target.error());
    chain.push_back(std::move(*target));
  }
  // Only the provider's existence is checked here. Readiness can change, so send asks for it right
  // before each turn.
  for (const auto& target : chain)
    if (auto provider = engine.provider(target.provider); !provider) return std::unexpected(provider.error());
  // 5. Helpers.
  std::vector<Target> helpers;
  for (const auto& text : options.helpers) {
    auto target = Target::parse(text);
    if (!target) return std::unexpected(target.error());
    if (auto provider = engine.provider(target->provider); !provider) return std::unexpected(provider.error());
    helpers.push_back(std::move(*target));
  }
  // 6. The application's tools.
  for (const auto& spec : options.tools)
    if (!validToolName(spec.name))
      return std::unexpected(Error::message(util::quoted(spec.name) + texts::toolNameRefused));

  // 7. Identity and head.
  Session session(engine);
  record::Head& head = session.record_.head;
  head.id = util::uuid();
  head.folder = folder.string();
  for (const auto& target : chain) head.chain.push_back(target.id());
  for (const auto& target : helpers) head.helpers.push_back(target.id());
  head.confirm = options.confirm;
  head.network = options.network;
  // Blank instructions are kept as none.
  if (options.instructions && !util::blank(*options.instructions)) head.instructions = options.instructions;
  head.created = engine.clock().unixSeconds();

  // 8. The record file and its first line.
  auto path = record::Record::file(engine.dataDir(), head.id);
  if (!path) return std::unexpected(path.error());
  fs::create_directories(path->parent_path(), ec);
  if (ec) return std::unexpected(Error::io(ec));
  // The head has to be the first thing in the file: resume refuses a record without one.
  if (auto added = record::Record::add(*path, head); !added) return std::unexpected(added.error());

  session.record_.path = *path;
  session.chain_ = std::move(chain);
  session.helpers_ = std::move(helpers);
  session.host_ = std::move(host);
  session.tools_ = std::make_shared<const std::vector<tools::ToolSpec>>(std::move(options.tools));
  return session;
}

// The host and the tools are not in the record, so the caller passes them again; folder, chain,
// helpers and settings come from the stored head. The file is left untouched until the head, the
// folder and each target have been accepted.
std::expected<Session, Error> Session::resume(const Ostrel& engine, std::string_view id,
                                              std::vector<tools::ToolSpec> tools, event::SharedHost host) {
  auto path = record::Record::file(engine.dataDir(), id);
  if (!path) return std::unexpected(path.error());
  std::ifstream file(*path, std::ios::binary);
  std::ostringstream content;
  // An empty file sets the fail bit on content, not on file, so it passes the next check as empty
  // text.
  if (file) content << file.rdbuf();
  if (!file || file.bad()) return std::unexpected(Error::message("no session " + std::string(id) + " is kept here"));
  std::string text = content.str();
  auto folded = record::fold(text);
  if (!folded.head) return std::unexpected(Error::message("session " + std::string(id) + " has no beginning"));
  std::error_code ec;
  if (!fs::is_directory(folded.head->folder, ec))
    return std::unexpected(Error::message("the session's folder " + folded.head->folder + " is no longer there"));
  std::vector<Target> chain, helpers;
  for (const auto& entry : folded.head->chain) {
    auto target = Target::parse(entry);
    if (!target) return std::unexpected(target.error());
    chain.push_back(std::move(*target));
  }
  for (const auto& entry : folded.head->helpers) {
    auto target = Target::parse(entry);
    if (!target) return std::unexpected(target.error());
    helpers.push_back(std::move(*target));
  }
  // A line left half written by a crash is ended, so the next line starts on a line of its own.
  if (!text.empty() && text.back() != '\n') (void)record::Record::repair(*path);

  Session session(engine);
  session.record_.path = *path;
  session.record_.head = std::move(*folded.head);
  session.record_.turns = std::move(folded.turns);
  session.record_.native = std::move(folded.native);
  session.at_ = folded.at;
  session.chain_ = std::move(chain);
  session.helpers_ = std::move(helpers);
  session.host_ = std::move(host);
  session.tools_ = std::make_shared<const std::vector<tools::ToolSpec>>(std::move(tools));
  return session;
}

// An index past the end counts as the last entry: at_ 5 in a chain of 3 gives entry 2. The empty
// check comes first because size() - 1 would wrap around.
std::string Session::currentModel() const {
  if (chain_.empty()) return "";
  return chain_[std::min<std::uint64_t>(at_, chain_.size() - 1)].id();
}

// The line is written first, so a failed write leaves at_ as it was and the application hears of
// no switch. The index is not checked against the chain; send passes i + 1 only when that entry
// exists.
std::expected<void, Error> Session::moveOn(std::uint64_t index, const Target& from, const Target& to) {
  if (auto added = record::Record::add(record_.path, record::AtLine{index}); !added)
    return std::unexpected(added.error());
  at_ = index;
  host_->event(event::Event::switched(from.id(), to.id()));
  return {};
}

// A given model replaces the chain for this message: there is no fallback and at_ stays where it
// is. A provider's failing turn comes back as a Reply marked failed; an Error means that the
// message could not be prepared, run anywhere or recorded.
std::expected<Reply, Error> Session::send(std::string_view text, const std::optional<std::string>& model) {
  std::string asked = util::trim(text);
  if (asked.empty()) return std::unexpected(Error::message(texts::messageNeedsWords));
  std::optional<Target> given;
  if (model) {
    auto target = Target::parse(*model);
    if (!target) return std::unexpected(target.error());
    if (auto provider = engine_.provider(target->provider); !provider) return std::unexpected(provider.error());
    given = std::move(*target);
  }
  if (!given && chain_.empty()) return std::unexpected(Error::message("the session names no model to run"));
  // The flag is shared with the toolboxes and with holders of stop(), so a stop meant for an
  // earlier message would otherwise end this one too.
  stop_->store(false);

  // The chain can be empty here only when a model was given, and then size() - 1 is not evaluated.
  std::uint64_t i = given ? 0 : std::min<std::uint64_t>(at_, chain_.size() - 1);
  bool continues = false;
  Reply reply;
  event::SharedHost host = host_;
  event::Emit emit = [host](event::Event e) { host->event(std::move(e)); };

  while (true) {
    const Target target = given ? *given : chain_[i];
    std::optional<Target> next;
    // Stays empty for the last entry and for a given model, which is how the steps below know that
    // there is nowhere to go.
    if (!given && i + 1 < chain_.size()) next = chain_[i + 1];

    auto provider = engine_.provider(target.provider);
    if (!provider) return std::unexpected(provider.error());
    auto status = engine_.status(**provider);
    // No turn is recorded for a provider that is not ready. With a next entry the reason becomes a
    // notice; without one it is the error.
    if (!status.ready) {
      std::string reason = reasonNotReady(status, target.provider);
      if (!next) return std::unexpected(Error::message(reason));
      emit(event::Event::notice(reason));
      if (auto moved = moveOn(i + 1, target, *next); !moved) return std::unexpected(moved.error());
      ++i;
      continue;
    }

    auto notes = instructions(record_.head.instructions, record_.head.folder, emit);
    auto toolbox = makeToolbox(engine_, record_.head, host_, stop_, tools_, helperRunner(target));

    std::optional<record::Native> native;
    if (auto it = record_.native.find(target.provider); it != record_.native.end()) native = it->second;
    // The last turn that the provider's own conversation already holds. With turns 1 to 5 and
    // through 3, turns 4 and 5 are handed over; without a native entry through is 0 and all five
    // are. A turn cut short by a limit earlier in this loop is in the list as well, so the next
    // model learns of it.
    std::uint32_t through = native ? native->through : 0;
    std::vector<record::Turn> unseen;
    for (const auto& turn : record_.turns)
      if (turn.n > through) unseen.push_back(turn);
    auto catchUp = record::handover(unseen, !native.has_value());

    std::uint64_t started = engine_.clock().unixSeconds();
    auto begin = engine_.clock().now();
    emit(event::Event::started(target.provider, target.model.value_or("default")));

    providers::TurnInput input;
    input.catchUp = std::move(catchUp);
    input.text = asked;
    // A pointer to the live list: the list must not grow while the turn runs, so the new turn is
    // appended only afterwards.
    input.turns = &record_.turns;
    input.toolbox = toolbox;
    input.emit = emit;
    input.model = target.model;
    input.instructions = std::move(notes);
    if (native) input.native = native->id;
    // True once an earlier entry has hit its limit on this same message.
    input.continues = continues;
    input.helper = false;

    providers::TurnOutput output;
    // An error is turned into a failed turn with the error as its text, so it is recorded and
    // returned like any other.
    if (auto result = (*provider)->turn(input)) {
      output = std::move(*result);
    } else {
      output.text = result.error().text();
      output.failed = true;
    }

    record::Turn turn;
    // Numbering starts at 1, which lets a through of 0 mean that nothing has been seen.
    turn.n = record_.turns.empty() ? 1 : record_.turns.back().n + 1;
    turn.asked = asked;
    turn.provider = target.provider;
    // The model the provider reports comes first, then the one asked for, then the word "default".
    turn.model = output.model ? *output.model : target.model.value_or("default");
    turn.text = output.text;
    turn.tools = toolbox->used();
    turn.failed = output.failed;
    turn.stopped = output.stopped;
    turn.limit = output.limit;
    turn.usage = output.usage;
    turn.continues = continues;
    turn.started = started;
    auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(engine_.clock().now() - begin).count();
    // Whole seconds, cut off and held within 32 bits: 59.9 s is stored as 59, a clock that went
    // back gives 0.
    turn.seconds = elapsed <= 0 ? 0 : elapsed > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(elapsed);
    toolbox.reset();

    if (auto added = record::Record::add(record_.path, turn); !added) return std::unexpected(added.error());
    record_.turns.push_back(turn);
    // The new id covers everything up to this turn, so after turn 4 the provider's next catch-up
    // starts at 5. If a provider that had an id returns none, the old one is forgotten and its
    // next turn in this session gets the whole history.
    if (output.native) {
      if (auto added = record::Record::add(record_.path, record::NativeLine{target.provider, *output.native, turn.n});
          !added)
        return std::unexpected(added.error());
      record_.native[target.provider] = record::Native{*output.native, turn.n};
    } else if (native) {
      record_.native.erase(target.provider);
    }
    reply.turns.push_back(turn);

    // Only a limit sends the message on. A finished or plainly failed turn ends the loop, and so
    // does a stop, even when another entry is left.
    if (!turn.limit) break;
    emit(event::Event::limit(turn.provider, turn.model, turn.limit->resetsAt, turn.limit->message));
    if (!next || turn.stopped) break;
    if (auto moved = moveOn(i + 1, target, *next); !moved) return std::unexpected(moved.error());
    continues = true;
    ++i;
  }

  // There is at least one turn here, since each break comes after the push.
  const auto& last = reply.turns.back();
  reply.text = last.text;
  reply.provider = last.provider;
  reply.model = last.model;
  reply.failed = last.failed;
  reply.stopped = last.stopped;
  reply.limit = last.limit;
  return reply;
}

// The runner captures copies and shared pointers, not the session itself. Without configured
// helpers the turn's own model is the single candidate.
SharedHelperRunner Session::helperRunner(const Target& own) const {
  std::vector<Target> candidates = helpers_.empty() ? std::vector<Target>{own} : helpers_;
  auto lock = std::make_shared<std::mutex>();
  Ostrel engine = engine_;
  event::SharedHost host = host_;
  auto count = helperCount_;
  std::optional<std::string> sessionNotes = record_.head.instructions;
  fs::path folder = record_.head.folder;

  return std::make_shared<HelperRunner>([=](const std::string& task, const tools::Toolbox& caller) -> HelperRun {
    // Held for the whole run, so helpers started through one runner go one after another.
    std::lock_guard hold(*lock);
    // The counter is shared by all runners of the session: after two helpers in one turn, the next
    // turn's first is helper-3. Candidates tried for the same task share the id.
    std::string id = "helper-" + std::to_string(count->fetch_add(1) + 1);
    // Events from inside the helper's turn are dropped; the application hears only of its start
    // and its end.
    event::Emit quiet = [](event::Event) {};
    std::optional<std::pair<std::string, std::string>> last;  // model text, reason
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const Target& candidate = candidates[k];
      std::string modelText = candidate.id();
      auto provider = engine.provider(candidate.provider);
      if (!provider) {
        last = {modelText, provider.error().text()};
        continue;
      }
      auto status = engine.status(**provider);
      if (!status.ready) {
        last = {modelText, reasonNotReady(status, candidate.provider)};
        continue;
      }
      host->event(event::Event::helper(id, modelText, task));
      auto notes = instructions(sessionNotes, folder, quiet);
      auto toolbox = caller.derive(id);

      providers::TurnInput input;
      // A helper starts without history. The list is static because input holds only a pointer to
      // it.
      static const std::vector<record::Turn> none;
      input.text = task;
      input.turns = &none;
      input.toolbox = toolbox;
      input.emit = quiet;
      input.model = candidate.model;
      input.instructions = std::move(notes);
      input.helper = true;

      std::string report;
      bool failed = false;
      bool final = true;
      if (auto result = (*provider)->turn(input)) {
        report = result->text;
        failed = result->failed;
        // A limit moves on only while a candidate is left. With two candidates, a limit at k = 0
        // tries the second, and one at k = 1 is returned as the result. Other failures are final
        // at once.
        final = !(result->limit && k + 1 < candidates.size());
      } else {
        report = result.error().text();
        failed = true;
      }
      host->event(event::Event::helperDone(id, report, failed));
      if (final) {
        HelperRun run;
        // The calling model gets a sentence even when the helper wrote nothing.
        run.output.text = util::blank(report) ? std::string(texts::helperNoReport) : report;
        run.output.failed = failed;
        run.model = modelText;
        return run;
      }
      last = {modelText, report};
    }
    HelperRun run;
    run.output.failed = true;
    if (last) {
      run.output.text = "No helper could run: " + last->second + " Do the task yourself.";
      run.model = last->first;
    } else {
      run.output.text = "No helper could run: No helper could run. Do the task yourself.";
      run.model = "none";
    }
    return run;
  });
}

}  // namespace ostrel::engine
