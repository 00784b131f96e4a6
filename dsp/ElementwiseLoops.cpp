#include "ElementwiseLoops.h"

#include <limits>

#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#endif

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
const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#else
const bool has_avx = false;
const bool has_avx2 = false;
#endif
} // namespace

namespace
{
// The recursion for one block, as written, four samples per turn: each step still waits for the
// one before, the unrolling only saves loop overhead (by hand, with a plain tail: the compiler's
// own unrolling puts a jump table in front, which short blocks pay for). Returns false if any
// output is infinite or NaN: an infinite or NaN previous output makes every later one infinite or
// NaN as well, so the last output tells.
template <typename SampleType>
bool smooth(const SampleType* in, SampleType* out, std::int64_t frame_count, SampleType attack,
            SampleType release)
{
    const SampleType attack_weight = 1 - attack;
    const SampleType release_weight = 1 - release;
    SampleType previous = out[-1];
    std::int64_t i = 0;
    if (attack == release)
    {
        // Both directions give the same expression: no comparison needed.
        for (; i + 4 <= frame_count; i += 4)
        {
            out[i] = previous = attack_weight * in[i] + attack * previous;
            out[i + 1] = previous = attack_weight * in[i + 1] + attack * previous;
            out[i + 2] = previous = attack_weight * in[i + 2] + attack * previous;
            out[i + 3] = previous = attack_weight * in[i + 3] + attack * previous;
        }
        for (; i < frame_count; ++i)
            out[i] = previous = attack_weight * in[i] + attack * previous;
        return previous - previous == 0;
    }
    // Both candidates start from `previous` at once; the comparison only picks one. The compiler
    // makes the pick a branch, and that is faster than a select here: in a limiter the gain
    // mostly recovers between short falls, so the direction is well predicted.
    const auto step = [&](SampleType x)
    {
        const SampleType rising = attack_weight * x + attack * previous;
        const SampleType falling = release_weight * x + release * previous;
        return x < previous ? falling : rising;
    };
    for (; i + 4 <= frame_count; i += 4)
    {
        out[i] = previous = step(in[i]);
        out[i + 1] = previous = step(in[i + 1]);
        out[i + 2] = previous = step(in[i + 2]);
        out[i + 3] = previous = step(in[i + 3]);
    }
    for (; i < frame_count; ++i)
        out[i] = previous = step(in[i]);
    return previous - previous == 0;
}

// The same recursion for a block with infinite or NaN values: terms of weight 0 are skipped,
// and a non-finite output is replaced before it becomes history.
template <typename SampleType>
void smooth_guarded(const SampleType* in, SampleType* out, std::int64_t frame_count,
                    SampleType attack, SampleType release)
{
    const SampleType largest = std::numeric_limits<SampleType>::max();
    SampleType previous = out[-1];
    for (std::int64_t i = 0; i < frame_count; ++i)
    {
        const SampleType x = in[i];
        const SampleType k = x < previous ? release : attack;
        SampleType y;
        if (k == 0)
            y = x;
        else if (k == 1)
            y = previous;
        else
            y = (1 - k) * x + k * previous;
        if (y > largest)
            y = largest;
        else if (y < -largest)
            y = -largest;
        else if (y != y)
            y = previous;
        previous = y;
        out[i] = y;
    }
}
} // namespace

void smooth_block(const double* in, double* out, std::int64_t n, double attack, double release)
{
    // Finite blocks give the same values either way (skipping a zero-weight term of a finite
    // value changes nothing); the guarded pass redoes the rare block that is not.
    if (!smooth(in, out, n, attack, release))
        smooth_guarded(in, out, n, attack, release);
}

double lowest(const double* a, std::int64_t n)
{
    // Four running minima, so that the comparisons don't wait on each other.
    double low[4] = {
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    std::int64_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        for (int k = 0; k < 4; ++k)
            low[k] = a[i + k] < low[k] ? a[i + k] : low[k];
    }
    for (; i < n; ++i)
        low[0] = a[i] < low[0] ? a[i] : low[0];
    const double pair0 = low[0] < low[1] ? low[0] : low[1];
    const double pair1 = low[2] < low[3] ? low[2] : low[3];
    return pair0 < pair1 ? pair0 : pair1;
}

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

