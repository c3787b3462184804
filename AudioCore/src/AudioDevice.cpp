/*
 * Lists audio devices as plain values and lets a thread wait for device changes. all fetches the
 * raw records and from converts each one, checking its text and mapping its transport code.
 * Changes works apart from that: the library's callback sets a flag under the mutex, and next
 * consumes it.
 */
#include "AudioCore/AudioDevice.hpp"

#include <cstring>

namespace AudioCore {

namespace {

constexpr std::uint32_t code(const char (&c)[5]) {
  // Packs four characters with the first in the top byte, so "usb " becomes 0x75736220.
  return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
         (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

bool valid_utf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes are expected. A length
    // of 0 marks a byte that cannot start a sequence.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string text(const char* bytes, std::size_t size) {
  // strnlen bounds the scan when a field has no terminator. Text that fails the check becomes an
  // empty string.
  std::string s(bytes, strnlen(bytes, size));
  return valid_utf8(s) ? s : std::string();
}

}  // namespace

AudioDevice::Connection AudioDevice::connectionOf(std::uint32_t transport) {
  if (transport == code("bltn")) return Connection::builtIn;
  if (transport == code("usb ")) return Connection::usb;
  if (transport == code("blue") || transport == code("blea")) return Connection::bluetooth;
  if (transport == code("thun")) return Connection::thunderbolt;
  if (transport == code("virt")) return Connection::virtual_;
  return Connection::other;
}

AudioDevice AudioDevice::from(const cv_device& r) {
  AudioDevice d;
  d.uid = text(r.uid, sizeof r.uid);
  d.name = text(r.name, sizeof r.name);
  d.inputChannels = static_cast<int>(r.input_channels);
  d.outputChannels = static_cast<int>(r.output_channels);
  d.isDefaultInput = r.default_input != 0;
  d.isBluetooth = r.bluetooth != 0;
  d.isBuiltIn = r.built_in != 0;
  // A stream is recognised by its transport alone; connectionOf has no case for "appl" and reports
  // it as other.
  d.isStream = r.transport == code("appl");
  d.connection = connectionOf(r.transport);
  d.rate = r.rate;
  return d;
}

std::vector<AudioDevice> AudioDevice::all() {
  std::vector<cv_device> records(64);
  const std::uint32_t n = cv_devices_list(records.data(), 64);
  std::vector<AudioDevice> out;
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(from(records[i]));
  return out;
}

AudioDevice::Changes::Changes() : watch(cv_device_watch_create(&Changes::changed, this, nullptr)) {}
// The destructor body runs before the members go, so the watch ends while mutex and wake still
// exist.
AudioDevice::Changes::~Changes() { cv_device_watch_destroy(watch); }

void AudioDevice::Changes::changed(void* self) {
  auto* c = static_cast<Changes*>(self);
  {
    std::lock_guard lock(c->mutex);
    c->pending = true;
  }
  c->wake.notify_all();
}

// Changes that arrive between two calls collapse into one true, and one that is already pending
// returns at once.
bool AudioDevice::Changes::next(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  if (!wake.wait_for(lock, timeout, [&] { return pending; })) return false;
  pending = false;
  return true;
}

std::unique_ptr<AudioDevice::Changes> AudioDevice::changes() { return std::make_unique<Changes>(); }

}  // namespace AudioCore
