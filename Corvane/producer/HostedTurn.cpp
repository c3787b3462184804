// Hosted turns: the thread's chat on the backend, sent the turn's text and followed over its live
// topic while the service writes the reply, with the studio tools it asks for run and answered.
#include "OpenEpisode.hpp"
#include "ProducerData.hpp"
#include "ProducerTexts.hpp"
#include "SdkTask.hpp"

#include "Corvane/Backend/Environment.hpp"
#include "Corvane/Backend/TDBackendBackend.hpp"
#include "Tandro/Chat/State.hpp"
#include "Tandry/Runtime/SharedContext.hpp"

#include <QCoroTimer>
#include <QTextBoundaryFinder>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/detached.hpp>

#include <chrono>
#include <set>

namespace Corvane {

namespace {

using Producer::AgentEvent;
using Producer::AgentFailure;
using Producer::AgentStream;
using State = Tandro::TDChat::State;
using Backend::ProducerSendRequest;
using Handle = std::shared_ptr<Tandro::GatewayHandle<Backend::ProducerGateway>>;

// What an SDK task gave: its value, or what it threw.
template <class T>
struct Landed {
  std::optional<T> value;
  std::exception_ptr failure;
};

template <class T>
Tandry::Runtime::Task<void> settle(Tandry::Runtime::Task<T> task, std::shared_ptr<Landed<T>> landed) {
  try {
    landed->value.emplace(co_await std::move(task));
  } catch (...) {
    landed->failure = std::current_exception();
  }
}

// Reads a chat's states one at a time on a strand of the SDK's executor; `cancel` ends the read
// that waits (and every later one) with no state.
class StateReader {
 public:
  explicit StateReader(Tandry::Runtime::AsyncStream<State> stream)
      : strand_(boost::asio::make_strand(Tandry::Runtime::sharedExecutor())),
        stream_(std::make_shared<Tandry::Runtime::AsyncStream<State>>(std::move(stream))),
        signal_(std::make_shared<boost::asio::cancellation_signal>()) {}

  // The next state; none when the chat ended, the read was cancelled or it failed.
  QCoro::Task<std::optional<State>> next() {
    auto landed = std::make_shared<Landed<std::optional<State>>>();
    const Producer::Promise<bool> done;
    // The signal is touched on the strand only: bound there, emitted there.
    boost::asio::post(strand_, [strand = strand_, stream = stream_, signal = signal_, landed, done] {
      boost::asio::co_spawn(
          strand,
          settle<std::optional<State>>(
              [](std::shared_ptr<Tandry::Runtime::AsyncStream<State>> read) -> Tandry::Runtime::Task<std::optional<State>> {
                co_return co_await read->next();
              }(stream),
              landed),
          boost::asio::bind_cancellation_slot(signal->slot(), [done](std::exception_ptr) { done.set(true); }));
    });
    co_await done.wait();
    if (landed->failure || !landed->value) co_return std::nullopt;
    co_return std::move(*landed->value);
  }
  void cancel() {
    boost::asio::post(strand_, [signal = signal_] { signal->emit(boost::asio::cancellation_type::terminal); });
  }

 private:
  boost::asio::strand<Tandry::Runtime::Executor> strand_;
  std::shared_ptr<Tandry::Runtime::AsyncStream<State>> stream_;
  std::shared_ptr<boost::asio::cancellation_signal> signal_;
};

ProducerSendRequest::JobValue jobSent(const std::optional<ProducerJob>& job) {
  if (!job) return ProducerSendRequest::JobValue::chat;
  switch (*job) {
    case ProducerJob::research: return ProducerSendRequest::JobValue::research;
    case ProducerJob::dig: return ProducerSendRequest::JobValue::dig;
    case ProducerJob::script: return ProducerSendRequest::JobValue::script;
    case ProducerJob::rewrite: return ProducerSendRequest::JobValue::rewrite;
    case ProducerJob::rehearsal:
    case ProducerJob::scene: return ProducerSendRequest::JobValue::scene;
  }
  return ProducerSendRequest::JobValue::chat;
}

// A route's failure as the turn reads it: no answer from the backend is "couldn't be reached";
// anything else goes by its description.
template <class Failure>
AgentFailure routeFailure(const Failure& failure) {
  const Tandro::BackendError* other = failure.other();
  if (!other) return AgentFailure::reading(QString::fromUtf8(Backend::caseName(failure.kind())));
  if (other->kind() == Tandro::BackendError::Case::network || other->kind() == Tandro::BackendError::Case::transport)
    return AgentFailure::unreachable();
  return AgentFailure::reading(QString::fromStdString(other->errorDescription()));
}

// A topic that could not be joined: a socket that is not there, closed or not answering is
// "couldn't be reached"; a refusal goes by its reason.
AgentFailure joinFailure(const Tandro::TDGatewayError& error) {
  using E = Tandro::TDGatewayError;
  if (error == E::notConnected() || error == E::socketClosed() || error == E::noReply() || error == E::unavailable())
    return AgentFailure::unreachable();
  return AgentFailure::reading(QString::fromStdString(error.reason));
}

// Characters as people count them: extended grapheme clusters.
qsizetype characters(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}
// How many characters `fresh` adds after `before`: counted over the last bytes of `before` and
// `fresh`, so that a mark joining the last character of `before` adds none.
qsizetype charactersAfter(std::string_view before, std::string_view fresh) {
  std::size_t from = before.size() > 64 ? before.size() - 64 : 0;
  // Start on a scalar's first byte.
  while (from < before.size() && (static_cast<unsigned char>(before[from]) & 0xC0) == 0x80) ++from;
  const std::string_view context = before.substr(from);
  std::string joined(context);
  joined.append(fresh);
  return characters(QString::fromUtf8(joined.data(), qsizetype(joined.size()))) -
         characters(QString::fromUtf8(context.data(), qsizetype(context.size())));
}
// The text from the character `from` on.
QString charactersFrom(const QString& text, qsizetype from) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype i = 0; i < from; ++i)
    if (finder.toNextBoundary() < 0) return QString();
  return text.mid(finder.position());
}