namespace
{
#if defined(__SSE2__) && defined(__x86_64__)
// The lookup two samples at a time, without branches: the index is clamped to -1 to 131071
// (minpd yields its second operand for NaN) before truncation, and the 17-bit mask turns -1
// into the last index. Gives the same entries as the scalar loop. Returns the frames done.
std::int64_t lookup_pairs(const double* in, double* out, std::int64_t frame_count, double scale,
                          const double* table)
{
    const __m128d factor = _mm_set1_pd(scale);
    const __m128d steps = _mm_set1_pd(64.0);
    const __m128d last = _mm_set1_pd(kGainTableSize - 1);
    const __m128d below_first = _mm_set1_pd(-1.0);
    const __m128i index_mask = _mm_set1_epi32(kGainTableSize - 1);
    std::int64_t i = 0;
    for (; i + 2 <= frame_count; i += 2)
    {
        __m128d index = _mm_mul_pd(_mm_mul_pd(factor, _mm_loadu_pd(in + i)), steps);
        index = _mm_max_pd(_mm_min_pd(index, last), below_first);
        const __m128i j = _mm_and_si128(_mm_cvttpd_epi32(index), index_mask);
        const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(j));
        const __m128d low = _mm_load_sd(table + static_cast<std::uint32_t>(both));
        _mm_storeu_pd(out + i, _mm_loadh_pd(low, table + (both >> 32)));
    }
    return i;
}

// Four entries at once: the indices by AVX, the four entries by plain loads (a gather is slower
// on the processors measured). Same entries as the scalar loop.
inline __attribute__((always_inline, target("avx2"))) __m256d lookup_four(__m256d x, __m256d factor,
                                                                          const double* table)
{
    const __m256d index = _mm256_mul_pd(_mm256_mul_pd(factor, x), _mm256_set1_pd(64.0));
    // Truncation gives 0 to 131071 inside the range, a negative number at -1 and below, and
    // 0x80000000 for NaN and from 2^31 up: as unsigned numbers everything outside the range is
    // above the last index, to which the unsigned minimum takes it.
    const __m128i j = _mm_min_epu32(_mm256_cvttpd_epi32(index), _mm_set1_epi32(kGainTableSize - 1));
    const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(j));
    const std::uint64_t high = static_cast<std::uint64_t>(_mm_extract_epi64(j, 1));
    const __m128d first =
        _mm_loadh_pd(_mm_load_sd(table + static_cast<std::uint32_t>(low)), table + (low >> 32));
    const __m128d second =
        _mm_loadh_pd(_mm_load_sd(table + static_cast<std::uint32_t>(high)), table + (high >> 32));
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(first), second, 1);
}

// The lookup four samples at a time.
__attribute__((target("avx2"))) std::int64_t lookup_quads(const double* in, double* out,
                                                          std::int64_t frame_count, double scale,
                                                          const double* table)
{
    const __m256d factor = _mm256_set1_pd(scale);
    std::int64_t i = 0;
    for (; i + 4 <= frame_count; i += 4)
        _mm256_storeu_pd(out + i, lookup_four(_mm256_loadu_pd(in + i), factor, table));
    return i;
}

std::int64_t lookup_vectors(const double* in, double* out, std::int64_t frame_count, double scale,
                            const double* table)
{
    if (has_avx2)
        return lookup_quads(in, out, frame_count, scale, table);
    return lookup_pairs(in, out, frame_count, scale, table);
}
#endif

} // namespace

void lookup_gains(const double* in, double* out, std::int64_t n, double scale, const double* table)
{
    std::int64_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    i = lookup_vectors(in, out, n, scale, table);
#endif
    for (; i < n; ++i)
        out[i] = table[gain_table_index(in[i], scale)];
}

