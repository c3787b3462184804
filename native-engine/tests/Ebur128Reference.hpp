/*
 * Binds six libebur128 functions with dlopen, so the tests need its header to build but no link to
 * it. Ebur128::get() does this once and returns a shared table, or null if the library or a symbol
 * is absent; callers check for null before passing the table to measure().
 */
#pragma once
// libebur128, loaded at run time, as the independent loudness reference of the tests.
#include <dlfcn.h>
#include <ebur128.h>

#include <cmath>
#include <optional>

#include "SignalSupport.hpp"

namespace cvref {

struct Ebur128 {
  decltype(&ebur128_init) init = nullptr;
  decltype(&ebur128_add_frames_float) add = nullptr;
  decltype(&ebur128_loudness_global) global = nullptr;
  decltype(&ebur128_loudness_range) range = nullptr;
  decltype(&ebur128_true_peak) truePeak = nullptr;
  decltype(&ebur128_destroy) destroy = nullptr;

  static const Ebur128* get() {
    static std::optional<Ebur128> lib = []() -> std::optional<Ebur128> {
      // The handle is not closed, because the function pointers must stay valid for later calls.
      void* h = ::dlopen("libebur128.so.1", RTLD_NOW);
      if (h == nullptr) return std::nullopt;
      Ebur128 e;
      e.init = reinterpret_cast<decltype(e.init)>(::dlsym(h, "ebur128_init"));
      e.add = reinterpret_cast<decltype(e.add)>(::dlsym(h, "ebur128_add_frames_float"));
      e.global = reinterpret_cast<decltype(e.global)>(::dlsym(h, "ebur128_loudness_global"));
      e.range = reinterpret_cast<decltype(e.range)>(::dlsym(h, "ebur128_loudness_range"));
      e.truePeak = reinterpret_cast<decltype(e.truePeak)>(::dlsym(h, "ebur128_true_peak"));
      e.destroy = reinterpret_cast<decltype(e.destroy)>(::dlsym(h, "ebur128_destroy"));
      if (!e.init || !e.add || !e.global || !e.range || !e.truePeak || !e.destroy) return std::nullopt;
      return e;
    }();
    return lib ? &*lib : nullptr;
  }
};

struct Reading {
  double integrated, range, truePeak;
};

inline Reading measure(const Ebur128& lib, const cvsig::Signal& s) {
  // The rate is fixed, so the signal has to be at 48 kHz.
  ebur128_state* st = lib.init(s.channels, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
  lib.add(st, s.samples.data(), static_cast<size_t>(s.frames()));
  Reading r{};
  lib.global(st, &r.integrated);
  lib.range(st, &r.range);
  double peak = 0;
  for (unsigned c = 0; c < s.channels; ++c) {
    double p = 0;
    lib.truePeak(st, c, &p);
    peak = std::max(peak, p);
  }
  // The library gives linear peaks per channel. The largest becomes decibels, 0.5 giving about
  // -6.02, and silence gives minus infinity.
  r.truePeak = peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
  lib.destroy(&st);
  return r;
}

}  // namespace cvref
