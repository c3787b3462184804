#pragma once
// One conversation: a work folder, a chain of models, the record file, and the turn loop.
#include "protocol/Error.hpp"
#include "protocol/HelperRun.hpp"
#include "engine/Ostrel.hpp"
#include "engine/Reply.hpp"
#include "engine/SessionOptions.hpp"
#include "protocol/StopFlag.hpp"
#include "protocol/Target.hpp"
#include "protocol/Host.hpp"
#include "record/Record.hpp"
#include "tools/ToolSpec.hpp"
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::engine {

class Session {
 public:
  // Opens a new session and writes its first record line.
  static std::expected<Session, Error> open(const Ostrel& engine, SessionOptions options, event::SharedHost host);
  // Rebuilds a kept session from its record file.
  static std::expected<Session, Error> resume(const Ostrel& engine, std::string_view id,
                                              std::vector<tools::ToolSpec> tools, event::SharedHost host);

  // Runs one message through the chain (or the given model only).
  std::expected<Reply, Error> send(std::string_view text, const std::optional<std::string>& model);

  // Records a switch to the chain's entry index and tells the application.
  std::expected<void, Error> moveOn(std::uint64_t index, const Target& from, const Target& to);

  const std::string& id() const { return record_.head.id; }
  const record::Record& record() const { return record_; }
  std::uint64_t at() const { return at_; }
  const std::vector<Target>& chain() const { return chain_; }
  const StopFlag& stop() const { return stop_; }
  // The chain entry now in use, capped at the last; empty text for an empty chain.
  std::string currentModel() const;

 private:
  Session(Ostrel engine) : engine_(std::move(engine)) {}
  SharedHelperRunner helperRunner(const Target& own) const;

  record::Record record_;
  std::uint64_t at_ = 0;
  std::vector<Target> chain_;
  std::vector<Target> helpers_;
  Ostrel engine_;
  event::SharedHost host_;
  std::shared_ptr<const std::vector<tools::ToolSpec>> tools_;
  StopFlag stop_ = makeStopFlag();
  std::shared_ptr<std::atomic<std::uint64_t>> helperCount_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace ostrel::engine