namespace
{
// Samples per tile of the general run: the arrays of a tile stay in the first-level cache.
constexpr std::int64_t kFusedTile = 256;

// Frames of the block the caller's array of a kRead or kWrite op still holds.
std::int64_t caller_frames_left(const FusedOp& op, std::int64_t n)
{
    const std::int64_t remaining = *op.frames - *op.position;
    return remaining < 0 ? 0 : (remaining < n ? remaining : n);
}

bool run_ready(const FusedOp* begin, const FusedOp* end)
{
    for (const FusedOp* op = begin; op != end; ++op)
    {
        if ((op->kind == FusedOp::kSquare && *op->setting != 0) ||
            (op->kind == FusedOp::kLookup && *op->table_stale != op->table_fresh))
            return false;
    }
    return true;
}

// Frames [first, first + count) of the block through one op; `available` as caller_frames_left.
void run_op(const FusedOp& op, std::int64_t first, std::int64_t count, std::int64_t available)
{
    const std::int64_t inside = available - first < count ? available - first : count;
    switch (op.kind)
    {
    case FusedOp::kRead:
    {
        double* out = op.out + first;
        if (inside > 0 && *op.float_in != nullptr)
            widen(*op.float_in + *op.position + first, out, inside);
        else if (inside > 0)
            copy(*op.double_in + *op.position + first, out, inside);
        for (std::int64_t i = inside < 0 ? 0 : inside; i < count; ++i)
            out[i] = 0.0;
        break;
    }
    case FusedOp::kSquare:
        square(op.a + first, op.out + first, count);
        break;
    case FusedOp::kLookup:
        lookup_gains(op.a + first, op.out + first, count, *op.setting, op.table);
        break;
    case FusedOp::kMultiply:
        multiply(op.a + first, op.b + first, op.out + first, count);
        break;
    case FusedOp::kScale:
        scale(op.a + first, *op.setting, op.out + first, count);
        break;
    case FusedOp::kWrite:
        if (inside > 0 && *op.float_out != nullptr)
            narrow(op.a + first, *op.float_out + *op.position + first, inside);
        else if (inside > 0)
            copy(op.a + first, *op.double_out + *op.position + first, inside);
        break;
    case FusedOp::kSmooth:
        // Tiles go in order: out[first - 1] is the previous tile's last output.
        smooth_block(op.a + first, op.out + first, count, *op.setting, *op.release);
        break;
    }
}

bool run_tiled(const FusedOp* begin, const FusedOp* end, std::int64_t n)
{
    if (!run_ready(begin, end))
        return false;
    // The plan makes no run longer than kMostFusedOps: on the stack, no allocation.
    std::int64_t available[kMostFusedOps];
    const std::size_t count = static_cast<std::size_t>(end - begin);
    for (std::size_t k = 0; k < count; ++k)
    {
        const bool caller = begin[k].kind == FusedOp::kRead || begin[k].kind == FusedOp::kWrite;
        available[k] = caller ? caller_frames_left(begin[k], n) : 0;
    }
    for (std::int64_t first = 0; first < n; first += kFusedTile)
    {
        const std::int64_t tile = n - first < kFusedTile ? n - first : kFusedTile;
        for (std::size_t k = 0; k < count; ++k)
            run_op(begin[k], first, tile, available[k]);
    }
    for (const FusedOp* op = begin; op != end; ++op)
    {
        if (op->kind == FusedOp::kRead || op->kind == FusedOp::kWrite)
            *op->position += n;
        if (op->kind == FusedOp::kMultiply && op->minimum != nullptr)
            *op->minimum = lowest(op->a, n);
    }
    return true;
}

// Read, square, lookup for samples [i, end), one sample at a time: x from the caller's array
// (zero past it), then x, x² and the gain stored.
template <typename Source>
inline __attribute__((always_inline)) void
read_square_lookup_scalar(const Source* source, double* x_out, double* power_out, double* gain_out,
                          std::int64_t i, std::int64_t end, double scale, const double* table)
{
    for (; i < end; ++i)
    {
        const double x = source != nullptr ? static_cast<double>(source[i]) : 0.0;
        x_out[i] = x;
        const double power = x * x;
        power_out[i] = power;
        gain_out[i] = table[gain_table_index(power, scale)];
    }
}

#if defined(__SSE2__) && defined(__x86_64__)
inline __attribute__((always_inline, target("avx2"))) __m256d load_four(const float* source)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(source));
}
inline __attribute__((always_inline, target("avx2"))) __m256d load_four(const double* source)
{
    return _mm256_loadu_pd(source);
}

