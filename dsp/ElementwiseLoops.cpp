#include "ElementwiseLoops.h"

#if defined(__x86_64__) || defined(__i386__)
#define ZARVO_AVX __attribute__((target("avx")))
#else
#define ZARVO_AVX
#endif
#if defined(__clang__)
#define ZARVO_NO_LIBRARY_LOOPS __attribute__((no_builtin("memcpy", "memmove")))
#elif defined(__GNUC__)
#define ZARVO_NO_LIBRARY_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define ZARVO_NO_LIBRARY_LOOPS
#endif

namespace Zarvo::detail
{
namespace
{
// The loops, written once; each entry point below gets its own inlined copy, compiled for its
// instruction set.
inline __attribute__((always_inline)) void multiply_loop(const double* a, const double* b,
                                                         double* out, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

inline __attribute__((always_inline)) void scale_loop(const double* in, double factor, double* out,
                                                      std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = in[i] * factor;
}

inline __attribute__((always_inline)) void square_loop(const double* in, double* out,
                                                       std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = in[i] * in[i];
}

// The copy as vector moves; without the attribute GCC would turn it back into memmove.
inline __attribute__((always_inline)) void copy_loop(const double* in, double* out, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = in[i];
}

ZARVO_AVX ZARVO_NO_LIBRARY_LOOPS void copy_avx(const double* in, double* out, std::int64_t n)
{
    copy_loop(in, out, n);
}

ZARVO_NO_LIBRARY_LOOPS void copy_plain(const double* in, double* out, std::int64_t n)
{
    copy_loop(in, out, n);
}

// Float to double is exact; double to float rounds to the nearest, in either instruction set.
inline __attribute__((always_inline)) void widen_loop(const float* __restrict in,
                                                      double* __restrict out, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = in[i];
}

inline __attribute__((always_inline)) void narrow_loop(const double* __restrict in,
                                                       float* __restrict out, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i]);
}

ZARVO_AVX void widen_avx(const float* in, double* out, std::int64_t n)
{
    widen_loop(in, out, n);
}

ZARVO_AVX void narrow_avx(const double* in, float* out, std::int64_t n)
{
    narrow_loop(in, out, n);
}

ZARVO_AVX void multiply_avx(const double* a, const double* b, double* out, std::int64_t n)
{
    multiply_loop(a, b, out, n);
}

ZARVO_AVX void scale_avx(const double* in, double factor, double* out, std::int64_t n)
{
    scale_loop(in, factor, out, n);
}

ZARVO_AVX void square_avx(const double* in, double* out, std::int64_t n)
{
    square_loop(in, out, n);
}

#if defined(__x86_64__) || defined(__i386__)
// Read once before main; __builtin_cpu_supports also checks that the OS saves AVX registers.
// Until then (static initialisers of other files) it is false: the plain loops run.
const bool has_avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
#else
const bool has_avx = false;
#endif
} // namespace

void multiply(const double* a, const double* b, double* out, std::int64_t n)
{
    if (has_avx)
        multiply_avx(a, b, out, n);
    else
        multiply_loop(a, b, out, n);
}

void scale(const double* in, double factor, double* out, std::int64_t n)
{
    if (has_avx)
        scale_avx(in, factor, out, n);
    else
        scale_loop(in, factor, out, n);
}

void copy(const double* in, double* out, std::int64_t n)
{
    if (has_avx)
        copy_avx(in, out, n);
    else
        copy_plain(in, out, n);
}

void square(const double* in, double* out, std::int64_t n)
{
    if (has_avx)
        square_avx(in, out, n);
    else
        square_loop(in, out, n);
}
void widen(const float* in, double* out, std::int64_t n)
{
    if (has_avx)
        widen_avx(in, out, n);
    else
        widen_loop(in, out, n);
}

void narrow(const double* in, float* out, std::int64_t n)
{
    if (has_avx)
        narrow_avx(in, out, n);
    else
        narrow_loop(in, out, n);
}
} // namespace Zarvo::detail
