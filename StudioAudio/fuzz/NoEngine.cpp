// The readers never quantize; the converter, linked beside them, names the engine's quantizer.
// The seed's width is no whole block of 32, so its conversion never calls it either.
#include <cstddef>
#include <cstdlib>

extern "C" std::size_t cvw_quantize_q8_0(const float*, std::size_t, void*) { std::abort(); }