template <typename Source>
__attribute__((target("avx2"))) void
read_square_lookup_avx2(const Source* source, double* x_out, double* power_out, double* gain_out,
                        std::int64_t inside, std::int64_t n, double scale, const double* table)
{
    const __m256d factor = _mm256_set1_pd(scale);
    std::int64_t i = 0;
    for (; i + 4 <= inside; i += 4)
    {
        const __m256d x = load_four(source + i);
        _mm256_storeu_pd(x_out + i, x);
        const __m256d power = _mm256_mul_pd(x, x);
        _mm256_storeu_pd(power_out + i, power);
        _mm256_storeu_pd(gain_out + i, lookup_four(power, factor, table));
    }
    read_square_lookup_scalar(source, x_out, power_out, gain_out, i, inside, scale, table);
    read_square_lookup_scalar<Source>(nullptr, x_out, power_out, gain_out, inside, n, scale, table);
}
#endif

template <typename Source>
void read_square_lookup(const Source* source, double* x_out, double* power_out, double* gain_out,
                        std::int64_t inside, std::int64_t n, double scale, const double* table)
{
#if defined(__SSE2__) && defined(__x86_64__)
    if (has_avx2)
    {
        read_square_lookup_avx2(source, x_out, power_out, gain_out, inside, n, scale, table);
        return;
    }
#endif
    read_square_lookup_scalar(source, x_out, power_out, gain_out, 0, inside, scale, table);
    read_square_lookup_scalar<Source>(nullptr, x_out, power_out, gain_out, inside, n, scale, table);
}

// ops: kRead, kSquare of its output, kLookup of that.
bool run_read_square_lookup(const FusedOp* ops, const FusedOp*, std::int64_t n)
{
    const FusedOp& read = ops[0];
    const FusedOp& power = ops[1];
    const FusedOp& lookup = ops[2];
    if (*power.setting != 0 || *lookup.table_stale != lookup.table_fresh)
        return false;
    const std::int64_t inside = caller_frames_left(read, n);
    const std::int64_t at = *read.position;
    if (*read.float_in != nullptr)
        read_square_lookup(inside > 0 ? *read.float_in + at : nullptr, read.out, power.out,
                           lookup.out, inside, n, *lookup.setting, lookup.table);
    else
        read_square_lookup(inside > 0 ? *read.double_in + at : nullptr, read.out, power.out,
                           lookup.out, inside, n, *lookup.setting, lookup.table);
    *read.position = at + n;
    return true;
}

// Multiply, scale, write for samples [i, end): the product and the scaled product stored, the
// latter also into the caller's array when there is one.
template <typename Target>
inline __attribute__((always_inline)) void
multiply_scale_write_scalar(const double* gain, const double* signal, double* product_out,
                            double* scaled_out, Target* target, std::int64_t i, std::int64_t end,
                            double volume, double& low)
{
    for (; i < end; ++i)
    {
        low = gain[i] < low ? gain[i] : low;
        const double product = gain[i] * signal[i];
        product_out[i] = product;
        const double scaled = product * volume;
        scaled_out[i] = scaled;
        if (target != nullptr)
            target[i] = static_cast<Target>(scaled);
    }
}

#if defined(__SSE2__) && defined(__x86_64__)
inline __attribute__((always_inline, target("avx2"))) void store_four(float* target, __m256d v)
{
    _mm_storeu_ps(target, _mm256_cvtpd_ps(v));
}
inline __attribute__((always_inline, target("avx2"))) void store_four(double* target, __m256d v)
{
    _mm256_storeu_pd(target, v);
}

template <typename Target>
__attribute__((target("avx2"))) void
multiply_scale_write_avx2(const double* gain, const double* signal, double* product_out,
                          double* scaled_out, Target* target, std::int64_t inside, std::int64_t n,
                          double volume, double& low)
{
    const __m256d factor = _mm256_set1_pd(volume);
    __m256d low4 = _mm256_set1_pd(low);
    std::int64_t i = 0;
    for (; i + 4 <= inside; i += 4)
    {
        const __m256d g = _mm256_loadu_pd(gain + i);
        low4 = _mm256_min_pd(g, low4); // a NaN gain leaves the minimum as it was
        const __m256d product = _mm256_mul_pd(g, _mm256_loadu_pd(signal + i));
        _mm256_storeu_pd(product_out + i, product);
        const __m256d scaled = _mm256_mul_pd(product, factor);
        _mm256_storeu_pd(scaled_out + i, scaled);
        store_four(target + i, scaled);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, low4);
    for (const double lane : lanes)
        low = lane < low ? lane : low;
    multiply_scale_write_scalar(gain, signal, product_out, scaled_out, target, i, inside, volume,
                                low);
    multiply_scale_write_scalar<Target>(gain, signal, product_out, scaled_out, nullptr, inside, n,
                                        volume, low);
}
#endif

