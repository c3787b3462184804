#pragma once

#include "VezuveVor/document/StudioSound.hpp"

#include <QLocale>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace Corvane {

// One row of the Studio sound chain as the processor list shows it: whether its step is on, how
// full its bar is, its setting as a short text and what it does.
struct Processor {
  // The eight steps of the chain, in the order they run.
  class Step {
   public:
    enum Case { clean, room, breaths, tone, deess, level, compress, loudness };
    constexpr Step(Case value) : value_(value) {}
    static const std::array<Step, 8>& allCases();
    // Only the exact raw text names a step.
    static std::optional<Step> fromRawValue(std::string_view text);

    using Path = VezuveVor::StudioSound::Step VezuveVor::StudioSound::*;

    Case value() const { return value_; }
    std::string_view rawValue() const;
    QString name() const;
    QString icon() const;
    // The settings' step of the same name; none for loudness, whose switch and target are the
    // settings' own `loudness` and `target`.
    Path path() const;

    friend bool operator==(Step, Step) = default;

   private:
    Case value_;
  };

  Step step;
  bool on = false;
  double amount = 0;  // how full the bar is; the loudness row may pass 1
  QString value;
  QString detail;

  // The rows of the settings at the strength shown (0...100), in chain order.
  static std::vector<Processor> rows(const VezuveVor::StudioSound& settings, int strength,
                                     const QLocale& locale = QLocale());
  // What the row view draws: texts, the bar clamped to full, and its colours by token.
  QVariantMap variant() const;

  bool operator==(const Processor&) const = default;
};

}  // namespace Corvane
