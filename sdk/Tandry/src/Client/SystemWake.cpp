/*
 * Listens on the system D-Bus for the machine's sleep and for changes of network state, and passes
 * them to handlers. start() launches a thread with its own GLib main context and returns once the
 * subscriptions are made; the handlers then run on that thread until the destructor stops the loop
 * and joins it. GIO is loaded at run time, and without it a watch exists but reports nothing.
 * watchForConsent() builds on start() to run one action on waking or on regaining the network.
 */
#include "Tandry/Client/SystemWake.hpp"

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/SystemLibrary.hpp"

#include <gio/gio.h>

#include <atomic>
#include <optional>
#include <future>
#include <thread>

namespace Tandry {

namespace {

// The functions of GIO (and of GLib beneath it) that the watch calls, looked up when a watch first
// starts (see `Runtime::SystemLibrary`).
// clang-format off
#define TANDRY_GIO_FUNCTIONS(X) \
  X(g_bus_get_sync) X(g_dbus_connection_flush_sync) X(g_dbus_connection_signal_subscribe) \
  X(g_dbus_connection_signal_unsubscribe) X(g_error_free) X(g_main_context_invoke) X(g_main_context_new) \
  X(g_main_context_pop_thread_default) X(g_main_context_push_thread_default) X(g_main_context_unref) \
  X(g_main_loop_new) X(g_main_loop_quit) X(g_main_loop_run) X(g_main_loop_unref) X(g_object_unref) \
  X(g_variant_get) X(g_variant_is_of_type)
// clang-format on

struct GioFunctions {
  // One slot for each name in the list above: a GIO function has to be listed there before gio()
  // can reach it.
  TANDRY_GIO_FUNCTIONS(TANDRY_FUNCTION_SLOT)
};

// The functions, or nullptr when GIO cannot be loaded.
const GioFunctions* gioFunctions() {
  return Runtime::boundOnce<GioFunctions>("libgio-2.0.so.0", TANDRY_BIND_ALL(GioFunctions, TANDRY_GIO_FUNCTIONS),
                                          nullptr);
}

// Only reached by a watch that started, which needs the functions.
const GioFunctions& gio() { return *gioFunctions(); }

// One flag for the whole process, atomic so that any thread may read or set it.
std::atomic<bool> application{false};
// NetworkManager's NM_STATE_CONNECTED_GLOBAL.
constexpr guint32 connectedGlobal = 70;

}  // namespace

// The state of one started watch. The thread holds a plain pointer to it, so it must stay in place
// until the thread is joined.
struct SystemWake::Running {
  Handlers handlers;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GDBusConnection* bus = nullptr;
  guint sleepWatch = 0;
  guint networkWatch = 0;
  // Starts below connectedGlobal, so a first report of 70 counts as the network coming back.
  guint32 networkState = 0;
  std::thread thread;

  static void onSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      gpointer self) {
    auto* running = static_cast<Running*>(self);
    // g_variant_get needs the exact type, so a signal with other contents is ignored.
    if (!gio().g_variant_is_of_type(parameters, reinterpret_cast<const GVariantType*>("(b)"))) return;
    gboolean sleeping = FALSE;
    gio().g_variant_get(parameters, "(b)", &sleeping);
    // The signal carries true before sleep and false after it, hence the negation.
    if (running->handlers.awake) running->handlers.awake(!sleeping);
  }

  static void onNetwork(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer self) {
    auto* running = static_cast<Running*>(self);
    if (!gio().g_variant_is_of_type(parameters, reinterpret_cast<const GVariantType*>("(u)"))) return;
    guint32 state = 0;
    gio().g_variant_get(parameters, "(u)", &state);
    // Only the crossing counts: 50 to 70 is a return, 70 to 70 is not. It has to be worked out
    // before networkState is overwritten.
    bool back = state >= connectedGlobal && running->networkState < connectedGlobal;
    running->networkState = state;
    if (running->handlers.networkState) running->handlers.networkState(state);
    if (back && running->handlers.networkBack) running->handlers.networkBack();
  }

