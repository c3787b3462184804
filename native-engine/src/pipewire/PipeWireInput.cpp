// The capture's input on PipeWire: a capture stream on one node (by node name, or the
// default source), in the node's own rate and channel layout; the capture converts.
#include "PipeWire.hpp"
#include <spa/param/audio/format-utils.h>
#include <spa/param/props.h>

#include <chrono>
#include <cmath>
#include <string_view>

#include "capture/CaptureCore.hpp"
#include "capture/CaptureInput.hpp"
#include "core/HostClock.hpp"
#include "pipewire/PipeWireSupport.hpp"

namespace cv {

namespace {

class PipeWireInput final : public CaptureInput {
 public:
  // `name`: the node, `nodeChannels`: the node's capture channels as the device list counts them, 0 when
  // unknown.
  PipeWireInput(std::string name, std::uint32_t nodeChannels) : target(std::move(name)), wanted(nodeChannels) {}
  ~PipeWireInput() override {
    stop();
    if (loop != nullptr) {
      pw_thread_loop_lock(loop);
      if (registry != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
      registry = nullptr;
      if (core != nullptr) pw_core_disconnect(core);
      core = nullptr;
      pw_thread_loop_unlock(loop);
      pw_thread_loop_stop(loop);
    }
    if (context != nullptr) pw_context_destroy(context);
    if (loop != nullptr) pw_thread_loop_destroy(loop);
  }

  bool connect() {
    loop = pw_thread_loop_new("cv-input", nullptr);
    if (loop == nullptr) return false;
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (context == nullptr || pw_thread_loop_start(loop) != 0) return false;
    pw_thread_loop_lock(loop);
    core = pw_context_connect(context, nullptr, 0);
    // The node of a named device is watched: its removal is the device going away (the stream
    // itself only pauses, unlinked).
    if (core != nullptr && !target.empty()) {
      registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
      static const pw_registry_events events = make_registry_events();
      if (registry != nullptr) pw_registry_add_listener(registry, &registryListener, &events, this);
    }
    pw_thread_loop_unlock(loop);
    return core != nullptr;
  }

  cv_status start(cv_capture* c) override {
    if (core == nullptr) return CV_ERR_DEVICE;
    capture = c;
    pw_thread_loop_lock(loop);
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Production",
                          PW_KEY_APP_NAME, "Corvane", PW_KEY_NODE_NAME, "corvane-capture",
                          // The node's own channels, as many and in its order,
                          // never remixed to a speaker layout.
                          PW_KEY_STREAM_DONT_REMIX, "true", nullptr);
    if (!target.empty()) pw_properties_set(props, PW_KEY_TARGET_OBJECT, target.c_str());
    static const pw_stream_events events = make_events();
    stream = pw_stream_new(core, "Corvane capture", props);
    if (stream == nullptr) {
      pw_thread_loop_unlock(loop);
      return CV_ERR_DEVICE;
    }
    pw_stream_add_listener(stream, &listener, &events, this);
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_audio_info_raw info = SPA_AUDIO_INFO_RAW_INIT(.format = SPA_AUDIO_FORMAT_F32);
    // Every channel of the node: left open, the server would settle on two, and a rig's
    // third channel would never arrive.
    if (wanted > 0 && wanted <= SPA_AUDIO_MAX_CHANNELS) {
      info.channels = wanted;
      info.flags = SPA_AUDIO_FLAG_UNPOSITIONED;
    }
    const spa_pod* params[1] = {spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
    const int rc =
        pw_stream_connect(stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                       PW_STREAM_FLAG_RT_PROCESS),
                          params, 1);
    bool ok = rc >= 0 && wait_for([&] { return rate > 0 || state == PW_STREAM_STATE_ERROR; });
    ok = ok && rate > 0;
    pw_thread_loop_unlock(loop);
    if (!ok) {
      stop();
      return CV_ERR_DEVICE;
    }
    return CV_OK;
  }

  bool stop() override {
    if (loop == nullptr || stream == nullptr) return true;
    pw_thread_loop_lock(loop);
    pw_stream_disconnect(stream);
    pw_stream_destroy(stream);
    stream = nullptr;
    pw_thread_loop_unlock(loop);
    return true;
  }

  double nominalRate() override { return rate.load(); }
  bool alive() override { return state != PW_STREAM_STATE_ERROR && core != nullptr && !gone; }

 private:
  template <class F>
  bool wait_for(F done) {
    return wait_on_loop(loop, std::chrono::seconds(5), done);
  }

