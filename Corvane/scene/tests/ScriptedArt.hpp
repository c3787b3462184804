#pragma once
// The drawn-art service over a backend client of the scripted test backend, made apart from the
// tests so that they need none of the client's headers.
#include "SceneArt.hpp"
#include "support/TestBackend.hpp"

#include <optional>
#include <string>

std::optional<Corvane::SceneArt> scriptedArt(const Tandry::Testing::TestBackend& backend, std::string* problem);
