/*
 * Stands in for the network side of a realtime socket and records what passes through it. The
 * function from connector() makes a Connection for each request; a frame sent on it is stored,
 * parsed and given to `respond`, and the replies are queued on the stream that next() reads.
 * Closing or dropping a connection puts a default Incoming on that same stream. RecordingFrames
 * separately keeps the reports it gets as a frame sink. Connections refer back to their
 * FakeRealtime, which must outlive their use.
 */
#pragma once

#include "Tandry/Realtime/RealtimeConnection.hpp"
#include "Tandry/Realtime/RealtimeFrameSink.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandry::Testing {

// An in-memory realtime server for tests on virtual time: every connection the socket makes is
// kept with the texts sent on it; `respond` answers each sent frame (by default: joins, heartbeats,
// leaves and token frames accepted, pushes echoed), and the test pushes frames or ends connections.
class FakeRealtime {
 public:
  class Connection final : public RealtimeConnection {
   public:
    Connection(FakeRealtime& server, RealtimeRequest made) : request(std::move(made)), server_(server) {
      auto [messages, intake] = Runtime::AsyncStream<Incoming>::make();
      messages_.emplace(std::move(messages));
      intake_.emplace(intake);
      auto [gate, opener] = Runtime::AsyncStream<std::optional<std::string>>::make();
      gate_.emplace(std::move(gate));
      opener_.emplace(opener);
    }
    Runtime::Task<std::expected<void, std::string>> open() override {
      if (server_.openFailure) co_return std::unexpected(*server_.openFailure);
      if (server_.openHangs) {
        // The gate has three outcomes: accept() yields an empty optional, so opening goes on;
        // close() yields the text "closed", which becomes the error; a stream that has ended gives
        // no item and is reported as "closed" too.
        auto outcome = co_await gate_->next();
        if (!outcome || *outcome) co_return std::unexpected(outcome ? **outcome : std::string("closed"));
      }
      // Catches a connection closed or dropped before open() ran, or dropped while it waited at
      // the gate.
      if (closed_) co_return std::unexpected(std::string("closed"));
      opened = true;
      co_return std::expected<void, std::string>{};
    }
    Runtime::Task<Incoming> next() override {
      auto item = co_await messages_->next();
      co_return item ? *item : Incoming{};
    }
    void send(std::string text) override {
      if (closed_) return;
      sent.push_back(text);
      // The text is stored first, so a responder that looks at `sent` or frames() finds the frame
      // it is answering. Parsing throws if the text is not JSON.
      if (server_.respond)
        for (auto& reply : server_.respond(*this, nlohmann::json::parse(text))) deliver(reply.dump());
    }
    void close(int code) override {
      if (closed_) return;
      closed_ = true;
      closedWith = code;
      // Releases an open() still waiting at the gate; the Incoming on the next line does the same
      // for a waiting next().
      opener_->yield(std::string("closed"));
      intake_->yield(Incoming{});
    }
    int closeCode() const override { return closedWith; }

    // The server's side.
    void deliver(std::string text) { intake_->yield(Incoming{Incoming::Kind::text, std::move(text)}); }
    void deliver(const nlohmann::json& frame) { deliver(frame.dump()); }
    // Ends the connection from the server's side with its own close code. Only the message stream
    // is told; an open() held at the gate still needs accept(), after which it fails as closed.
    void drop(int code = 0) {
      closedWith = code;
      closed_ = true;
      intake_->yield(Incoming{});
    }
    void accept() { opener_->yield(std::nullopt); }
    bool isClosed() const { return closed_; }
    // Sent frames, parsed.
    std::vector<nlohmann::json> frames() const {
      std::vector<nlohmann::json> parsed;
      for (auto& text : sent) parsed.push_back(nlohmann::json::parse(text));
      return parsed;
    }
    std::vector<nlohmann::json> framesOf(const std::string& event) const {
      std::vector<nlohmann::json> found;
      for (auto& frame : frames())
        if (frame[3] == event) found.push_back(frame);
      return found;
    }

    RealtimeRequest request;
    std::vector<std::string> sent;
    int closedWith = 0;
    bool opened = false;

   private:
    FakeRealtime& server_;
    bool closed_ = false;
    std::optional<Runtime::AsyncStream<Incoming>> messages_;
    std::optional<Runtime::AsyncStream<Incoming>::Continuation> intake_;
    std::optional<Runtime::AsyncStream<std::optional<std::string>>> gate_;
    std::optional<Runtime::AsyncStream<std::optional<std::string>>::Continuation> opener_;
  };

  using Responder = std::function<std::vector<nlohmann::json>(Connection&, const nlohmann::json& frame)>;

  // Keeps the first three elements of the frame and replaces the event and payload. For example
  // ["1","2","room","phx_join",{}] with "ok" gives
  // ["1","2","room","phx_reply",{"status":"ok","response":{}}].
  static nlohmann::json reply(const nlohmann::json& frame, const std::string& status,
                              nlohmann::json response = nlohmann::json::object()) {
    return nlohmann::json::array({frame[0], frame[1], frame[2], "phx_reply", {{"status", status}, {"response", response}}});
  }
  // Joins (with `joinResponse`), heartbeats, leaves, tokens and broadcasts accepted, pushes echoed.
  static std::vector<nlohmann::json> standard(const nlohmann::json& frame, bool heartbeats = true) {
    const std::string event = frame[3];
    if (event == "heartbeat") return heartbeats ? std::vector{reply(frame, "ok")} : std::vector<nlohmann::json>{};
    if (event == "phx_join" || event == "phx_leave" || event == "access_token" || event == "broadcast")
      return {reply(frame, "ok")};
    // A push with the payload {"n":1} gets the response {"echo":{"n":1}}, so the frame needs a
    // fifth element here.
    return {reply(frame, "ok", {{"echo", frame[4]}})};
  }

  RealtimeConnector connector() {
    return [this](const RealtimeRequest& request) {
      auto connection = std::make_shared<Connection>(*this, request);
      connections.push_back(connection);
      return connection;
    };
  }
  // Needs at least one connection made, since back() on an empty vector is undefined.
  Connection& last() { return *connections.back(); }

  std::vector<std::shared_ptr<Connection>> connections;
  Responder respond = [](Connection&, const nlohmann::json& frame) { return standard(frame); };
  std::optional<std::string> openFailure;
  bool openHangs = false;
};

// Every report of the socket, kept.
class RecordingFrames final : public RealtimeFrameSink {
 public:
  // `text` holds the URL for "opened", the reason or an empty string for "closed", and the frame
  // itself for "in" and "out".
  struct Report {
    std::string kind;  // "opened", "closed", "in", "out"
    std::string text;
    std::optional<std::uint64_t> owner;
  };
  std::uint64_t ownerGeneration() override { return generation; }
  void opened(const std::string& url, std::optional<std::uint64_t> owner, Date) override {
    reports.push_back({"opened", url, owner});
  }
  void closed(const std::optional<std::string>& reason, std::optional<std::uint64_t> owner, Date) override {
    reports.push_back({"closed", reason.value_or(""), owner});
  }
  void record(Direction direction, std::string_view text, std::optional<std::uint64_t> owner, Date) override {
    reports.push_back({direction == Direction::in ? "in" : "out", std::string(text), owner});
  }
  std::vector<Report> of(const std::string& kind) const {
    std::vector<Report> found;
    for (auto& report : reports)
      if (report.kind == kind) found.push_back(report);
    return found;
  }
  std::uint64_t generation = 0;
  std::vector<Report> reports;
};

}  // namespace Tandry::Testing
