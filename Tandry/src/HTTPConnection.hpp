#pragma once

// Internal to the HTTP engine: one kept-alive TLS connection and the pool that keeps them.

#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tandry {

struct HTTPConnection {
    HTTPConnection(const Runtime::Executor& executor, boost::asio::ssl::context& tls) : stream(executor, tls) {}

    boost::beast::ssl_stream<boost::beast::tcp_stream> stream;
    // Bytes read past the end of the last answer stay here for the next one.
    boost::beast::flat_buffer buffer;
    std::string key;
    bool reused = false;
};

class HTTPConnectionPool {
public:
    explicit HTTPConnectionPool(std::size_t perHost) : perHost_(perHost) {}

    std::unique_ptr<HTTPConnection> take(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto found = idle_.find(key);
        if (found == idle_.end() || found->second.empty()) return nullptr;
        auto connection = std::move(found->second.back());
        found->second.pop_back();
        connection->reused = true;
        return connection;
    }

    void put(std::unique_ptr<HTTPConnection> connection) {
        std::lock_guard lock(mutex_);
        auto& list = idle_[connection->key];
        if (list.size() >= perHost_) list.pop_front();
        list.push_back(std::move(connection));
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<std::unique_ptr<HTTPConnection>>> idle_;
    std::size_t perHost_;
};

}  // namespace Tandry
