/*
 * Adapts a recorder to the console interface, so the sealing code can hand over sealed and plain
 * pairs without knowing the recorder's type.
 */
#include "Tandro/Transit/RecorderSealedConsole.hpp"

namespace Tandro {

namespace {

class RecorderSealedConsole final : public SealedValueConsole {
 public:
  explicit RecorderSealedConsole(std::shared_ptr<Tandry::ConsoleRecorder> recorder) : recorder_(std::move(recorder)) {}
  std::uint64_t consoleEpoch() override { return static_cast<std::uint64_t>(recorder_->consoleEpoch()); }
  bool keepsSealedValues() override { return recorder_->keepsSealedValues(); }
  void keepSealed(const std::string& sealed, const std::string& plain, const std::string& field,
                  std::uint64_t epoch) override {
    recorder_->keepSealed(sealed, plain, field, static_cast<long long>(epoch));
  }

 private:
  std::shared_ptr<Tandry::ConsoleRecorder> recorder_;
};

}  // namespace

// A null recorder gives a null console, which the sealing code tests for, so the adapter's methods
// can dereference their recorder without a check.
std::shared_ptr<SealedValueConsole> sealedConsoleOf(std::shared_ptr<Tandry::ConsoleRecorder> recorder) {
  if (!recorder) return nullptr;
  return std::make_shared<RecorderSealedConsole>(std::move(recorder));
}

}  // namespace Tandro
