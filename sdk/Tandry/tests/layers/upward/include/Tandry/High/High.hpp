/*
 * An empty struct that Low in Low.hpp holds as a member.
 */
#pragma once

struct High {};