// Returns the lowest gain of the block (+∞ for none).
template <typename Target>
double multiply_scale_write(const double* gain, const double* signal, double* product_out,
                            double* scaled_out, Target* target, std::int64_t inside, std::int64_t n,
                            double volume)
{
    double low = std::numeric_limits<double>::infinity();
#if defined(__SSE2__) && defined(__x86_64__)
    if (has_avx2)
    {
        multiply_scale_write_avx2(gain, signal, product_out, scaled_out, target, inside, n, volume,
                                  low);
        return low;
    }
#endif
    multiply_scale_write_scalar(gain, signal, product_out, scaled_out, target, 0, inside, volume,
                                low);
    multiply_scale_write_scalar<Target>(gain, signal, product_out, scaled_out, nullptr, inside, n,
                                        volume, low);
    return low;
}

// ops: kMultiply, kScale of its output, kWrite of that.
bool run_multiply_scale_write(const FusedOp* ops, const FusedOp*, std::int64_t n)
{
    const FusedOp& product = ops[0];
    const FusedOp& volume = ops[1];
    const FusedOp& write = ops[2];
    const std::int64_t inside = caller_frames_left(write, n);
    const std::int64_t at = *write.position;
    const double low = *write.float_out != nullptr
                           ? multiply_scale_write(product.a, product.b, product.out, volume.out,
                                                  inside > 0 ? *write.float_out + at : nullptr,
                                                  inside, n, *volume.setting)
                           : multiply_scale_write(product.a, product.b, product.out, volume.out,
                                                  inside > 0 ? *write.double_out + at : nullptr,
                                                  inside, n, *volume.setting);
    if (product.minimum != nullptr)
        *product.minimum = low;
    *write.position = at + n;
    return true;
}

// The smoother's step for one sample, the same expressions as its own loop (smooth).
template <bool EqualFactors>
inline __attribute__((always_inline)) double smooth_step(double x, double previous, double attack,
                                                         double attack_weight, double release,
                                                         double release_weight)
{
    if constexpr (EqualFactors)
        return attack_weight * x + attack * previous;
    const double rising = attack_weight * x + attack * previous;
    const double falling = release_weight * x + release * previous;
    return x < previous ? falling : rising;
}

// The arrays and settings of the limiter's whole chain for one block: every filter's output
// block, the caller's arrays (null past their frames) and the smoother's last output.
template <typename Source, typename Target> struct ChainBlock
{
    const Source* source;
    Target* target;
    std::int64_t source_frames, target_frames;
    double *x_out, *power_out, *gain_out, *smooth_out, *product_out, *scaled_out;
    double scale, attack, release, volume;
    const double* table;
};

// Samples [i, end) of the chain one at a time; `h` is the smoother's previous output, `low`
// the lowest smoothed gain so far.
template <bool EqualFactors, typename Source, typename Target>
inline __attribute__((always_inline)) void chain_scalar(const ChainBlock<Source, Target>& block,
                                                        std::int64_t i, std::int64_t end,
                                                        double& h_io, double& low_io)
{
    // Local copies: the stores into the arrays cannot change them, so they stay in registers.
    const ChainBlock<Source, Target> b = block;
    double h = h_io;
    double low = low_io;
    const double attack_weight = 1 - b.attack;
    const double release_weight = 1 - b.release;
    for (; i < end; ++i)
    {
        const double x = i < b.source_frames ? static_cast<double>(b.source[i]) : 0.0;
        b.x_out[i] = x;
        const double power = x * x;
        b.power_out[i] = power;
        const double gain = b.table[gain_table_index(power, b.scale)];
        b.gain_out[i] = gain;
        h = smooth_step<EqualFactors>(gain, h, b.attack, attack_weight, b.release, release_weight);
        b.smooth_out[i] = h;
        low = h < low ? h : low;
        const double product = h * x;
        b.product_out[i] = product;
        const double scaled = product * b.volume;
        b.scaled_out[i] = scaled;
        if (i < b.target_frames)
            b.target[i] = static_cast<Target>(scaled);
    }
    h_io = h;
    low_io = low;
}

