// The list of audio devices on PipeWire: every audio source and sink node, and the
// output streams of other applications, with channel counts from their ports and the
// default source from the "default" metadata.
#include "PipeWire.hpp"

#include <chrono>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "cv_capture.h"
#include "pipewire/PipeWireSupport.hpp"

namespace {

// Packs four characters into one number, the first in the top byte: "usb " gives 0x75736220. The
// array length of 5 counts the terminating zero, so a literal of another length does not compile.
constexpr std::uint32_t code(const char (&c)[5]) {
  return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
         (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

// The texts are copied into strings because the property dictionary they come from is valid only
// during the registry callback.
struct Node {
  std::uint32_t id = 0;
  std::string name, description, mediaClass, api, bus, formFactor, factory;
  std::string appId, appName, binary;
  std::int64_t pid = 0;
  double rate = 0;
  std::uint32_t inPorts = 0, outPorts = 0;
};

// State of one scan, filled by callbacks on the loop's thread and read under the loop's lock.
// PipeWire links the hooks in by address and the callbacks get a pointer to the scan, so it must
// stay in place until `scanned` has torn the connection down.
struct Scan {
  pw_thread_loop* loop = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  spa_hook registryListener{}, coreListener{}, metadataListener{};
  pw_metadata* metadata = nullptr;
  std::vector<Node> nodes;
  struct Ports {
    std::uint32_t in = 0, out = 0, monitors = 0;  // monitors: output ports marked as monitors
  };
  // Keyed by node id and kept apart from `nodes`, so a port can be counted whether or not its node
  // has been listed yet.
  std::map<std::uint32_t, Ports> ports;
  std::string defaultSource;
  int syncSeq = -1;
  bool done = false;
  // Output streams bound for their state (the process list only).
  bool bindStreams = false;
  struct Bound {
    std::uint32_t id = 0;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
    bool running = false;
  };
  // A list, not a vector: each listener hook and the data pointer given to it must keep their
  // address while further streams are added.
  std::list<Bound> streams;
};

// The state counts only when its bit is set in the change mask; other updates leave `running` as
// it was.
void on_node_info(void* data, const pw_node_info* info) {
  auto* bound = static_cast<Scan::Bound*>(data);
  if (info != nullptr && (info->change_mask & PW_NODE_CHANGE_MASK_STATE) != 0)
    bound->running = info->state == PW_NODE_STATE_RUNNING;
}

// A missing property becomes an empty text, since a std::string must not be built from null.
const char* prop(const spa_dict* props, const char* key) {
  const char* v = spa_dict_lookup(props, key);
  return v != nullptr ? v : "";
}

// Called on the loop's thread for each global the registry announces. Nodes and ports are recorded
// from their properties alone; the metadata, and on request the streams, are bound here so that
// their own events follow in the second round trip.
void list_global(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
  auto* s = static_cast<Scan*>(data);
  if (props == nullptr) return;
  if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
    Node n;
    n.id = id;
    n.name = prop(props, PW_KEY_NODE_NAME);
    n.description = prop(props, PW_KEY_NODE_DESCRIPTION);
    // A node without a description shows its application's name, and failing that its node name.
    if (n.description.empty()) n.description = prop(props, PW_KEY_APP_NAME);
    if (n.description.empty()) n.description = n.name;
    n.mediaClass = prop(props, PW_KEY_MEDIA_CLASS);
    n.api = prop(props, "device.api");
    n.bus = prop(props, "device.bus");
    n.formFactor = prop(props, "device.form-factor");
    n.factory = prop(props, PW_KEY_FACTORY_NAME);
    const char* rate = spa_dict_lookup(props, "audio.rate");
    if (rate != nullptr) n.rate = std::strtod(rate, nullptr);
    n.appId = prop(props, PW_KEY_APP_ID);
    n.appName = prop(props, PW_KEY_APP_NAME);
    n.binary = prop(props, PW_KEY_APP_PROCESS_BINARY);
    // Without the property the text is empty and parses to 0, so a pid of 0 means unknown.
    n.pid = std::strtoll(prop(props, PW_KEY_APP_PROCESS_ID), nullptr, 10);
    // The prefix test also admits longer classes such as "Audio/Source/Virtual"; of the streams,
    // only audio outputs are kept.
    if (n.mediaClass.rfind("Audio/", 0) == 0 || n.mediaClass == "Stream/Output/Audio") s->nodes.push_back(n);
    if (s->bindStreams && n.mediaClass == "Stream/Output/Audio") {
      static const pw_node_events nodeEvents = [] {
        pw_node_events ev{};
        ev.version = PW_VERSION_NODE_EVENTS;
        ev.info = on_node_info;
        return ev;
      }();
      // The entry is created before the bind so that the listener gets its final address. If the
      // bind fails, the entry stays with a null proxy and counts as not running.
      auto& bound = s->streams.emplace_back();
      bound.id = id;
      bound.proxy = static_cast<pw_proxy*>(pw_registry_bind(s->registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
      if (bound.proxy != nullptr)
        pw_proxy_add_object_listener(bound.proxy, &bound.listener, &nodeEvents, &bound);
    }
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
    const char* node = spa_dict_lookup(props, PW_KEY_NODE_ID);
    if (node == nullptr) return;
    // The first port of a node creates its entry with all counts at zero.
    auto& count = s->ports[static_cast<std::uint32_t>(std::strtoul(node, nullptr, 10))];
    if (std::strcmp(prop(props, PW_KEY_PORT_DIRECTION), "in") == 0)
      ++count.in;
    else if (std::strcmp(prop(props, PW_KEY_PORT_MONITOR), "true") == 0)
      ++count.monitors;
    else
      ++count.out;
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 && s->metadata == nullptr &&
             std::strcmp(prop(props, PW_KEY_METADATA_NAME), "default") == 0) {
    s->metadata = static_cast<pw_metadata*>(
        pw_registry_bind(s->registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
    static const pw_metadata_events events = [] {
      pw_metadata_events ev{};
      ev.version = PW_VERSION_METADATA_EVENTS;
      ev.property = [](void* context, uint32_t, const char* key, const char*, const char* value) {
        auto* scan = static_cast<Scan*>(context);
        // A removed default arrives as a null value and leaves the last known name in place.
        if (key != nullptr && value != nullptr && std::strcmp(key, "default.audio.source") == 0) {
          // value is {"name":"..."}
          std::string v = value;
          // For {"name":"mic"} the key is found at 1 and the colon at 7, so the value's quotes are
          // at 8 and 12 and substr(9, 3) gives mic. Escapes within the name are not decoded.
          const auto at = v.find("\"name\"");
          if (at != std::string::npos) {
            const auto open = v.find('"', v.find(':', at) + 1);
            const auto close = v.find('"', open + 1);
            if (open != std::string::npos && close != std::string::npos)
              scan->defaultSource = v.substr(open + 1, close - open - 1);
          }
        }
        return 0;
      };
      return ev;
    }();
    if (s->metadata != nullptr) pw_metadata_add_listener(s->metadata, &s->metadataListener, &events, s);
  }
}

// `size` must be at least 1, for the terminating zero. With size 4 and the bytes 61 62 C3 A9, n
// starts at 3, where A9 is a continuation byte, and steps back to 2: only the two whole characters
// are copied.
void copy_text(char* out, std::size_t size, const std::string& text) {
  // Cut at a character boundary so that the text stays valid UTF-8.
  std::size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// Reads the server's nodes, ports and default source into the scan (two round trips: the
// globals, then the metadata's properties and the bound streams' states) and hands it to `use`
// while the loop is locked. False when no server answered.
bool scanned(Scan& s, const std::function<void(const Scan&)>& use) {
  cv::pipewire_init_once();
  s.loop = pw_thread_loop_new("cv-devices", nullptr);
  if (s.loop == nullptr) return false;
  pw_context* context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  // No connection exists yet on this path, so only the context and the loop have to go, the
  // context first because it uses the loop.
  if (context == nullptr || pw_thread_loop_start(s.loop) != 0) {
    if (context != nullptr) pw_context_destroy(context);
    pw_thread_loop_destroy(s.loop);
    return false;
  }
  // The loop's thread now runs and holds this lock while it dispatches callbacks, so the
  // connection and the scan are touched only under it.
  pw_thread_loop_lock(s.loop);
  s.core = pw_context_connect(context, nullptr, 0);
  bool ok = s.core != nullptr;
  if (ok) {
    s.registry = pw_core_get_registry(s.core, PW_VERSION_REGISTRY, 0);
    // The event tables are static because PipeWire keeps a pointer to them, not a copy.
    static const pw_registry_events registryEvents = [] {
      pw_registry_events ev{};
      ev.version = PW_VERSION_REGISTRY_EVENTS;
      ev.global = list_global;
      return ev;
    }();
    static const pw_core_events coreEvents = [] {
      pw_core_events ev{};
      ev.version = PW_VERSION_CORE_EVENTS;
      ev.done = [](void* data, uint32_t id, int seq) {
        auto* scan = static_cast<Scan*>(data);
        // Only the answer to the latest sync ends the wait; an earlier number is ignored.
        if (id == PW_ID_CORE && seq == scan->syncSeq) {
          scan->done = true;
          pw_thread_loop_signal(scan->loop, false);
        }
      };
      return ev;
    }();
    pw_registry_add_listener(s.registry, &s.registryListener, &registryEvents, &s);
    pw_core_add_listener(s.core, &s.coreListener, &coreEvents, &s);
    // The server answers in order: the first answer follows the existing globals, and the second
    // follows the first events of whatever list_global bound meanwhile. Each round waits up to 3
    // seconds, so a silent server costs one round and fails the scan.
    for (int round = 0; round < 2 && ok; ++round) {
      s.done = false;
      // The lock is held from the sync until the wait, so the answer cannot be handled before its
      // number is stored.
      s.syncSeq = pw_core_sync(s.core, PW_ID_CORE, 0);
      ok = cv::wait_on_loop(s.loop, std::chrono::seconds(3), [&] { return s.done; });
    }
  }
  if (ok) use(s);
  // Proxies go before the core, because disconnecting it destroys those still attached and would
  // leave these pointers dangling.
  for (auto& bound : s.streams)
    if (bound.proxy != nullptr) pw_proxy_destroy(bound.proxy);
  if (s.metadata != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(s.metadata));
  if (s.registry != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(s.registry));
  if (s.core != nullptr) pw_core_disconnect(s.core);
  // Unlocked before the stop, which joins the loop's thread: that thread may need the lock to
  // finish.
  pw_thread_loop_unlock(s.loop);
  pw_thread_loop_stop(s.loop);
  pw_context_destroy(context);
  pw_thread_loop_destroy(s.loop);
  return ok;
}

}  // namespace

// Returns how many entries were filled, cut off at `capacity`. 0 stands for no devices, unusable
// arguments and a failed scan alike.
extern "C" uint32_t cv_devices_list(cv_device* out, uint32_t capacity) {
  try {
    if (out == nullptr || capacity == 0) return 0;
    Scan s;
    std::uint32_t filled = 0;
    scanned(s, [&](const Scan& scan) {
      for (const Node& n : scan.nodes) {
        if (filled == capacity) break;
        cv_device& d = out[filled];
        std::memset(&d, 0, sizeof d);
        d.id = n.id;
        copy_text(d.name, sizeof d.name, n.description);
        copy_text(d.uid, sizeof d.uid, n.name);
        // A node that announced no ports is still listed, with zero channels.
        const auto found = scan.ports.find(n.id);
        const auto ports = found != scan.ports.end() ? found->second : Scan::Ports{};
        const bool source = n.mediaClass.find("Source") != std::string::npos;
        const bool sink = n.mediaClass.find("Sink") != std::string::npos;
        const bool duplex = n.mediaClass.find("Duplex") != std::string::npos;
        const bool stream = n.mediaClass.rfind("Stream/", 0) == 0;
        // Monitor ports count as capture channels only where is_capture_port accepts the node's
        // class. A stream with two plain output ports gets 2 input channels and 0 output channels.
        const std::uint32_t capture = ports.out + (cv::is_capture_port(n.mediaClass, true) ? ports.monitors : 0);
        d.input_channels = (source || duplex || stream) ? capture : 0;
        d.output_channels = (sink || duplex) ? ports.in : 0;
        // The first match wins, so a virtual node on the USB bus is reported as "usb ". With no
        // match the transport stays 0 from the memset.
        if (n.api == "bluez5")
          d.transport = code("blue");
        else if (n.bus == "usb")
          d.transport = code("usb ");
        else if (stream)
          d.transport = code("appl");  // another application's output stream
        else if (n.factory == "support.null-audio-sink" || n.mediaClass.find("Virtual") != std::string::npos)
          d.transport = code("virt");
        else if (n.formFactor == "internal" || n.bus == "pci")
          d.transport = code("bltn");
        d.bluetooth = d.transport == code("blue") ? 1 : 0;
        d.built_in = d.transport == code("bltn") ? 1 : 0;
        d.rate = n.rate;
        // With no default announced, no device is marked.
        d.default_input = (!scan.defaultSource.empty() && n.name == scan.defaultSource) ? 1 : 0;
        ++filled;
      }
    });
    return filled;
  } catch (...) {
    return 0;
  }
}

// Gives one entry per output stream, not per application: a program playing two streams appears
// twice.
extern "C" uint32_t cv_processes_list(cv_process* out, uint32_t capacity) {
  try {
    if (out == nullptr || capacity == 0) return 0;
    Scan s;
    // Set before the scan, since list_global reads it as the nodes arrive.
    s.bindStreams = true;
    std::uint32_t filled = 0;
    scanned(s, [&](const Scan& scan) {
      for (const Node& n : scan.nodes) {
        if (filled == capacity) break;
        if (n.mediaClass != "Stream/Output/Audio") continue;
        cv_process& p = out[filled];
        std::memset(&p, 0, sizeof p);
        // Falls back from application id to binary to node name, so an entry has an id whenever
        // one of them is known.
        const std::string& id = !n.appId.empty() ? n.appId : !n.binary.empty() ? n.binary : n.name;
        copy_text(p.app_id, sizeof p.app_id, id);
        copy_text(p.name, sizeof p.name, !n.appName.empty() ? n.appName : n.description);
        p.pid = n.pid;
        // A stream whose state never arrived stays at 0, not playing.
        for (const auto& bound : scan.streams)
          if (bound.id == n.id) p.playing = bound.running ? 1 : 0;
        ++filled;
      }
    });
    return filled;
  } catch (...) {
    return 0;
  }
}
