#pragma once
// The local model: an OpenAI-compatible chat endpoint that the person names in Settings (its
// address, such as "http://127.0.0.1:8080/v1", and the model to ask for). Whether it can take a
// turn is read from its models list; nothing is sent but that request, no key is kept, and
// redirects are not followed.
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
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
};

}  // namespace Producer
