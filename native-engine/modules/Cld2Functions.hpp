#pragma once

#include "Module.hpp"

// CLD2's functions that the programs call (the language of a written text), as one table of
// pointers, filled by the CLD2 module (libcorvane-cld2.so), which links CLD2, and loaded on the
// first call rather than as a program starts, which tells no language. CLD2 is C++ in a namespace
// of its own, which names cannot be mapped into: its callers include this in place of CLD2's header
// (it includes it) and call through the table, `cld2::functions().LanguageCode(found)`.

// CLD2's header needs FILE declared before it.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>

namespace cv::cld2 {

struct Functions {
  decltype(&::CLD2::DetectLanguageCheckUTF8) DetectLanguageCheckUTF8;
  // Of its two forms, the one without hints.
  ::CLD2::Language (*DetectLanguageSummary)(const char* buffer, int length, bool plainText,
                                            ::CLD2::Language* language3, int* percent3, int* textBytes,
                                            bool* reliable);
  decltype(&::CLD2::LanguageCode) LanguageCode;
};
inline constexpr const char* kModuleFile = "libcorvane-cld2.so";
inline constexpr const char* kModuleFunction = "corvane_cld2_functions";
const Functions& functions();

}  // namespace cv::cld2
