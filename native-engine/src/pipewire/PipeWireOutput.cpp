// The output device on PipeWire: one playback stream on the default sink. The stream
// names no target, so the session manager moves it when the default output changes;
// rate and latency come from the stream's own timing in every cycle. Without any sink
// the session manager fails the stream, and no device is opened.
#include "PipeWire.hpp"
#include <spa/param/audio/format-utils.h>

#include <chrono>
#include <mutex>

#include "core/EngineTexts.hpp"
#include "core/HostClock.hpp"
#include "output/EngineCore.hpp"
#include "output/OutputDevice.hpp"
#include "pipewire/PipeWireSupport.hpp"

namespace cv {

namespace {

class PipeWireOutput final : public OutputDevice {
 public:
  explicit PipeWireOutput(cv_engine* e) : engine(e) {}
  ~PipeWireOutput() override { stop(); }

  bool start(std::string& problem) {
    loop = pw_thread_loop_new("cv-output", nullptr);
    if (loop == nullptr) {
      problem = texts::kNoAudioServer;
      return false;
    }
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (context == nullptr || pw_thread_loop_start(loop) != 0) {
      problem = texts::kNoAudioServer;
      return false;
    }
    pw_thread_loop_lock(loop);
    core = pw_context_connect(context, nullptr, 0);
    if (core == nullptr) {
      pw_thread_loop_unlock(loop);
      problem = texts::kNoAudioServer;
      return false;
    }
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
                          PW_KEY_APP_NAME, "Corvane", PW_KEY_NODE_NAME, "corvane-playback", nullptr);
    static const pw_stream_events events = make_events();
    stream = pw_stream_new(core, "Corvane playback", props);
    if (stream == nullptr) {
      pw_thread_loop_unlock(loop);
      problem = texts::kNoOutputStream;
      return false;
    }
    pw_stream_add_listener(stream, &listener, &events, this);
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_audio_info_raw info = SPA_AUDIO_INFO_RAW_INIT(.format = SPA_AUDIO_FORMAT_F32, .rate = 48000, .channels = 2);
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
    const int rc =
        pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                       PW_STREAM_FLAG_RT_PROCESS),
                          params, 1);
    if (rc < 0) {
      pw_thread_loop_unlock(loop);
      problem = texts::kOutputRefused;
      return false;
    }
    // Wait (bounded) until the stream runs on a device or the server refused it. Accepted is not
    // enough: with no output device the session manager fails the paused stream a moment later,
    // and a stream that never runs plays nothing.
    wait_on_loop(loop, std::chrono::seconds(5),
                 [&] { return state == PW_STREAM_STATE_STREAMING || state == PW_STREAM_STATE_ERROR; });
    const pw_stream_state reached = state;
    pw_thread_loop_unlock(loop);
    if (reached == PW_STREAM_STATE_ERROR) {
      problem = texts::kNoOutputDevice;
      return false;
    }
    // Still only accepted when the wait ran out: kept, as the session manager may yet link it.
    if (reached != PW_STREAM_STATE_PAUSED && reached != PW_STREAM_STATE_STREAMING) {
      problem = texts::kOutputRefused;
      return false;
    }
    return true;
  }

  void stop() override {
    if (loop != nullptr) {
      pw_thread_loop_lock(loop);
      if (stream != nullptr) {
        pw_stream_disconnect(stream);
        pw_stream_destroy(stream);
        stream = nullptr;
      }
      if (core != nullptr) {
        pw_core_disconnect(core);
        core = nullptr;
      }
      pw_thread_loop_unlock(loop);
      pw_thread_loop_stop(loop);
    }
    if (context != nullptr) {
      pw_context_destroy(context);
      context = nullptr;
    }
    if (loop != nullptr) {
      pw_thread_loop_destroy(loop);
      loop = nullptr;
    }
  }

 private:
  static pw_stream_events make_events() {
    pw_stream_events ev{};
    ev.version = PW_VERSION_STREAM_EVENTS;
    ev.state_changed = [](void* self, pw_stream_state, pw_stream_state now, const char*) {
      auto* out = static_cast<PipeWireOutput*>(self);
      out->state = now;
      pw_thread_loop_signal(out->loop, false);
    };
    ev.process = [](void* self) { static_cast<PipeWireOutput*>(self)->process(); };
    return ev;
  }

  // The real-time cycle: no lock, allocation or logging.
  void process() {
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data == nullptr) {
      pw_stream_queue_buffer(stream, b);
      return;
    }
    std::uint32_t frames = d.maxsize / 8;
    if (b->requested != 0 && b->requested < frames) frames = static_cast<std::uint32_t>(b->requested);
    pw_time t{};
    std::uint64_t outputHost = host_now_rt();
    if (pw_stream_get_time_n(stream, &t, sizeof t) == 0 && t.rate.denom != 0) {
      if (t.now > 0) outputHost = static_cast<std::uint64_t>(t.now);
      engine->output_rate.store(static_cast<double>(t.rate.denom) / (t.rate.num == 0 ? 1 : t.rate.num),
                                std::memory_order_relaxed);
      const double delay = static_cast<double>(t.delay > 0 ? t.delay : 0) * t.rate.num / t.rate.denom;
      engine->latency_ticks.store(static_cast<std::uint64_t>(delay * host_ticks_per_second()),
                                  std::memory_order_relaxed);
    }
    engine_cycle(engine, static_cast<float*>(d.data), frames, outputHost, host_now_rt());
    d.chunk->offset = 0;
    d.chunk->stride = 8;
    d.chunk->size = frames * 8;
    pw_stream_queue_buffer(stream, b);
  }

  cv_engine* engine;
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  volatile pw_stream_state state = PW_STREAM_STATE_UNCONNECTED;
};

}  // namespace

std::unique_ptr<OutputDevice> open_pipewire_output(cv_engine* engine, std::string& problem) {
  pipewire_init_once();
  auto out = std::make_unique<PipeWireOutput>(engine);
  if (!out->start(problem)) return nullptr;
  return out;
}

}  // namespace cv