// The chat's states are taken at most once a display frame: the chat keeps only its newest
// state for a reader that is not waiting, so a service writing a thousand events a second wakes
// the main thread once a frame with all of them instead of once for each.
constexpr std::chrono::milliseconds takeEvery{16};

QString shownToolName(const std::string& name) {
  if (name == "web.search") return QStringLiteral("WebSearch");
  if (name == "web.fetch") return QStringLiteral("WebFetch");
  return QString::fromStdString(name);
}

// Leaves the topic in a task of its own; nobody waits for it.
void leaveLater(Handle handle) {
  if (!handle) return;
  boost::asio::co_spawn(
      Tandry::Runtime::sharedExecutor(),
      [handle = std::move(handle)]() -> Tandry::Runtime::Task<void> { co_await handle->leave(); },
      boost::asio::detached);
}

// Runs one tool call the service asked for and answers it; independent of the turn.
QCoro::Task<> runAndAnswer(Producer::ProducerTools tools, std::shared_ptr<const Tandro::TndBackendClient> client,
                           QString chatId, QString name, QByteArray input, QString callId) {
  Producer::ProducerToolResult result;
  if (tools.call)
    result = co_await tools.call(name, input);
  else
    result = Producer::ProducerToolResult(QString::fromUtf8(TurnTexts::noTools), true);
  Backend::ProducerAnswerRequest answer;
  answer.callId = callId.toStdString();
  answer.isError = result.failed;
  answer.text = result.text.toStdString();
  Backend::TDBackendBackend root;
  root._td = std::move(client);
  auto posting = root.producer().answer(chatId.toStdString(), std::move(answer));
  try {
    auto posted = onMain(std::move(posting));
    co_await std::move(posted);
  } catch (...) {
    // Not delivered: the service keeps waiting for the output.
  }
}

}  // namespace

// One hosted turn's values, fixed before it starts, and its stream's producing side.
struct ProducerData::HostedAsk {
  QString prompt;
  QString key;
  std::optional<QString> existingChat;
  ProducerSendRequest::JobValue job = ProducerSendRequest::JobValue::chat;
  ProducerSendRequest::ScopeValue scope = ProducerSendRequest::ScopeValue::studio;
  bool reference = false;
  Producer::ProducerTools tools;
  AgentStream::Sink sink;
  std::shared_ptr<const Tandro::TndBackendClient> client;
  // Set when the turn engine stopped reading; the reader of the chat's states, while following.
  bool cancelled = false;
  std::shared_ptr<StateReader> reader;

  void end(std::optional<AgentFailure> failure = std::nullopt) const {
    sink.yield(AgentEvent::finished(std::move(failure)));
    sink.finish();
  }
};

struct ProducerData::HostedFollow {
  std::set<std::string> prior, answered, shown;
  qsizetype sent = 0;
  // The last text whose characters were counted, and how many it has.
  Tandro::ChatStorage::Text counted;
  qsizetype countedChars = 0;
  // The response followed last and how many of its parts were seen.
  std::string response;
  std::size_t partsSeen = 0;
};

QByteArray ProducerData::encodeInput(const std::optional<Tandry::JSONValue>& input) {
  if (!input) return QByteArrayLiteral("{}");
  auto json = input->json();
  if (!json) return QByteArrayLiteral("{}");
  try {
    return QByteArray::fromStdString(json->dump());
  } catch (...) {
    return QByteArrayLiteral("{}");
  }
}

