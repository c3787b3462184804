#pragma once
// Sentences of the shared vocabulary for people and models.
namespace ostrel::texts {

inline constexpr const char* notAModel = " is not a model: write it as provider/model, like claude-code/opus";
inline constexpr const char* applicationDidNotAnswer = "The application did not answer ";

}  // namespace ostrel::texts