  static pw_registry_events make_registry_events() {
    pw_registry_events ev{};
    ev.version = PW_VERSION_REGISTRY_EVENTS;
    ev.global = [](void* self, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
      auto* in = static_cast<PipeWireInput*>(self);
      if (props == nullptr || std::string_view(type) != PW_TYPE_INTERFACE_Node) return;
      const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
      if (name != nullptr && in->target == name) in->node = id;
    };
    ev.global_remove = [](void* self, uint32_t id) {
      auto* in = static_cast<PipeWireInput*>(self);
      if (id != in->node) return;
      in->node = SPA_ID_INVALID;
      in->gone = true;
      if (in->capture != nullptr) in->capture->device_lost.store(true);
      pw_thread_loop_signal(in->loop, false);
    };
    return ev;
  }

  static pw_stream_events make_events() {
    pw_stream_events ev{};
    ev.version = PW_VERSION_STREAM_EVENTS;
    ev.state_changed = [](void* self, pw_stream_state, pw_stream_state now, const char*) {
      auto* in = static_cast<PipeWireInput*>(self);
      in->state = now;
      if (now == PW_STREAM_STATE_ERROR && in->capture != nullptr) in->capture->device_lost.store(true);
      pw_thread_loop_signal(in->loop, false);
    };
    ev.param_changed = [](void* self, uint32_t id, const spa_pod* param) {
      auto* in = static_cast<PipeWireInput*>(self);
      if (param == nullptr || id != SPA_PARAM_Format) return;
      spa_audio_info_raw info{};
      if (spa_format_audio_raw_parse(param, &info) < 0) return;
      in->channels.store(info.channels);
      in->rate.store(info.rate);
      // A take follows a new rate from the next cycle on.
      if (in->capture != nullptr && info.rate > 0) in->capture->input_rate.store(info.rate);
      pw_thread_loop_signal(in->loop, false);
    };
    ev.process = [](void* self) { static_cast<PipeWireInput*>(self)->process(); };
    return ev;
  }

  // The real-time cycle.
  void process() {
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (b == nullptr) return;
    const spa_data& d = b->buffer->datas[0];
    const std::uint32_t nch = channels.load(std::memory_order_relaxed);
    // Once the named device is gone the session manager may move the stream to another source:
    // nothing of that one goes into the take.
    const bool moved = gone.load(std::memory_order_relaxed);
    if (d.data != nullptr && d.chunk != nullptr && nch > 0 && capture != nullptr && !moved) {
      const auto* base = static_cast<const float*>(SPA_PTROFF(d.data, d.chunk->offset, void));
      const std::uint32_t frames = d.chunk->size / (nch * 4);
      const float* data[kMaxSources];
      std::uint32_t step[kMaxSources];
      bool have = frames > 0;
      for (std::uint32_t i = 0; i < capture->sources && have; ++i) {
        if (capture->channels[i] >= nch) have = false;
        data[i] = base + capture->channels[i];
        step[i] = nch;
      }
      if (have) {
        pw_time t{};
        std::uint64_t host = host_now_rt();
        double x = sample_time;
        if (pw_stream_get_time_n(stream, &t, sizeof t) == 0 && t.now > 0 && t.rate.denom > 0) {
          host = static_cast<std::uint64_t>(t.now);
          // The graph's own position, so that cycles the server skipped show as a gap
          // (filled with silence) rather than as a slower clock.
          x = std::floor(static_cast<double>(t.ticks) * t.rate.num / t.rate.denom *
                         rate.load(std::memory_order_relaxed));
        }
        capture_frames(capture, data, step, frames, x, host);
        sample_time = x + frames;
      }
    }
    pw_stream_queue_buffer(stream, b);
  }

  std::string target;
  std::uint32_t wanted = 0;
  cv_capture* capture = nullptr;
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  pw_registry* registry = nullptr;
  spa_hook registryListener{};
  std::uint32_t node = SPA_ID_INVALID;  // the named device's node, once the registry told it
  std::atomic<bool> gone{false};
  volatile pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;
  std::atomic<double> rate{0};
  std::atomic<std::uint32_t> channels{0};
  double sample_time = 0;
};

}  // namespace

std::unique_ptr<CaptureInput> open_pipewire_input(const std::string& uid, cv_status& status) {
  pipewire_init_once();
  cv_device devices[64];
  const std::uint32_t n = cv_devices_list(devices, 64);
  const cv_device* found = nullptr;
  for (std::uint32_t i = 0; i < n && found == nullptr; ++i)
    if (uid.empty() ? devices[i].default_input != 0 : uid == devices[i].uid) found = &devices[i];
  if (!uid.empty() && found == nullptr) {
    status = CV_ERR_DEVICE;
    return nullptr;
  }
  auto in = std::make_unique<PipeWireInput>(uid, found != nullptr ? found->input_channels : 0);
  if (!in->connect()) {
    status = CV_ERR_DEVICE;
    return nullptr;
  }
  status = CV_OK;
  return in;
}

}  // namespace cv