AgentStream ProducerData::hosted(QString prompt, QString key, std::optional<ProducerJob> job,
                                 std::shared_ptr<OpenEpisode> about, Producer::ProducerTools tools) {
  auto ask = std::make_shared<HostedAsk>();
  ask->prompt = std::move(prompt);
  ask->key = std::move(key);
  if (const ProducerThread* thread = this->thread(ask->key); thread && thread->hostedChat)
    ask->existingChat = QString::fromStdString(*thread->hostedChat);
  ask->job = jobSent(job);
  ask->scope = about ? ProducerSendRequest::ScopeValue::episode : ProducerSendRequest::ScopeValue::studio;
  ask->reference = coverReference_.has_value();
  ask->tools = std::move(tools);
  auto [stream, sink] = AgentStream::make();
  ask->sink = sink;
  std::weak_ptr<HostedAsk> weak = ask;
  sink.onCancel([weak] {
    auto running = weak.lock();
    if (!running) return;
    running->cancelled = true;
    if (running->reader) running->reader->cancel();
  });
  runHosted(std::move(ask));
  return std::move(stream);
}

QCoro::Task<> ProducerData::runHosted(std::shared_ptr<HostedAsk> ask) {
  QPointer<ProducerData> self(this);
  ask->client = hostedClient_ ? hostedClient_() : Backend::backend(Backend::td())._td;
  if (!ask->client) {
    ask->end(AgentFailure::unreachable());
    co_return;
  }
  Backend::TDBackendBackend root;
  root._td = ask->client;
  try {
    // The chat: the thread's own, or a new one kept in the thread.
    QString chatId;
    if (ask->existingChat) {
      chatId = *ask->existingChat;
    } else {
      Backend::ProducerCreateRequest create;
      create.threadKey = ask->key.toStdString();
      auto creating = root.producer().create(std::move(create));
      auto waiting = onMain(std::move(creating));
      auto created = co_await std::move(waiting);
      if (!created) {
        ask->end(routeFailure(created.error()));
        co_return;
      }
      chatId = QString::fromStdString(created->chatId);
      if (self)
        if (ProducerThread* thread = self->thread(ask->key)) thread->hostedChat = created->chatId;
    }
    if (ask->cancelled || !self) {
      ask->end();
      co_return;
    }
    self->activeHostedChat_ = chatId;
    ask->sink.yield(AgentEvent::started(chatId));

    // The live topic, with the history of earlier turns.
    Backend::ProducerGateway gateway;
    gateway.chatId = chatId.toStdString();
    auto joining = root.join(gateway, true);
    auto joinWait = onMain(std::move(joining));
    auto joined = co_await std::move(joinWait);
    if (!joined) {
      ask->end(joinFailure(joined.error()));
      co_return;
    }
    Handle handle = *joined;
    const std::shared_ptr<Tandro::TDChat> chat = handle->chat();
    auto follow = std::make_shared<HostedFollow>();
    for (const auto& response : chat->state().responses) follow->prior.insert(response->id);

    Backend::ProducerSendRequest send;
    send.job = ask->job;
    send.reference = ask->reference;
    send.scope = ask->scope;
    send.text = ask->prompt.toStdString();
    auto sending = root.producer().send(chatId.toStdString(), std::move(send));
    std::optional<AgentFailure> failed;
    bool refused = false;
    try {
      auto sendWait = onMain(std::move(sending));
      auto sent = co_await std::move(sendWait);
      if (!sent)
        failed = routeFailure(sent.error());
      else
        refused = !sent->ok;
    } catch (...) {
      leaveLater(handle);
      throw;
    }
    if (failed || refused) {
      leaveLater(handle);
      ask->end(failed ? std::move(failed) : AgentFailure::other(QString::fromUtf8(TurnTexts::hostedRefused)));
      co_return;
    }
    bool ended = false;
    try {
      ended = co_await followHosted(ask, chatId, chat, follow);
    } catch (...) {
      leaveLater(handle);
      throw;
    }
    leaveLater(handle);
    if (!ended) ask->end();
  } catch (const Tandry::Runtime::Cancelled&) {
    ask->end();
  } catch (const std::exception& error) {
    ask->end(AgentFailure::reading(QString::fromUtf8(error.what())));
  } catch (...) {
    ask->end(AgentFailure::other(QString::fromUtf8(TurnTexts::hostedFailed)));
  }
}

