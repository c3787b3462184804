#pragma once

// Internal to the HTTP engine: a body that the parser writes into the caller's memory, like Beast's
// buffer_body, but that moves bytes already there rather than copying them.
//
// A body read straight into its place (see readInPlace) is handed to the parser from that same
// place: bytes that already sit where they belong stay, and those behind framing (a chunk's size
// line) move down over it. Only what the parser leaves (a chunk's size line cut by the read) is
// copied out, into the connection's buffer, for the next read.

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional/optional.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Tandry {

struct InPlaceBody {
  struct value_type {
    char* data = nullptr;
    std::size_t size = 0;
  };

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& error) { error = {}; }

    // As much as there is room for; need_buffer when some did not fit.
    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& error) {
      error = {};
      if (!body_.data) {
        error = boost::beast::http::error::need_buffer;
        return 0;
      }
      std::size_t taken = 0;
      for (const auto& buffer : boost::beast::buffers_range_ref(buffers)) {
        const std::size_t n = std::min(buffer.size(), body_.size);
        // The source may lie at or after the place, in the same memory: moved, never copied over.
        if (n > 0 && buffer.data() != body_.data) std::memmove(body_.data, buffer.data(), n);
        body_.data += n;
        body_.size -= n;
        taken += n;
        if (n < buffer.size()) {
          error = boost::beast::http::error::need_buffer;
          break;
        }
      }
      return taken;
    }

    void finish(boost::beast::error_code& error) { error = {}; }

   private:
    value_type& body_;
  };
};

}  // namespace Tandry
