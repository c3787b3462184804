#pragma once
// Why a request to the agent engine failed.
#include <QString>

namespace Producer {

struct OstrelEngineError {
  enum class Kind {
    rpc,             // an error answer of the engine, or a result the client cannot use
    missingBinary,   // the engine program is not an executable file
    processStopped,  // no engine is connected, its output ended, or it was closed
    system,          // the system refused to start the program or to write to it
  };

  Kind kind = Kind::rpc;
  QString message;  // for rpc and system

  static OstrelEngineError rpc(QString message) { return {Kind::rpc, std::move(message)}; }
  static OstrelEngineError missingBinary() { return {Kind::missingBinary, {}}; }
  static OstrelEngineError processStopped() { return {Kind::processStopped, {}}; }
  static OstrelEngineError system(QString message) { return {Kind::system, std::move(message)}; }

  bool operator==(const OstrelEngineError&) const = default;
};

}  // namespace Producer
