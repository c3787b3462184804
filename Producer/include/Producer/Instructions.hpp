#pragma once
// The Producer's standing instructions for its brains, and the note of where the person is.
#include <QString>

namespace Producer::Instructions {

// For the agent engine's Producer sessions.
const QString& ostrelProducer();
// For Claude Code or Codex driven by the application itself.
const QString& producer();
// For the on-device model.
const QString& builtIn();

// "[The person is on: " + place + "]": the first line of every prompt.
QString place(const QString& where);

}  // namespace Producer::Instructions
