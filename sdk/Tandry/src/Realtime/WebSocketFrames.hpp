#pragma once

// Internal to the realtime socket: websocket frames (RFC 6455) as a client reads and writes them.
// The server's frames are read from bytes as they come, many from one read; a message is handed
// on whole, control frames on their own, and the first fault ends reading with the close code it
// calls for. The client's frames are written masked.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

class WebSocketReader {
 public:
  struct Frame {
    // A whole text or binary message; a ping, pong or close; or the fault that ends reading.
    enum class Kind { text, binary, ping, pong, close, fault };
    Kind kind = Kind::fault;
    // The message, the control frame's payload, or the reason of a close or fault.
    std::string data;
    // A close's code (1005 when it gave none) or the code a fault closes with (1002 for a frame
    // that breaks the protocol, 1007 for text that is not UTF-8, 1009 for a message over the limit).
    int code = 0;
  };

  // Messages of up to `largest` bytes; a larger one is refused once its length is known, before
  // its payload is read.
  explicit WebSocketReader(std::size_t largest) : largest_(largest) {}

  // Reads the frames the bytes hold onto the end of `frames` and returns how many bytes it used:
  // all of them but an incomplete frame header, which is to be given again with the bytes after
  // it. A payload is taken as far as it came, so a large message is never held twice. After a
  // fault (the last frame) nothing more is read.
  std::size_t read(std::string_view bytes, std::vector<Frame>& frames);

  bool failed() const { return failed_; }

 private:
  bool header(std::string_view bytes, std::size_t& used, std::vector<Frame>& frames);
  void finishFrame(std::vector<Frame>& frames);
  void fail(std::vector<Frame>& frames, int code, std::string_view why);

  std::size_t largest_;
  // The frame under way: its opcode, whether it ends its message, and the payload still to come.
  std::uint8_t opcode_ = 0;
  bool fin_ = false;
  std::uint64_t remaining_ = 0;
  bool inPayload_ = false;
  // The message under way (its first frame's opcode, 0 between messages) and a control frame's payload.
  std::uint8_t messageOpcode_ = 0;
  std::string message_;
  std::string control_;
  bool failed_ = false;
};

namespace WebSocketFrame {

// Opcodes the client sends.
inline constexpr std::uint8_t text = 0x1, close = 0x8, ping = 0x9, pong = 0xA;

// One whole frame of the client, masked with `mask`.
std::string masked(std::uint8_t opcode, std::string_view payload, std::uint32_t mask);
// A close frame's payload: the code, then the reason.
std::string closePayload(int code, std::string_view reason = {});
// The Sec-WebSocket-Accept the server must answer to a Sec-WebSocket-Key.
std::string acceptFor(std::string_view key);

}  // namespace WebSocketFrame

}  // namespace Tandry