void ProducerData::stopHosted(const QString& chatId) {
  auto client = hostedClient_ ? hostedClient_() : Backend::backend(Backend::td())._td;
  if (!client) return;
  Backend::TDBackendBackend root;
  root._td = std::move(client);
  boost::asio::co_spawn(Tandry::Runtime::sharedExecutor(), root.producer().stop(chatId.toStdString()),
                        [](std::exception_ptr, auto&&...) {});
}

QCoro::Task<bool> ProducerData::followHosted(std::shared_ptr<HostedAsk> ask, QString chatId, std::shared_ptr<Tandro::TDChat> chat,
                                             std::shared_ptr<HostedFollow> follow) {
  ask->reader = std::make_shared<StateReader>(chat->updates());
  // A cancel that came before the reader was there.
  if (ask->cancelled) co_return false;
  std::optional<std::chrono::steady_clock::time_point> taken;
  while (true) {
    if (taken) {
      const auto since = std::chrono::steady_clock::now() - *taken;
      if (since < takeEvery)
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(takeEvery - since));
      if (ask->cancelled) co_return false;
    }
    std::optional<State> state = co_await ask->reader->next();
    if (!state || ask->cancelled) co_return false;
    taken = std::chrono::steady_clock::now();

    // Tool calls waiting for the studio: each run and answered once, in a task of its own.
    for (const auto& waiting : state->waiting.outputs) {
      const Tandro::TDChat::Tool& tool = waiting.get();
      if (!follow->answered.insert(tool.callId).second) continue;
      runAndAnswer(ask->tools, ask->client, chatId, QString::fromStdString(tool.name), encodeInput(tool.input),
                   QString::fromStdString(tool.callId));
    }

    // The reply of this turn: the newest response that was not there before the text was sent.
    const Tandro::TDChat::Response* response = nullptr;
    for (std::size_t i = state->responses.size(); i-- > 0;) {
      if (!follow->prior.contains(state->responses[i]->id)) {
        response = &state->responses[i].get();
        break;
      }
    }
    if (!response) continue;

    if (follow->response != response->id) {
      follow->response = response->id;
      follow->partsSeen = 0;
    }
    // Parts only come after those seen: the last one seen and the new ones are looked at for
    // tools (all of them again should a state hold fewer), so a long reply costs each state
    // what it added.
    const std::size_t parts = response->parts.size();
    const std::size_t from = follow->partsSeen > 0 && follow->partsSeen <= parts ? follow->partsSeen - 1 : 0;
    for (std::size_t i = from; i < parts; ++i) {
      const Tandro::TDChat::Tool* tool = response->parts[i].tool();
      if (!tool || !follow->shown.insert(tool->callId).second) continue;
      ask->sink.yield(AgentEvent::tool(shownToolName(tool->name)));
    }
    // A text part after an earlier part of the same response starts a paragraph, whether the
    // states came one by one or together.
    if (parts > 1 && follow->partsSeen < parts && response->parts.back().text() && follow->sent > 0)
      ask->sink.yield(AgentEvent::paragraph());
    const Tandro::ChatStorage::Text& text = response->text;
    // A text that grew past the chat's buffer is copied into a larger one: still the same bytes
    // first, which a comparison tells far sooner than counting the characters of the whole reply.
    const bool grew = text.extends(follow->counted) || text.view().starts_with(follow->counted.view());
    if (grew && follow->countedChars == follow->sent) {
      // The text grew past what was counted: only the new bytes are read.
      if (text.size() > follow->counted.size()) {
        const std::string_view fresh = text.view().substr(follow->counted.size());
        follow->sent += charactersAfter(follow->counted.view(), fresh);
        follow->counted = text;
        follow->countedChars = follow->sent;
        ask->sink.yield(AgentEvent::textPart(QString::fromUtf8(fresh.data(), qsizetype(fresh.size()))));
      }
    } else {
      const QString whole = QString::fromUtf8(text.view().data(), qsizetype(text.size()));
      const qsizetype count = characters(whole);
      if (follow->sent < count) {
        const QString fresh = charactersFrom(whole, follow->sent);
        follow->sent = count;
        follow->counted = text;
        follow->countedChars = count;
        if (!fresh.isEmpty()) ask->sink.yield(AgentEvent::textPart(fresh));
      }
    }
    if (response->end) {
      if (*response->end == Tandro::TDChat::TurnEnd::completed || *response->end == Tandro::TDChat::TurnEnd::stopped) {
        ask->end();
      } else {
        std::optional<std::string> message;
        if (response->error) message = response->error->message;
        ask->end(AgentFailure::reading(message ? QString::fromStdString(*message)
                                               : QString::fromUtf8(TurnTexts::hostedFailed)));
      }
      co_return true;
    }
    follow->partsSeen = parts;
  }
}

}  // namespace Corvane