  void run(std::promise<void>& started) {
    // GDBus delivers signals in the context that is the thread's default at the time of
    // subscribing, so this must come first.
    gio().g_main_context_push_thread_default(context);
    GError* error = nullptr;
    bus = gio().g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (error) gio().g_error_free(error);
    if (bus) {
      sleepWatch = gio().g_dbus_connection_signal_subscribe(
          bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
          nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSleep, this, nullptr);
      networkWatch = gio().g_dbus_connection_signal_subscribe(
          bus, "org.freedesktop.NetworkManager", "org.freedesktop.NetworkManager", "StateChanged",
          "/org/freedesktop/NetworkManager", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onNetwork, this, nullptr);
      // The subscriptions reach the bus before the watch counts as started.
      gio().g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    // Set even when there was no bus, or start() would wait forever. The loop runs in that case
    // too, so that the destructor can end every watch in the same way.
    started.set_value();
    gio().g_main_loop_run(loop);
    if (bus) {
      gio().g_dbus_connection_signal_unsubscribe(bus, sleepWatch);
      gio().g_dbus_connection_signal_unsubscribe(bus, networkWatch);
      gio().g_object_unref(bus);
    }
    gio().g_main_context_pop_thread_default(context);
  }
};

std::shared_ptr<SystemWake> SystemWake::start(Handlers handlers) {
  // Without GIO there is no bus to hear: a watch that never reports.
  if (!gioFunctions()) return std::shared_ptr<SystemWake>(new SystemWake(nullptr));
  auto running = std::make_unique<Running>();
  running->handlers = std::move(handlers);
  running->context = gio().g_main_context_new();
  running->loop = gio().g_main_loop_new(running->context, FALSE);
  std::promise<void> started;
  auto ready = started.get_future();
  // The thread borrows the promise, a local here, so start() must not return before it has been
  // set.
  running->thread = std::thread([raw = running.get(), &started] { raw->run(started); });
  ready.wait();
  return std::shared_ptr<SystemWake>(new SystemWake(std::move(running)));
}

SystemWake::SystemWake(std::unique_ptr<Running> running) : running_(std::move(running)) {}

SystemWake::~SystemWake() {
  if (!running_) return;
  // The quit is queued on the loop's own context. Called directly, it could come before
  // g_main_loop_run, which would then start regardless, and the join below would never end.
  gio().g_main_context_invoke(
      running_->context,
      [](gpointer loop) -> gboolean {
        gio().g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      running_->loop);
  // Waits for a handler that is still running, so the last reference has to be dropped on another
  // thread. The loop and context are released only after this.
  if (running_->thread.joinable()) running_->thread.join();
  gio().g_main_loop_unref(running_->loop);
  gio().g_main_context_unref(running_->context);
}

std::function<void()> SystemWake::watchForConsent(std::function<void()> action) {
  auto last = std::make_shared<Locked<std::optional<unsigned>>>();
  auto watch = start({[action](bool awake) {
                        if (awake) action();
                      },
                      nullptr,
                      [action, last](unsigned state) {
                        auto previous = last->withLock([&](auto& held) { return std::exchange(held, state); });
                        // The first report only sets the baseline: 70 alone does nothing, 20
                        // followed by 70 runs the action.
                        if (previous && *previous < connectedGlobal && state >= connectedGlobal) action();
                      }});
  // The returned function and its copies share the watch, which also ends when the last of them is
  // destroyed.
  auto held = std::make_shared<Locked<std::shared_ptr<SystemWake>>>(std::move(watch));
  return [held] {
    // Taken out under the lock but destroyed outside it, because destroying joins the watch's
    // thread. A second call finds nullptr and does nothing.
    auto ended = held->withLock([](auto& value) { return std::exchange(value, nullptr); });
    ended.reset();
  };
}

void SystemWake::setApplication(bool value) { application = value; }
bool SystemWake::isApplication() { return application; }

}  // namespace Tandry