#if defined(__SSE2__) && defined(__x86_64__)
// Four samples per turn: the element-wise work in vectors around the four steps of the
// recursion, which wait on each other; the core runs the vector work of the next turns while
// the recursion's chain of products and sums goes on.
template <bool EqualFactors, typename Source, typename Target>
__attribute__((target("avx2"))) void chain_avx2(const ChainBlock<Source, Target>& block,
                                                std::int64_t n, double& h_io, double& low_io)
{
    const ChainBlock<Source, Target> b = block;
    double h = h_io;
    double low = low_io;
    const double attack_weight = 1 - b.attack;
    const double release_weight = 1 - b.release;
    const __m256d factor = _mm256_set1_pd(b.scale);
    const __m256d volume = _mm256_set1_pd(b.volume);
    __m256d low4 = _mm256_set1_pd(low);
    const std::int64_t both = b.source_frames < b.target_frames ? b.source_frames : b.target_frames;
    const std::int64_t vectors = both < n ? both : n;
    std::int64_t i = 0;
    for (; i + 4 <= vectors; i += 4)
    {
        const __m256d x = load_four(b.source + i);
        _mm256_storeu_pd(b.x_out + i, x);
        const __m256d power = _mm256_mul_pd(x, x);
        _mm256_storeu_pd(b.power_out + i, power);
        const __m256d gain = lookup_four(power, factor, b.table);
        _mm256_storeu_pd(b.gain_out + i, gain);
        const __m128d gain01 = _mm256_castpd256_pd128(gain);
        const __m128d gain23 = _mm256_extractf128_pd(gain, 1);
        const double h0 = smooth_step<EqualFactors>(_mm_cvtsd_f64(gain01), h, b.attack,
                                                    attack_weight, b.release, release_weight);
        const double h1 =
            smooth_step<EqualFactors>(_mm_cvtsd_f64(_mm_unpackhi_pd(gain01, gain01)), h0, b.attack,
                                      attack_weight, b.release, release_weight);
        const double h2 = smooth_step<EqualFactors>(_mm_cvtsd_f64(gain23), h1, b.attack,
                                                    attack_weight, b.release, release_weight);
        h = smooth_step<EqualFactors>(_mm_cvtsd_f64(_mm_unpackhi_pd(gain23, gain23)), h2, b.attack,
                                      attack_weight, b.release, release_weight);
        const __m256d smoothed = _mm256_set_pd(h, h2, h1, h0);
        _mm256_storeu_pd(b.smooth_out + i, smoothed);
        low4 = _mm256_min_pd(smoothed, low4); // a NaN gain leaves the minimum as it was
        const __m256d product = _mm256_mul_pd(smoothed, x);
        _mm256_storeu_pd(b.product_out + i, product);
        const __m256d scaled = _mm256_mul_pd(product, volume);
        _mm256_storeu_pd(b.scaled_out + i, scaled);
        store_four(b.target + i, scaled);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, low4);
    for (const double lane : lanes)
        low = lane < low ? lane : low;
    chain_scalar<EqualFactors>(b, i, n, h, low);
    h_io = h;
    low_io = low;
}
#endif

// The whole chain over n frames; returns the lowest smoothed gain.
template <bool EqualFactors, typename Source, typename Target>
double chain_block(const ChainBlock<Source, Target>& b, std::int64_t n)
{
    double h = b.smooth_out[-1];
    double low = std::numeric_limits<double>::infinity();
#if defined(__SSE2__) && defined(__x86_64__)
    if (has_avx2)
        chain_avx2<EqualFactors>(b, n, h, low);
    else
#endif
        chain_scalar<EqualFactors>(b, 0, n, h, low);
    // An infinite or NaN output makes every later one so: the last tells. The rare block that
    // has one is smoothed again the guarded way, and its products after it.
    if (h - h != 0)
    {
        smooth_guarded(b.gain_out, b.smooth_out, n, b.attack, b.release);
        const std::int64_t inside = b.target_frames < n ? b.target_frames : n;
        low = multiply_scale_write(b.smooth_out, b.x_out, b.product_out, b.scaled_out,
                                   inside > 0 ? b.target : nullptr, inside, n, b.volume);
    }
    return low;
}

