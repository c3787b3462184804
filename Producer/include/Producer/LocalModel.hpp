#pragma once
// The local model: an OpenAI-compatible chat endpoint that the person names in Settings (its
// address, such as "http://127.0.0.1:8080/v1", and the model to ask for). Whether it can take a
// turn is read from its models list; nothing is sent but that request, no key is kept, and
// redirects are not followed.
#include "Producer/AgentStream.hpp"
#include "Producer/ProducerTools.hpp"

#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace Producer {

class LocalModel {
 public:
  // ready: it answers with its models; preparing: it answers that it is still loading (503);
  // off: an address is named but nothing answers there; unavailable: no address is named.
  enum class Availability { ready, off, preparing, unavailable };

  struct Endpoint {
    QString url;
    QString model;
    bool operator==(const Endpoint&) const = default;
  };

  // Why an address cannot be named, or none when it can: http only on a loopback host
  // (localhost, 127.0.0.0/8, ::1), else https; no user name or password in it.
  static std::optional<QString> refusal(const QString& url);
  // The address of the models list: the endpoint's address with "/models" after its path.
  static QUrl modelsAddress(const QString& url);

  // Asks the endpoint for its models off the calling thread; an address that is refused counts
  // as none named.
  static QCoro::Task<Availability> availability(Endpoint endpoint,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(3));

  // The conversation of one thread: the chat messages so far, oldest first ("system" first).
  using Messages = std::shared_ptr<nlohmann::json>;

  // The failure text of a turn whose conversation no longer fits the model.
  static const QString& tooLong();
  // The address of the chat: the endpoint's address with "/chat/completions" after its path.
  static QUrl chatAddress(const QString& url);
  // A tool's argument schema as the chat takes it: objects with their properties (sorted) and
  // required names, string choices, integers, numbers, Booleans and arrays, every other type a
  // string; nothing else is kept. None when the schema cannot be carried (a required name that
  // is no property, or nesting past 32 levels).
  static std::optional<nlohmann::json> parameters(const nlohmann::json& schema);

  // One turn on the chat: `prompt` is added to `messages` (a new conversation begins with
  // `instructions`), the reply is streamed with the tools on offer, and the tools the model calls
  // run between requests, each answer going back as the tool's output ("Failed: " before a
  // failure). The events: paragraph, text and tool + paragraph as the model writes and calls,
  // then one finished. `messages` is kept up to date on the calling thread. Requests go only to
  // the named address, without redirects; dropping the stream ends the request under way.
  static AgentStream turn(Endpoint endpoint, Messages messages, QString instructions, QString prompt,
                          QList<ProducerTool> list, ProducerTools tools);
};

}  // namespace Producer
