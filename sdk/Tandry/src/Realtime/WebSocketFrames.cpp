#include "WebSocketFrames.hpp"

#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace Tandry {

namespace {

constexpr std::uint8_t continuation = 0x0, binary = 0x2;

// The codes a close may carry: the defined ones that may be sent, and those of libraries and
// applications.
bool sendableCloseCode(int code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

}  // namespace

std::size_t WebSocketReader::read(std::string_view bytes, std::vector<Frame>& frames) {
  std::size_t used = 0;
  while (!failed_ && used < bytes.size()) {
    if (!inPayload_) {
      if (!header(bytes, used, frames)) break;
      if (remaining_ == 0) {
        finishFrame(frames);
        continue;
      }
    }
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size() - used));
    (opcode_ >= WebSocketFrame::close ? control_ : message_).append(bytes.data() + used, take);
    used += take;
    remaining_ -= take;
    if (remaining_ == 0) finishFrame(frames);
  }
  return used;
}

// Reads the header at `used` and moves past it; false when it is not all there yet or is at fault.
bool WebSocketReader::header(std::string_view bytes, std::size_t& used, std::vector<Frame>& frames) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data() + used);
  const std::size_t available = bytes.size() - used;
  if (available < 2) return false;
  const bool fin = (at[0] & 0x80) != 0;
  const std::uint8_t opcode = at[0] & 0x0F;
  const bool masked = (at[1] & 0x80) != 0;
  const std::uint8_t short_length = at[1] & 0x7F;
  const std::size_t extended = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
  const std::size_t size = 2 + extended + (masked ? 4 : 0);
  if (available < size) return false;
  if ((at[0] & 0x70) != 0) {
    fail(frames, 1002, "a frame with reserved bits set");
    return false;
  }
  if (masked) {
    fail(frames, 1002, "a masked frame from the server");
    return false;
  }
  std::uint64_t length = short_length;
  if (extended > 0) {
    length = 0;
    for (std::size_t i = 0; i < extended; ++i) length = (length << 8) | at[2 + i];
    if (length >> 63) {
      fail(frames, 1002, "a frame length out of range");
      return false;
    }
  }
  if (opcode >= WebSocketFrame::close) {
    if (opcode > WebSocketFrame::pong) {
      fail(frames, 1002, "an unknown control frame");
      return false;
    }
    if (!fin || length > 125) {
      fail(frames, 1002, "a fragmented or long control frame");
      return false;
    }
  } else if (opcode == continuation) {
    if (messageOpcode_ == 0) {
      fail(frames, 1002, "a continuation outside a message");
      return false;
    }
  } else if (opcode == WebSocketFrame::text || opcode == binary) {
    if (messageOpcode_ != 0) {
      fail(frames, 1002, "a new message inside a fragmented one");
      return false;
    }
    messageOpcode_ = opcode;
  } else {
    fail(frames, 1002, "an unknown data frame");
    return false;
  }
  if (opcode < WebSocketFrame::close) {
    if (length > largest_ - message_.size()) {
      fail(frames, 1009, "a message over the limit");
      return false;
    }
    message_.reserve(message_.size() + static_cast<std::size_t>(length));
  }
  used += size;
  opcode_ = opcode;
  fin_ = fin;
  remaining_ = length;
  inPayload_ = true;
  return true;
}

void WebSocketReader::finishFrame(std::vector<Frame>& frames) {
  inPayload_ = false;
  if (opcode_ >= WebSocketFrame::close) {
    if (opcode_ == WebSocketFrame::close) {
      int code = 1005;
      std::string reason;
      if (control_.size() == 1) return fail(frames, 1002, "a close with a cut code");
      if (control_.size() >= 2) {
        code = (static_cast<unsigned char>(control_[0]) << 8) | static_cast<unsigned char>(control_[1]);
        if (!sendableCloseCode(code)) return fail(frames, 1002, "a close with a code that may not be sent");
        reason = control_.substr(2);
        if (!isUTF8(reason)) return fail(frames, 1007, "a close reason that is not UTF-8");
      }
      frames.push_back(Frame{Frame::Kind::close, std::move(reason), code});
    } else {
      frames.push_back(Frame{opcode_ == WebSocketFrame::ping ? Frame::Kind::ping : Frame::Kind::pong, control_, 0});
    }
    control_.clear();
    return;
  }
  if (!fin_) return;
  const bool text = messageOpcode_ == WebSocketFrame::text;
  messageOpcode_ = 0;
  if (text && !isUTF8(message_)) return fail(frames, 1007, "text that is not UTF-8");
  frames.push_back(Frame{text ? Frame::Kind::text : Frame::Kind::binary, std::move(message_), 0});
  message_.clear();
}

void WebSocketReader::fail(std::vector<Frame>& frames, int code, std::string_view why) {
  failed_ = true;
  message_ = {};
  frames.push_back(Frame{Frame::Kind::fault, std::string(why), code});
}

namespace WebSocketFrame {

std::string masked(std::uint8_t opcode, std::string_view payload, std::uint32_t mask) {
  std::string frame;
  frame.reserve(payload.size() + 14);
  frame.push_back(static_cast<char>(0x80 | opcode));
  const std::uint64_t length = payload.size();
  if (length < 126) {
    frame.push_back(static_cast<char>(0x80 | length));
  } else if (length < 65536) {
    frame.push_back(static_cast<char>(0x80 | 126));
    for (int shift = 8; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((length >> shift) & 0xFF));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((length >> shift) & 0xFF));
  }
  const unsigned char key[4] = {static_cast<unsigned char>(mask >> 24), static_cast<unsigned char>(mask >> 16),
                                static_cast<unsigned char>(mask >> 8), static_cast<unsigned char>(mask)};
  frame.append(reinterpret_cast<const char*>(key), 4);
  for (std::size_t i = 0; i < payload.size(); ++i)
    frame.push_back(static_cast<char>(static_cast<unsigned char>(payload[i]) ^ key[i % 4]));
  return frame;
}

std::string closePayload(int code, std::string_view reason) {
  std::string payload{static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
  payload.append(reason);
  return payload;
}

std::string acceptFor(std::string_view key) {
  const std::string joined = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(joined.data(), joined.size(), digest, &size, EVP_sha1(), nullptr) != 1) return {};
  return base64Encoded(std::string_view(reinterpret_cast<const char*>(digest), size));
}

}  // namespace WebSocketFrame

}  // namespace Tandry