// The chain's block for the caller's arrays of these types, then the loop for its factors.
template <typename Source, typename Target>
double chain_with(const Source* source, Target* target, const FusedOp* ops, std::int64_t n,
                  std::int64_t source_frames, std::int64_t target_frames)
{
    const ChainBlock<Source, Target> b{
        source,          target,          source_frames,   target_frames,   ops[0].out,
        ops[1].out,      ops[2].out,      ops[3].out,      ops[4].out,      ops[5].out,
        *ops[2].setting, *ops[3].setting, *ops[3].release, *ops[5].setting, ops[2].table};
    return b.attack == b.release ? chain_block<true>(b, n) : chain_block<false>(b, n);
}

template <typename Source>
double chain_from(const Source* source, const FusedOp* ops, std::int64_t n,
                  std::int64_t source_frames)
{
    const FusedOp& write = ops[6];
    const std::int64_t at = *write.position;
    const std::int64_t target_frames = caller_frames_left(write, n);
    if (*write.float_out != nullptr)
        return chain_with(source, target_frames > 0 ? *write.float_out + at : nullptr, ops, n,
                          source_frames, target_frames);
    return chain_with(source, target_frames > 0 ? *write.double_out + at : nullptr, ops, n,
                      source_frames, target_frames);
}

// ops: kRead, kSquare of it, kLookup of that, kSmooth of that, kMultiply of that by the read
// samples, kScale of the product, kWrite of that.
bool run_limiter_chain(const FusedOp* ops, const FusedOp*, std::int64_t n)
{
    const FusedOp& read = ops[0];
    const FusedOp& power = ops[1];
    const FusedOp& lookup = ops[2];
    const FusedOp& product = ops[4];
    const FusedOp& write = ops[6];
    if (*power.setting != 0 || *lookup.table_stale != lookup.table_fresh)
        return false;
    const std::int64_t at = *read.position;
    const std::int64_t inside = caller_frames_left(read, n);
    const double low =
        *read.float_in != nullptr
            ? chain_from(inside > 0 ? *read.float_in + at : nullptr, ops, n, inside)
            : chain_from(inside > 0 ? *read.double_in + at : nullptr, ops, n, inside);
    if (product.minimum != nullptr)
        *product.minimum = low;
    *read.position = at + n;
    *write.position += n;
    return true;
}

bool chained(const FusedOp& from, const FusedOp& to, FusedOp::Kind kind)
{
    return to.kind == kind && to.a == from.out;
}
} // namespace

FusedRun fused_run_for(const FusedOp* begin, const FusedOp* end)
{
    if (end - begin == 7 && begin[0].kind == FusedOp::kRead &&
        chained(begin[0], begin[1], FusedOp::kSquare) &&
        chained(begin[1], begin[2], FusedOp::kLookup) &&
        chained(begin[2], begin[3], FusedOp::kSmooth) &&
        chained(begin[3], begin[4], FusedOp::kMultiply) && begin[4].b == begin[0].out &&
        chained(begin[4], begin[5], FusedOp::kScale) && begin[6].kind == FusedOp::kWrite &&
        begin[6].a == begin[5].out)
        return run_limiter_chain;
    if (end - begin == 3 && begin[0].kind == FusedOp::kRead &&
        chained(begin[0], begin[1], FusedOp::kSquare) &&
        chained(begin[1], begin[2], FusedOp::kLookup))
        return run_read_square_lookup;
    if (end - begin == 3 && begin[0].kind == FusedOp::kMultiply &&
        chained(begin[0], begin[1], FusedOp::kScale) && begin[2].kind == FusedOp::kWrite &&
        begin[2].a == begin[1].out)
        return run_multiply_scale_write;
    return run_tiled;
}
} // namespace Zarvo::detail
