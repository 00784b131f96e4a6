#pragma once
#include <cstdint>

// The element-wise loops of the filters for double, compiled twice: for the baseline x86-64
// (two doubles per instruction) and, picked once at start-up when the processor and the OS
// support it, for AVX (four per instruction). Both give the same bits: each output is one
// IEEE product either way. `out` may not overlap the inputs except by being equal to one.
namespace Zarvo::detail
{
// out[i] = a[i] × b[i]
void multiply(const double* a, const double* b, double* out, std::int64_t n);
// out[i] = in[i] × factor
void scale(const double* in, double factor, double* out, std::int64_t n);
// out[i] = in[i] × in[i]
void square(const double* in, double* out, std::int64_t n);
// out[i] = in[i]: a loop, not a library call (blocks are short and the call costs more).
void copy(const double* in, double* out, std::int64_t n);
// out[i] = in[i] widened (exact), for a chain fed from 32-bit buffers; no overlap.
void widen(const float* in, double* out, std::int64_t n);
// out[i] = in[i] rounded to the nearest float; no overlap.
void narrow(const double* in, float* out, std::int64_t n);
} // namespace Zarvo::detail
