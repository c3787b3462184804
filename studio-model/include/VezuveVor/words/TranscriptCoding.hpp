#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "VezuveVor/words/Transcript.hpp"
#include "VezuveVor/words/TranscriptError.hpp"

// The transcript document: compact JSON with sorted keys and unescaped slashes.
namespace VezuveVor::TranscriptCoding {

// The document's bytes. Does not check the transcript's rules; fails only when the transcript
// cannot be serialised (a text that is not valid UTF-8).
std::expected<std::string, TranscriptError> encode(const Transcript& transcript);
// A valid transcript from a document; refuses newer formats and damaged documents.
std::expected<Transcript, TranscriptError> decode(std::string_view bytes);
// A transcript from the hosted speech-to-text service's answer for one audio file.
std::expected<Transcript, TranscriptError> scribe(std::string_view answer);

}  // namespace VezuveVor::TranscriptCoding
