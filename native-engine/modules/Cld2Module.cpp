// The CLD2 module: the one shared object that links CLD2, loaded by Cld2.cpp on the first call.
#include "Cld2Functions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::cld2::Functions* corvane_cld2_functions() {
  static const cv::cld2::Functions table{&::CLD2::DetectLanguageCheckUTF8, &::CLD2::DetectLanguageSummary,
                                         &::CLD2::LanguageCode};
  return &table;
}
