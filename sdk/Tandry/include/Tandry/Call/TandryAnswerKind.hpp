#pragma once

namespace Tandry {

// What a status that a call's contract declares carries.
enum class TandryAnswerKind {
  json,      // a JSON body
  empty,     // no body
  raw,       // bytes of any content type
  redirect,  // a redirection, returned as it is and never followed
};

}  // namespace Tandry
